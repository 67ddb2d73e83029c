#include "platform/app/fixedwindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace FixedWindow {

namespace {

// How long a window may go unframed before it counts as having no frame (no window manager, or one that
// draws none): then it fills the screen as it is.
constexpr int kNoFrameMs = 1000;

bool offscreen() { return QGuiApplication::platformName() == QStringLiteral("offscreen"); }

// Window managers refuse to maximize a window that offers no maximize box, and the frame's size is known only
// once the window manager has framed the window. So the window is fitted to the screen's free area by hand,
// frame included, as soon as the frame is known, and then kept at that size. The fitter follows the window's
// own events instead of looking again on a timer: the frame is known by the time the framed window is first
// exposed, and a fit is confirmed by the resize it causes. Events come in bursts, so each burst is looked at
// once, after it.
class Fitter : public QObject {
public:
    Fitter(QWidget* window, std::function<void()> placed)
        : QObject(window), m_window(window), m_placed(std::move(placed)) {
        window->installEventFilter(this);
        if (QWindow* handle = window->windowHandle()) handle->installEventFilter(this);
        QTimer::singleShot(kNoFrameMs, this, [this] {
            m_frameless = true;
            look();
        });
        look();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Expose:
            case QEvent::Paint:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::WindowActivate:
                if (!m_lookQueued) {
                    m_lookQueued = true;
                    QMetaObject::invokeMethod(this, &Fitter::look, Qt::QueuedConnection);
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    void look() {
        m_lookQueued = false;
        if (m_done) return;
        QWidget* window = m_window;
        if (!window->isVisible()) return finish();
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        const bool wait = !m_frameless && !offscreen();
        if (frame == client && wait) return;  // not framed yet: the framing brings the next event
        const QScreen* screen = window->screen();
        if (!screen) return finish();
        const QRect area = screen->availableGeometry();
        const QSize size(area.width() - (frame.width() - client.width()),
                         area.height() - (frame.height() - client.height()));
        if (client.size() == size) return finish();
        window->setFixedSize(size);
        window->move(area.topLeft());  // a window's position is its frame's
        if (!wait) finish();           // nothing will answer: the size is what was asked for
    }

    void finish() {
        if (m_done) return;
        m_done = true;
        m_window->removeEventFilter(this);
        if (QWindow* handle = m_window->windowHandle()) handle->removeEventFilter(this);
        deleteLater();
        if (m_placed) m_placed();
    }

    QWidget* m_window;
    std::function<void()> m_placed;
    bool m_lookQueued = false;
    bool m_frameless = false;
    bool m_done = false;
};

}  // namespace

Qt::WindowFlags flags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

void showMaximized(QWidget* window, const std::function<void()>& placed) {
    // Not sized to the whole screen before it is framed: window managers take a window that comes up the
    // screen's size for an old full-screen program and leave its title bar off.
    if (QScreen* s = window->screen()) {
        QRect start = s->availableGeometry();
        if (!offscreen()) start.adjust(0, 0, 0, -64);
        window->setGeometry(start);
        // Fixed from the start: a window manager then frames it as it will stay, with no resize handle.
        window->setFixedSize(start.size());
    }
    window->show();
    new Fitter(window, placed);
}

}  // namespace FixedWindow
