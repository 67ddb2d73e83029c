#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

// Holds the screen saver and the screen's blanking off while a show runs by itself or fills the screen, as
// video players do: through the desktop's screen saver service on the session bus
// (org.freedesktop.ScreenSaver), else the desktop portal's Inhibit, else, on X11 with neither answering, by
// suspending the X server's own screen saver. Nothing waits for the bus: the answers come in the event loop,
// and a hold released before its answer came is released when it comes.
class ScreenAwake : public QObject {
    Q_OBJECT
public:
    // Without a bus given, the session bus, asked for at the first hold and only where one is set up: Qt
    // starts a thread of its own for the bus.
    explicit ScreenAwake(QString application, QString reason, QObject* parent = nullptr,
                         std::optional<QDBusConnection> bus = std::nullopt);
    ~ScreenAwake() override;

    // Asks for the hold, or releases it; asking twice holds once.
    void hold(bool on);
    bool isWanted() const { return m_wanted; }
    // What holds the screen now: "screensaver", "portal", "x11", or empty while nothing does (yet).
    QString heldBy() const { return m_heldBy; }

signals:
    // heldBy changed.
    void changed();

private:
    void askScreenSaver();
    void askPortal();
    void suspendX(bool on);
    void release();
    void setHeldBy(const QString& by);

    QString m_application, m_reason;
    std::optional<QDBusConnection> m_bus;
    bool m_wanted = false;
    bool m_asking = false;  // a request is on its way; its answer decides
    QString m_heldBy;
    uint m_cookie = 0;        // the screen saver service's
    QString m_portalRequest;  // the portal's request object, closed to release
};
