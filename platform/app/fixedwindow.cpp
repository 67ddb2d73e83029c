#include "platform/app/fixedwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/app/windowwatch.h"

namespace FixedWindow {

namespace {

// How long a window may go unframed before it counts as having no frame (no window manager, or one that
// draws none): then it fills the screen as it is.
constexpr int kNoFrameMs = 1000;

bool offscreen() { return QGuiApplication::platformName() == QStringLiteral("offscreen"); }

// Window managers refuse to maximize a window that offers no maximize box, and the frame's size is known only
// once the window manager has framed the window. So the window is fitted to the screen's free area by hand,
// frame included, as soon as the frame is known, and then kept at that size; it counts as placed once its
// size is the fitted one. The frame is known by the time the framed window is first exposed, and a fit is
// confirmed by the resize it causes: both come as the window's own events.
void fitWhenFramed(QWidget* window, const std::function<void()>& placed) {
    WindowWatch::watch(window, kNoFrameMs, [window, placed](bool late) {
        const auto done = [&] {
            if (placed) placed();
            return true;
        };
        if (!window->isVisible()) return done();
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        const bool wait = !late && !offscreen();
        if (frame == client && wait) return false;  // not framed yet: the framing brings the next event
        const QScreen* screen = window->screen();
        if (!screen) return done();
        const QRect area = screen->availableGeometry();
        const QSize size(area.width() - (frame.width() - client.width()),
                         area.height() - (frame.height() - client.height()));
        if (client.size() == size) return done();
        window->setFixedSize(size);
        window->move(area.topLeft());  // a window's position is its frame's
        // Where nothing will answer (no frame came, or the headless platform), the size is what was asked
        // for.
        return wait ? false : done();
    });
}

}  // namespace

Qt::WindowFlags flags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

// Where a window was before it took the whole screen: it comes back there as it was, framed and fixed,
// without asking the window manager to fit it again.
constexpr char kWindowedGeometry[] = "fixedWindowGeometry";

void showFullScreen(QWidget* window) {
    if (window->isFullScreen()) return;
    window->setProperty(kWindowedGeometry, window->geometry());
    // A fixed size would keep it from taking the screen's.
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->showFullScreen();
}

void showMaximized(QWidget* window, const std::function<void()>& placed) {
    if (window->isFullScreen()) {
        const QRect windowed = window->property(kWindowedGeometry).toRect();
        window->setFixedSize(windowed.size());
        window->showNormal();
        window->setGeometry(windowed);
        if (placed) placed();
        return;
    }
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
    fitWhenFramed(window, placed);
}

}  // namespace FixedWindow
