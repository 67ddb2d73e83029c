#include "platform/app/fixedwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace FixedWindow {

namespace {

constexpr int kFrameWaitMs = 50;
constexpr int kFrameTries = 20;

bool offscreen() { return QGuiApplication::platformName() == QStringLiteral("offscreen"); }

// Window managers refuse to maximize a window that offers no maximize box, and the frame's size is known only
// once the window manager has framed the window. So the window is fitted to the screen's free area by hand,
// frame included, as soon as the frame is known, and then kept at that size. The frame may still change after
// a fit (a window manager takes the resize handle off a window once it cannot be resized), and Qt learns of a
// new frame without any event: the size counts as final only when a later look finds the fit unchanged, so
// whatever reads it after placed reads the same size every time.
void fit(QWidget* window, int triesLeft, bool fittedBefore, const std::function<void()>& placed) {
    const auto done = [&] {
        if (placed) placed();
    };
    const bool canWait = triesLeft > 0 && !offscreen();
    const auto lookAgain = [=](bool fitted) {
        QTimer::singleShot(kFrameWaitMs, window, [=] { fit(window, triesLeft - 1, fitted, placed); });
    };
    if (!window->isVisible()) return done();
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame == client && canWait) return lookAgain(false);  // not framed yet
    const QScreen* screen = window->screen();
    if (!screen) return done();
    const QRect area = screen->availableGeometry();
    const QSize size(area.width() - (frame.width() - client.width()),
                     area.height() - (frame.height() - client.height()));
    if (client.size() == size) {
        if (fittedBefore || !canWait) return done();
        return lookAgain(true);
    }
    window->setFixedSize(size);
    window->move(area.topLeft());  // a window's position is its frame's
    if (canWait) return lookAgain(false);
    done();
}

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
    fit(window, kFrameTries, false, placed);
}

}  // namespace FixedWindow
