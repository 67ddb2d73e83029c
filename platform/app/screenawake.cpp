/*
 * Keeps the screen awake through whichever of three holds answers first: the screen saver
 * service's Inhibit, on its error the portal's Inhibit, and on that error, or with no bus at all,
 * the X server's screen saver suspended. Only one request is on its way at a time (m_asking), and
 * each answer compares itself with m_wanted as it is then, releasing at once a hold no longer
 * wanted. m_heldBy records which hold is in place, so release undoes exactly that one and then
 * clears it.
 */
#include "platform/app/screenawake.h"

#include <QtGui/qguiapplication_platform.h>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QGuiApplication>
#include <QVariantMap>

namespace {

constexpr char kScreenSaverService[] = "org.freedesktop.ScreenSaver";
constexpr char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";
constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr uint kPortalInhibitIdle = 8;

// MIT-SCREEN-SAVER's Suspend request, sent as libxcb-screensaver would send it: a library of its own for one
// request of eight bytes. The server lifts a client's suspension when its connection closes, so a program
// that dies leaves no screen held awake.
void sendXSuspend(xcb_connection_t* connection, bool on) {
    // Static so that xcb, which caches each extension's data by this object, queries the server
    // for it only once per connection.
    static xcb_extension_t screenSaver = {"MIT-SCREEN-SAVER", 0};
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(connection, &screenSaver);
    // A server without the extension gets nothing; the request would otherwise be an error.
    if (!present || !present->present) return;
    struct {
        uint8_t majorOpcode;
        uint8_t minorOpcode;
        uint16_t length;
        uint32_t suspend;
    } request{0, 0, 0, on ? 1u : 0u};
    constexpr uint8_t kSuspend = 5;
    xcb_protocol_request_t about{2, &screenSaver, kSuspend, 1};
    iovec parts[4]{};  // xcb_send_request uses the two before the request's own
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_send_request(connection, 0, parts + 2, &about);
    xcb_flush(connection);
}

// Whether the desktop set up a session bus: an address given, or the socket in the runtime folder. Without
// one there is no screen saver service to ask, and nothing starts Qt's bus thread or a bus of its own.
bool sessionBusSetUp() {
    // An address in the environment is taken as it is, without checking that anything listens
    // there.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

}  // namespace

ScreenAwake::ScreenAwake(QString application, QString reason, QObject* parent,
                         std::optional<QDBusConnection> bus)
    : QObject(parent),
      m_application(std::move(application)),
      m_reason(std::move(reason)),
      m_bus(std::move(bus)) {}

// m_wanted is cleared first, as hold(false) would, so that the state left behind says nothing is
// wanted.
ScreenAwake::~ScreenAwake() {
    m_wanted = false;
    release();
}

void ScreenAwake::hold(bool on) {
    if (on == m_wanted) return;
    m_wanted = on;
    if (m_asking) return;  // the answer on its way sees what is wanted by then
    if (on) {
        askScreenSaver();
    } else {
        release();
    }
}

void ScreenAwake::setHeldBy(const QString& by) {
    if (by == m_heldBy) return;
    m_heldBy = by;
    emit changed();
}

void ScreenAwake::askScreenSaver() {
    // The session bus is connected only at the first hold, and is kept for every later one.
    if (!m_bus && sessionBusSetUp()) m_bus = QDBusConnection::sessionBus();
    // No bus to ask: the X server's own screen saver is tried at once, with no answer to wait for.
    if (!m_bus || !m_bus->isConnected()) return suspendX(true);
    m_asking = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                       kScreenSaverService, QStringLiteral("Inhibit"));
    call << m_application << m_reason;
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        const QDBusPendingReply<uint> reply = *answered;
        // m_asking stays set: the portal's request is now the one on its way, and its answer
        // decides.
        if (reply.isError()) return askPortal();
        m_asking = false;
        m_cookie = reply.value();
        setHeldBy(QStringLiteral("screensaver"));
        // hold(false) came while the request was on its way; it returned early, so the hold just
        // granted is given back here.
        if (!m_wanted) release();
    });
}

void ScreenAwake::askPortal() {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                       QStringLiteral("org.freedesktop.portal.Inhibit"),
                                                       QStringLiteral("Inhibit"));
    call << QString() << kPortalInhibitIdle << QVariantMap{{QStringLiteral("reason"), m_reason}};
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        m_asking = false;
        const QDBusPendingReply<QDBusObjectPath> reply = *answered;
        if (reply.isError()) {
            // Not wanted any more: nothing was granted, so there is nothing to release.
            if (m_wanted) suspendX(true);
            return;
        }
        // The request object's path is what release closes to end the portal's hold.
        m_portalRequest = reply.value().path();
        setHeldBy(QStringLiteral("portal"));
        if (!m_wanted) release();
    });
}

void ScreenAwake::suspendX(bool on) {
    // A platform other than X11 (Wayland, offscreen) has no X connection: nothing is sent and
    // heldBy does not change.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    sendXSuspend(x11->connection(), on);
    setHeldBy(on ? QStringLiteral("x11") : QString());
}

void ScreenAwake::release() {
    // Each kind of hold is undone by the one means that took it; with none held only heldBy is
    // cleared.
    if (m_heldBy == QStringLiteral("screensaver")) {
        QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                           kScreenSaverService, QStringLiteral("UnInhibit"));
        call << m_cookie;
        // NoBlock: the release does not wait for the bus, which also lets it run from the
        // destructor.
        m_bus->call(call, QDBus::NoBlock);
    } else if (m_heldBy == QStringLiteral("portal")) {
        m_bus->call(QDBusMessage::createMethodCall(kPortalService, m_portalRequest,
                                                   QStringLiteral("org.freedesktop.portal.Request"),
                                                   QStringLiteral("Close")),
                    QDBus::NoBlock);
    } else if (m_heldBy == QStringLiteral("x11")) {
        suspendX(false);
    }
    setHeldBy({});
}
