// Reaches a running program through the accessibility bus (AT-SPI), as a screen reader would:
// a11y_probe (--pid PID | --name NAME) [--probe] [--read-all] [options]
//   --probe          ask the program's root for its Name every --interval ms and time each round trip, until
//                    the --phases file says "done" or --duration ends; summed up over all calls and over
//                    those that overlapped a search
//   --phases FILE    written by search_bench --phases: "start end" a line (CLOCK_MONOTONIC seconds), "done"
//   --interval MS    between probes (default 10)
//   --duration S     probe at most this long (default 600)
//   --read-all       find the biggest list (or table) of the program, read every row's Name, then select the
//                    last row through the Selection or Table interface and check it reads back as selected
//   --expect FILE    the rows' texts, one a line in order (search_bench --dump); every row is compared
//   --batch N        calls in flight while reading (default 256)
//   --max-seconds S  stop reading rows after this long and report the rate (default 600)
//   --wait S         how long to wait for the program to appear on the bus (default 30)
// Exits 1 when the program or its list cannot be found or a read or the selection fails, 3 when the reading
// was cut short by --max-seconds, 2 on bad usage.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <utility>
#include <vector>

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// State number of the selected state in the bit set that GetState returns; hasState reads it as
// bit 23 of word 0.
constexpr int kStateSelected = 23;  // ATSPI_STATE_SELECTED
// Every call, blocking or sent ahead, waits up to 120 s for its reply; when that runs out the
// reply is an error message, so a hung program stalls one probe for up to two minutes.
constexpr int kCallTimeoutMs = 120'000;

// The probe compares these seconds with the phases file's CLOCK_MONOTONIC seconds, so this clock
// must count from the same epoch.
double nowS() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An object on the bus: the connection that owns it and its path.
struct Ref {
    QString service;
    QDBusObjectPath path;
    // A Ref is null when a failed reply left its service empty, or when it names the path that
    // AT-SPI replies with for "no object".
    bool isNull() const { return service.isEmpty() || path.path() == "/org/a11y/atspi/null"; }
};

// Written as a D-Bus structure of service then path; the reader below must keep the same order,
// and qdbus_cast and the QList<Ref> reads in children() depend on both.
QDBusArgument& operator<<(QDBusArgument& arg, const Ref& ref) {
    arg.beginStructure();
    arg << ref.service << ref.path;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Ref& ref) {
    arg.beginStructure();
    arg >> ref.service >> ref.path;
    arg.endStructure();
    return arg;
}

}  // namespace

// Q_DECLARE_METATYPE lets Ref ride in a QVariant; main registers it with QtDBus before any reply
// is read.
Q_DECLARE_METATYPE(Ref)

namespace {

// Only builds the message; Bus::call or Bus::callLater sends it, with the arguments in list order.
QDBusMessage method(const Ref& ref, const QString& interface, const QString& name,
                    const QVariantList& args = {}) {
    QDBusMessage msg = QDBusMessage::createMethodCall(ref.service, ref.path.path(), interface, name);
    msg.setArguments(args);
    return msg;
}

// Asks Properties.Get for an org.a11y.atspi.Accessible property; the reply wraps the value in a
// variant, which firstArg unwraps.
QDBusMessage property(const Ref& ref, const QString& name) {
    return method(ref, kProperties, "Get", {kAccessible, name});
}

// The first argument of a reply, a variant unwrapped; invalid on an error.
QVariant firstArg(const QDBusMessage& reply) {
    // Error replies and empty ones give an invalid QVariant, so toString() gives "" and toUInt()
    // gives 0; childCount tests isValid to tell a failure from zero.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    QVariant v = reply.arguments().at(0);
    // Properties.Get replies with a variant, while plain methods such as GetChildren reply with
    // the value itself; both come out as the bare value.
    if (v.canConvert<QDBusVariant>()) v = qvariant_cast<QDBusVariant>(v).variant();
    return v;
}

// A reply that is not a structure gives a default Ref, whose isNull() is true.
Ref refArg(const QDBusMessage& reply) {
    const QVariant v = firstArg(reply);
    if (!v.canConvert<QDBusArgument>()) return {};
    return qdbus_cast<Ref>(v.value<QDBusArgument>());
}

class Bus {
public:
    // The accessibility bus is a separate bus. Its address comes from org.a11y.Bus on the session
    // bus, and a private connection named "a11y" is then opened to it. Every other Bus method uses
    // that connection, so open() must succeed first.
    bool open() {
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.isConnected()) {
            std::fprintf(stderr, "a11y_probe: no session bus (DBUS_SESSION_BUS_ADDRESS)\n");
            return false;
        }
        const QDBusMessage reply = session.call(
            QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        const QString address = firstArg(reply).toString();
        if (address.isEmpty()) {
            std::fprintf(stderr, "a11y_probe: the session bus gives no accessibility bus: %s\n",
                         qPrintable(reply.errorMessage()));
            return false;
        }
        m_conn = QDBusConnection::connectToBus(address, "a11y");
        if (!m_conn.isConnected()) {
            std::fprintf(stderr, "a11y_probe: cannot connect to %s: %s\n", qPrintable(address),
                         qPrintable(m_conn.lastError().message()));
            return false;
        }
        return true;
    }
    QDBusMessage call(const QDBusMessage& msg) { return m_conn.call(msg, QDBus::Block, kCallTimeoutMs); }
    // Sends without waiting; the caller collects the reply with waitForFinished.
    QDBusPendingCall callLater(const QDBusMessage& msg) { return m_conn.asyncCall(msg, kCallTimeoutMs); }
    QString name(const Ref& ref) { return firstArg(call(property(ref, "Name"))).toString(); }
    int childCount(const Ref& ref) {
        const QVariant v = firstArg(call(property(ref, "ChildCount")));
        return v.isValid() ? v.toInt() : -1;
    }
    QList<Ref> children(const Ref& ref) {
        const QVariant v = firstArg(call(method(ref, kAccessible, "GetChildren")));
        QList<Ref> out;
        if (v.canConvert<QDBusArgument>()) v.value<QDBusArgument>() >> out;
        return out;
    }
    // Asks the bus daemon of the accessibility bus for the process behind a connection; on an
    // error, toUInt of the invalid value gives 0.
    uint pidOf(const QString& service) {
        QDBusMessage msg =
            QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "GetConnectionUnixProcessID");
        msg << service;
        return firstArg(call(msg)).toUInt();
    }

private:
    // Starts as a connection with an empty name, which is not connected until open() replaces it.
    QDBusConnection m_conn{QString()};
};

// The program's root among the applications the registry knows, waited for up to waitS seconds.
Ref findApp(Bus& bus, uint pid, const QString& name, double waitS) {
    // The registry root's children are the roots of all applications on the bus.
    const Ref registry{"org.a11y.atspi.Registry", QDBusObjectPath("/org/a11y/atspi/accessible/root")};
    const double until = nowS() + waitS;
    // A do-while scans at least once, even when waitS is zero or negative; between scans it sleeps
    // 200 ms.
    do {
        for (const Ref& app : bus.children(registry)) {
            if (app.isNull()) continue;
            // When a pid is given, the name is ignored; otherwise Name must match exactly. Each
            // candidate costs one blocking call per scan.
            if (pid != 0 ? bus.pidOf(app.service) == pid : bus.name(app) == name) return app;
        }
        QThread::msleep(200);
    } while (nowS() < until);
    return {};
}

// One search run, in monotonic seconds.
struct Phase {
    double start, end;
};

// The search runs the phases file tells of, and whether it is complete.
bool readPhases(const QString& path, std::vector<Phase>& phases) {
    QFile in(path);
    // A file that is missing or cannot be opened returns false before phases is cleared, so the
    // phases read last time are kept.
    if (path.isEmpty() || !in.open(QIODevice::ReadOnly)) return false;
    phases.clear();
    bool done = false;
    // The whole file is read again each time. Lines with exactly two fields become phases,
    // unparsable numbers become 0, other lines are skipped, and "done" counts wherever it stands.
    for (const QByteArray& line : in.readAll().split('\n')) {
        if (line.trimmed() == "done") {
            done = true;
            continue;
        }
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 2) phases.push_back({parts[0].toDouble(), parts[1].toDouble()});
    }
    return done;
}

// Takes the times by value, so the sort leaves the caller's vector alone.
void printTimes(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%-24s no calls\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    // Quantile q is the element at floor(q·n), capped at n−1. With 200 calls, the median is
    // ms[100] and 99% is ms[198]; with one call, all three figures are that call.
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    const long over = std::count_if(ms.begin(), ms.end(), [](double v) { return v > 100.0; });
    std::printf("%-24s %zu calls: median %.2f ms, 99%% %.1f ms, longest %.1f ms, %ld over 100 ms\n", what,
                ms.size(), at(0.5), at(0.99), ms.back(), over);
}

// Round trips to the program's root until the searches are done; false when calls failed.
bool probe(Bus& bus, const Ref& app, const QString& phasesPath, int intervalMs, double durationS) {
    struct Sample {
        double sentS, ms;
    };
    std::vector<Sample> samples;
    std::vector<Phase> phases;
    long failures = 0, failuresInRow = 0;
    QString lastError;
    const QDBusMessage ask = property(app, "Name");
    const double begin = nowS();
    // nextCheck starts at begin, so the phases file is read before the first call.
    double nextCheck = begin;
    bool done = false;
    while (nowS() - begin < durationS) {
        const double sent = nowS();
        // The file is read again at most every 50 ms. At the default 10 ms interval that is about
        // every fifth probe, and a "done" stops probing before another call is sent.
        if (sent >= nextCheck) {
            done = readPhases(phasesPath, phases);
            nextCheck = sent + 0.05;
            if (done) break;
        }
        // The call blocks, so a stalled program yields one long sample rather than a pile of
        // queued ones.
        const QDBusMessage reply = bus.call(ask);
        const double back = nowS();
        if (reply.type() == QDBusMessage::ReplyMessage) {
            samples.push_back({sent, (back - sent) * 1000.0});
            failuresInRow = 0;
        } else {
            ++failures;
            lastError = reply.errorMessage();
            // The program has gone; no point asking further.
            if (++failuresInRow >= 3) break;
        }
        // The interval runs from send to send. At 10 ms, a 4 ms round trip sleeps about 6 ms,
        // while a 15 ms one sends the next call at once.
        const double wait = sent + intervalMs / 1000.0 - nowS();
        if (wait > 0) QThread::usleep(static_cast<unsigned long>(wait * 1e6));
    }
    // A call sent during a search counts only up to the search's end: what the program does after it (the
    // benchmark's own dump and read-back) is not the search's.
    std::vector<double> all, during;
    for (const Sample& s : samples) {
        all.push_back(s.ms);
        for (const Phase& p : phases) {
            // A sample counts for the first phase whose span holds its send time, and for at most
            // one.
            if (s.sentS >= p.start && s.sentS <= p.end) {
                // Example: sent at 12.30 s into a phase that ends at 12.35 s, a 200 ms reply
                // counts as 50 ms.
                during.push_back(std::min(s.ms, (p.end - s.sentS) * 1000.0));
                break;
            }
        }
    }
    double searchS = 0;
    for (const Phase& p : phases) searchS += p.end - p.start;
    std::printf("bus probe                every %d ms for %.1f s, %zu search run(s) of %.1f s in all%s\n",
                intervalMs, nowS() - begin, phases.size(), searchS,
                phasesPath.isEmpty() ? "" : (done ? "" : " (phases file not done)"));
    printTimes("bus round trip (all)", all);  // including after the search
    if (!phasesPath.isEmpty()) printTimes("bus round trip (search)", during);
    if (!phasesPath.isEmpty()) {
        // The longest wait inside a search, its start counted from the search's.
        double worst = -1, worstAt = 0, worstOf = 0;
        for (const Sample& s : samples) {
            for (const Phase& p : phases) {
                if (s.sentS < p.start || s.sentS > p.end) continue;
                const double ms = std::min(s.ms, (p.end - s.sentS) * 1000.0);
                if (ms > worst) {
                    worst = ms;
                    worstAt = s.sentS - p.start;
                    worstOf = p.end - p.start;
                }
            }
        }
        if (worst >= 0)
            std::printf(
                "bus probe                the longest wait in a search began %.2f s into a %.2f s search\n",
                worstAt, worstOf);
    }
    if (failures > 0)
        std::printf("bus probe                %ld calls FAILED: %s\n", failures, qPrintable(lastError));
    // Also false when no call was made at all, for instance when the phases file already said
    // "done" at the start.
    return failures == 0 && !samples.empty();
}

// The list or table with the most rows under root, found breadth first without walking into rows.
Ref findList(Bus& bus, const Ref& root, int& rows) {
    Ref best;
    // rows starts at −1, so a list with no rows still beats finding nothing.
    rows = -1;
    std::deque<std::pair<Ref, int>> queue{{root, 0}};
    const QStringList lists{"list", "list box", "table", "tree table", "tree"};
    while (!queue.empty()) {
        const auto [ref, depth] = queue.front();
        queue.pop_front();
        const int count = bus.childCount(ref);
        const QString role = firstArg(bus.call(method(ref, kAccessible, "GetRoleName"))).toString();
        // A list role ends the descent: its rows are never queued, so lists inside lists are not
        // seen. Because the test is strict, the first list found wins a tie, and breadth first
        // makes that the shallowest.
        if (lists.contains(role)) {
            if (count > rows) {
                best = ref;
                rows = count;
            }
            continue;
        }
        // Objects deeper than 16, with an unknown count (−1), no children, or more than 10,000
        // children are not opened; each object visited costs two blocking calls.
        if (depth >= 16 || count <= 0 || count > 10'000) continue;
        for (const Ref& child : bus.children(ref)) {
            if (!child.isNull()) queue.emplace_back(child, depth + 1);
        }
    }
    return best;
}

// The state set is an array of 32-bit words, with state n at bit n%32 of word n/32. For 23 that is
// word 0, mask 0x800000. A short or failed reply reads as not set.
bool hasState(Bus& bus, const Ref& ref, int state) {
    const QVariant v = firstArg(bus.call(method(ref, kAccessible, "GetState")));
    QList<uint> words;
    if (v.canConvert<QDBusArgument>()) v.value<QDBusArgument>() >> words;
    const int word = state / 32;
    return word < words.size() && (words[word] & (1u << (state % 32))) != 0;
}

// Reads every row's name, then selects the last row. 0 when all is well, 1 on a failure, 3 when cut short.
int readAll(Bus& bus, const Ref& app, const QString& expectPath, int batch, double maxSeconds) {
    QList<QByteArray> expected;
    if (!expectPath.isEmpty()) {
        QFile in(expectPath);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "a11y_probe: cannot read %s: %s\n", qPrintable(expectPath),
                         qPrintable(in.errorString()));
            return 1;
        }
        expected = in.readAll().split('\n');
        // A file ending in a newline splits into a last empty piece, which would otherwise count
        // as a row.
        if (!expected.isEmpty() && expected.back().isEmpty()) expected.pop_back();
    }
    double started = nowS();
    int rows = 0;
    const Ref list = findList(bus, app, rows);
    if (list.isNull() || rows < 0) {
        std::fprintf(stderr, "a11y_probe: no list or table under the program's root\n");
        return 1;
    }
    std::printf("bus list                 \"%s\" (%s) at %s, %d rows, found in %.0f ms\n",
                qPrintable(bus.name(list)),
                qPrintable(firstArg(bus.call(method(list, kAccessible, "GetRoleName"))).toString()),
                qPrintable(list.path.path()), rows, (nowS() - started) * 1000.0);
    // Flushed so the list line shows before a read that may take minutes.
    std::fflush(stdout);

    started = nowS();
    long readable = 0, failed = 0, differing = 0, firstDifference = -1;
    QString firstError;
    int row = 0;
    // The time limit is checked only between batches, so a run can pass maxSeconds by one batch's
    // time.
    for (; row < rows && nowS() - started < maxSeconds;) {
        const int end = std::min(rows, row + batch);
        std::vector<QDBusPendingCall> asks;
        // Each batch runs in two waves. First, up to batch GetChildAtIndex calls are sent at once.
        // Then their replies are awaited in order, and each good one sends a Name request. Last,
        // those replies are awaited.
        for (int i = row; i < end; ++i)
            asks.push_back(bus.callLater(method(list, kAccessible, "GetChildAtIndex", {i})));
        std::vector<QDBusPendingCall> names;
        std::vector<int> at;
        for (int i = row; i < end; ++i) {
            QDBusPendingCall& pending = asks[size_t(i - row)];
            pending.waitForFinished();
            const Ref child = refArg(pending.reply());
            // A row whose child cannot be had counts as failed and gets no Name call; at[] keeps
            // each Name reply tied to its row index.
            if (child.isNull()) {
                ++failed;
                if (firstError.isEmpty())
                    firstError = QString("row %1: %2").arg(i).arg(pending.reply().errorMessage());
                continue;
            }
            names.push_back(bus.callLater(property(child, "Name")));
            at.push_back(i);
        }
        for (size_t k = 0; k < names.size(); ++k) {
            names[k].waitForFinished();
            const QDBusMessage reply = names[k].reply();
            const QString text = firstArg(reply).toString();
            // An empty Name counts as a failure, like an error reply.
            if (reply.type() != QDBusMessage::ReplyMessage || text.isEmpty()) {
                ++failed;
                if (firstError.isEmpty())
                    firstError = QString("row %1: %2").arg(at[k]).arg(reply.errorMessage());
                continue;
            }
            ++readable;
            // Compared as UTF-8 bytes with the line of the same index; a row past the end of the
            // expected file counts as differing.
            if (!expected.isEmpty() && (at[k] >= expected.size() || text.toUtf8() != expected[at[k]])) {
                if (firstDifference < 0) firstDifference = at[k];
                ++differing;
            }
        }
        row = end;
    }
    const double tookS = nowS() - started;
    // The rate counts rows attempted, failed ones included, not just readable ones.
    const double rate = tookS > 0 ? row / tookS : 0;
    std::printf("bus read                 %ld of %d rows read (%ld failed) in %.1f s, %.0f rows/s\n",
                readable, rows, failed, tookS, rate);
    if (!firstError.isEmpty())
        std::printf("bus read                 first failure: %s\n", qPrintable(firstError));
    const bool cutShort = row < rows;
    if (cutShort)
        std::printf(
            "bus read                 CUT SHORT after %.0f s at row %d; all %d rows would take %.0f s\n",
            maxSeconds, row, rows, rate > 0 ? rows / rate : 0.0);
    if (!expected.isEmpty()) {
        // A difference in row count is only reported when every row was attempted.
        if (!cutShort && expected.size() != rows)
            std::printf("bus read                 the list has %d rows, %lld expected\n", rows,
                        static_cast<long long>(expected.size()));
        if (differing > 0)
            std::printf("bus read                 %ld rows differ from %s, the first at row %ld\n", differing,
                        qPrintable(expectPath), firstDifference);
        else
            std::printf("bus read                 every row read equals %s\n", qPrintable(expectPath));
    }

    bool selected = false;
    if (rows > 0) {
        // The same index serves as the child index for Selection and the row index for Table.
        const int last = rows - 1;
        const QStringList interfaces =
            firstArg(bus.call(method(list, kAccessible, "GetInterfaces"))).toStringList();
        const Ref lastRow = refArg(bus.call(method(list, kAccessible, "GetChildAtIndex", {last})));
        // A failed call converts to false, so an error shows as REFUSED or NOT SELECTED.
        auto boolCall = [&](const QString& iface, const QString& name) {
            return firstArg(bus.call(method(list, iface, name, {last}))).toBool();
        };
        const double t0 = nowS();
        QString how;
        bool asked = false, readsBack = false;
        // When the list has both interfaces, Selection is used.
        if (interfaces.contains("org.a11y.atspi.Selection")) {
            how = "Selection.SelectChild";
            asked = boolCall("org.a11y.atspi.Selection", "SelectChild");
            readsBack = boolCall("org.a11y.atspi.Selection", "IsChildSelected");
        } else if (interfaces.contains("org.a11y.atspi.Table")) {
            how = "Table.AddRowSelection";
            asked = boolCall("org.a11y.atspi.Table", "AddRowSelection");
            readsBack = boolCall("org.a11y.atspi.Table", "IsRowSelected");
        } else {
            how = "no Selection or Table interface (" + interfaces.join(' ') + ")";
        }
        // Selection passes only when all three agree: the request was accepted, the interface
        // reads it back, and the row's own state has the selected bit.
        const bool stateSays = !lastRow.isNull() && hasState(bus, lastRow, kStateSelected);
        selected = asked && readsBack && stateSays;
        std::printf(
            "bus select               last row (%d) by %s: %s, reads back %s, row state %s, %.0f ms\n", last,
            qPrintable(how), asked ? "accepted" : "REFUSED", readsBack ? "selected" : "NOT SELECTED",
            stateSays ? "selected" : "NOT SELECTED", (nowS() - t0) * 1000.0);
    }
    // Failures outrank a cut-short read: any failed row, differing row or failed selection gives
    // 1, even when the time ran out.
    if (failed > 0 || differing > 0 || (rows > 0 && !selected)) return 1;
    if (!cutShort && !expected.isEmpty() && expected.size() != rows) return 1;
    return cutShort ? 3 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Both types must be registered before any reply is cast to Ref or QList<Ref>.
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
    uint pid = 0;
    QString name, phasesPath, expectPath;
    bool doProbe = false, doRead = false;
    int intervalMs = 10, batch = 256;
    double durationS = 600, waitS = 30, maxSeconds = 600;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--pid" && more) {
            // A pid that is not a number becomes 0, which counts as no pid.
            pid = uint(std::atol(argv[++i]));
        } else if (arg == "--name" && more) {
            name = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--probe") {
            doProbe = true;
        } else if (arg == "--read-all") {
            doRead = true;
        } else if (arg == "--phases" && more) {
            phasesPath = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--expect" && more) {
            expectPath = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--interval" && more) {
            // Interval and batch are held to at least 1.
            intervalMs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--batch" && more) {
            batch = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--duration" && more) {
            durationS = std::atof(argv[++i]);
        } else if (arg == "--wait" && more) {
            waitS = std::atof(argv[++i]);
        } else if (arg == "--max-seconds" && more) {
            maxSeconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "a11y_probe: unknown option %s\n", arg.constData());
            pid = 0;
            name.clear();
            break;
        }
    }
    if ((pid == 0 && name.isEmpty()) || (!doProbe && !doRead)) {
        std::fprintf(stderr,
                     "usage: a11y_probe (--pid PID | --name NAME) [--probe] [--read-all] [--phases FILE]\n"
                     "       [--interval MS] [--duration S] [--expect FILE] [--batch N] [--max-seconds S]\n"
                     "       [--wait S]\n");
        return 2;
    }
    Bus bus;
    if (!bus.open()) return 1;
    const double lookFrom = nowS();
    const Ref root = findApp(bus, pid, name, waitS);
    if (root.isNull()) {
        std::fprintf(stderr, "a11y_probe: no application %s on the accessibility bus after %.0f s\n",
                     pid != 0 ? qPrintable(QString("with pid %1").arg(pid)) : qPrintable(name), waitS);
        return 1;
    }
    std::printf("bus app                  \"%s\" as %s, found in %.0f ms\n", qPrintable(bus.name(root)),
                qPrintable(root.service), (nowS() - lookFrom) * 1000.0);
    std::fflush(stdout);
    int status = 0;
    // The probe runs before the read. A read's status (1 or 3) is kept only when the probe
    // succeeded, so a failed probe's 1 hides a read's 3.
    if (doProbe && !probe(bus, root, phasesPath, intervalMs, durationS)) status = 1;
    std::fflush(stdout);
    if (doRead) {
        const int read = readAll(bus, root, expectPath, batch, maxSeconds);
        if (read != 0 && status == 0) status = read;
    }
    return status;
}
