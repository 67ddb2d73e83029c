#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>
#include <QWidget>
#include <memory>

#include "eventually.h"
#include "platform/app/pointerhider.h"
#include "platform/app/screenawake.h"

// The desktop's services as a test sets them up on a bus of its own: what they were asked is counted.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    int inhibits = 0, uninhibits = 0;
    uint lastCookie = 0;
public slots:
    uint Inhibit(const QString&, const QString&) {
        ++inhibits;
        return lastCookie = 40 + uint(inhibits);
    }
    void UnInhibit(uint cookie) { uninhibits += cookie == lastCookie; }
};

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    int inhibits = 0;
    uint flags = 0;
public slots:
    QDBusObjectPath Inhibit(const QString&, uint what, const QVariantMap&) {
        ++inhibits;
        flags = what;
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1/t"));
    }
};

class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    int closes = 0;
public slots:
    void Close() { ++closes; }
};

namespace {

// A session bus of the test's own, so that the machine's (if any) is never asked to hold its screen.
class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) return;
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        while (m_daemon.state() != QProcess::NotRunning && !m_daemon.canReadLine())
            m_daemon.waitForReadyRead(30000);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QString address() const { return m_address; }
    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
};

}  // namespace

// The screen saver service is asked first, then the desktop portal; a hold let go is released with the same
// service, even when it is let go before the service has answered.
TEST(ScreenAwake, HoldsThroughWhicheverServiceAnswers) {
    const struct {
        const char* name;
        bool screenSaver, portal;
        const char* heldBy;
    } cases[] = {
        {"screen saver service", true, true, "screensaver"},
        {"portal only", false, true, "portal"},
        {"neither, no X", false, false, ""},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBus bus;
        if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
        const QString suffix = QString::number(++round);
        QDBusConnection desktop = bus.connect(QStringLiteral("desktop") + suffix);
        ASSERT_TRUE(desktop.isConnected());
        FakeScreenSaver saver;
        FakePortal portal;
        FakeRequest request;
        if (c.screenSaver) {
            ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
            ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                               QDBusConnection::ExportAllSlots));
        }
        if (c.portal) {
            ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
            ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                               QDBusConnection::ExportAllSlots));
            ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/portal/desktop/request/1/t"),
                                               &request, QDBusConnection::ExportAllSlots));
        }
        {
            ScreenAwake awake(QStringLiteral("Quorvel"), QStringLiteral("a show"), nullptr,
                              bus.connect(QStringLiteral("player") + suffix));
            awake.hold(true);
            awake.hold(true);  // once is enough
            if (*c.heldBy) {
                EXPECT_EVENTUALLY_EQ(awake.heldBy(), QString::fromUtf8(c.heldBy), 10000);
                EXPECT_EQ(saver.inhibits + portal.inhibits, 1);
                if (c.portal && !c.screenSaver) {
                    EXPECT_EQ(portal.flags, 8u);  // idle
                }
            } else {
                // Nothing to hold with: the show goes on all the same.
                EXPECT_TRUE(awake.isWanted());
            }
            awake.hold(false);
            EXPECT_EQ(awake.heldBy(), QString());
            if (c.screenSaver) {
                EXPECT_EVENTUALLY_EQ(saver.uninhibits, 1, 10000);
            } else if (c.portal) {
                EXPECT_EVENTUALLY_EQ(request.closes, 1, 10000);
            }

            // Let go before the answer came: released once it comes.
            if (c.screenSaver) {
                awake.hold(true);
                awake.hold(false);
                EXPECT_EVENTUALLY_EQ(saver.uninhibits, 2, 10000);
                EXPECT_EQ(saver.inhibits, 2);
                EXPECT_EQ(awake.heldBy(), QString());
                // And held at the end: the end releases it.
                awake.hold(true);
                EXPECT_EVENTUALLY_EQ(awake.heldBy(), QStringLiteral("screensaver"), 10000);
            }
        }
        if (c.screenSaver) {
            EXPECT_EVENTUALLY_EQ(saver.uninhibits, 3, 10000);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("player") + suffix);
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop") + suffix);
    }
}

// A still pointer hides over the window after the idle time, and any motion over any of its controls brings
// it back; turned off, the pointer shows.
TEST(PointerHider, HidesAStillPointerAndShowsItOnMotion) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("x"), &window);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PointerHider hider(&window, 20);
    EXPECT_FALSE(hider.isHidden());
    hider.setEnabled(true);
    EXPECT_EVENTUALLY(hider.isHidden(), 5000);
    EXPECT_EQ(window.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(button->cursor().shape(), Qt::BlankCursor);  // the controls take the window's pointer

    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    EXPECT_FALSE(hider.isHidden());
    EXPECT_NE(window.cursor().shape(), Qt::BlankCursor);
    EXPECT_EVENTUALLY(hider.isHidden(), 5000);  // still again

    hider.setEnabled(false);
    EXPECT_FALSE(hider.isHidden());
    EXPECT_NE(window.cursor().shape(), Qt::BlankCursor);
}

#include "test_screenawake.moc"
