#include "platform/app/fixedwindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/app/windowwatch.h"

namespace FixedWindow {

namespace {

// How long a window may wait for its frame or its size before it counts as having none to come (no window
// manager, or one that draws no frame; a compositor that never answers): then it is placed as it is.
constexpr int kNoAnswerMs = 1000;

bool offscreen() { return QGuiApplication::platformName() == QStringLiteral("offscreen"); }

bool wayland() { return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")); }

// Window managers place a new window on the screen under the pointer; the window's own screen is the primary
// one until it is shown, whichever the user is working on.
QScreen* screenUnderPointer() {
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) return screen;
    return QGuiApplication::primaryScreen();
}

// The screen most of a shown window is on.
QScreen* screenOf(const QWidget* window) {
    if (QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center())) return screen;
    return window->screen();
}

void unfix(QWidget* window) {
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// Window managers refuse to maximize a window that offers no maximize box, and the frame's size is known only
// once the window manager has framed the window. So the window is fitted to the screen's free area by hand,
// frame included, as soon as the frame is known, and then kept at that size; it counts as placed once its
// size is the fitted one. The frame is known by the time the framed window is first exposed, and a fit is
// confirmed by the resize it causes: both come as the window's own events.
void fitWhenFramed(QWidget* window, QScreen* on, const std::function<void()>& placed) {
    WindowWatch::watch(window, kNoAnswerMs, [window, screen = QPointer<QScreen>(on), placed](bool late) {
        const auto done = [&] {
            if (placed) placed();
            return true;
        };
        const QWindow* handle = window->windowHandle();
        if (!window->isVisible() || !screen || !handle) return done();
        // The platform's margins, not the widget's copy of them, which lags a frame that came back after
        // full screen.
        const QMargins frame = handle->frameMargins();
        const bool wait = !late && !offscreen();
        if (frame.isNull() && wait) return false;  // not framed yet: the framing brings the next event
        const QRect area = screen->availableGeometry();
        const QSize size = area.size().shrunkBy(frame);
        if (window->size() == size) return done();
        window->setFixedSize(size);
        window->move(area.topLeft());  // a window's position is its frame's
        // Where nothing will answer (no frame came, or the headless platform), the size is what was asked
        // for.
        return wait ? false : done();
    });
}

// X11 and the headless platform: the window is placed and sized by hand on the given screen.
void fitOn(QWidget* window, QScreen* screen, const std::function<void()>& placed) {
    if (window->isFullScreen()) window->showNormal();
    // Not sized to the whole screen before it is framed: window managers take a window that comes up the
    // screen's size for an old full-screen program and leave its title bar off.
    QRect start = screen->availableGeometry();
    if (!offscreen()) start.adjust(0, 0, 0, -64);
    if (!window->isVisible()) window->setScreen(screen);
    window->setGeometry(start);
    // Fixed from the start: a window manager then frames it as it will stay, with no resize handle.
    window->setFixedSize(start.size());
    window->show();
    fitWhenFramed(window, screen, placed);
}

// Wayland: a fixed size (least equal to most) would keep the compositor from maximizing the window. The size
// is known once the compositor has answered: the window is then shown (exposed) at a size other than the
// full-screen one it may be leaving.
void maximizeByCompositor(QWidget* window, const std::function<void()>& placed) {
    const QSize leaving = window->isFullScreen() ? window->size() : QSize();
    unfix(window);
    window->showMaximized();
    WindowWatch::watch(window, kNoAnswerMs, [window, leaving, placed](bool late) {
        const QWindow* handle = window->windowHandle();
        const bool sized = window->isVisible() && handle && handle->isExposed() && window->size() != leaving;
        if (!sized && !late && window->isVisible()) return false;
        if (placed) placed();
        return true;
    });
}

}  // namespace

Qt::WindowFlags flags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

void showFullScreen(QWidget* window) {
    if (window->isFullScreen()) return;
    // Full screen fills the window's own screen, which for a window not shown yet is the primary one. On
    // Wayland the compositor knows better where the window is.
    if (!wayland()) {
        QScreen* screen = window->isVisible() ? screenOf(window) : screenUnderPointer();
        if (screen && screen != window->screen()) window->setScreen(screen);
        // A window takes the screen its place is on when it is made.
        if (screen && !window->isVisible()) window->move(screen->availableGeometry().topLeft());
    }
    // A fixed size would keep it from taking the screen's.
    unfix(window);
    window->showFullScreen();
}

void showMaximized(QWidget* window, const std::function<void()>& placed) {
    if (wayland()) return maximizeByCompositor(window, placed);
    QScreen* screen = window->isVisible() ? screenOf(window) : screenUnderPointer();
    if (!screen) {
        window->show();
        if (placed) placed();
        return;
    }
    fitOn(window, screen, placed);
}

}  // namespace FixedWindow
