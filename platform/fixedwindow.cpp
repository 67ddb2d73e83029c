#include "platform/fixedwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace FixedWindow {

namespace {

constexpr int kFrameWaitMs = 50;
constexpr int kFrameTries = 20;

// Window managers refuse to maximize a window that offers no maximize box, and the frame's size is known only
// once the window manager has framed the window. So the window is fitted to the screen's free area by hand,
// frame included, as soon as the frame is known, and then kept at that size.
void fit(QWidget* window, int triesLeft, const std::function<void()>& placed) {
    if (!window->isVisible()) {
        if (placed) placed();
        return;
    }
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const bool framed = frame != client;
    if (!framed && triesLeft > 0 && QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        QTimer::singleShot(kFrameWaitMs, window, [=] { fit(window, triesLeft - 1, placed); });
        return;
    }
    const QScreen* screen = window->screen();
    if (!screen) {
        if (placed) placed();
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize size(area.width() - (frame.width() - client.width()),
                     area.height() - (frame.height() - client.height()));
    window->setFixedSize(size);
    window->move(area.topLeft());  // a window's position is its frame's
    if (placed) placed();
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
        if (QGuiApplication::platformName() != QStringLiteral("offscreen")) start.adjust(0, 0, 0, -64);
        window->setGeometry(start);
    }
    window->show();
    fit(window, kFrameTries, placed);
}

}  // namespace FixedWindow
