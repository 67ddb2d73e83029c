#include "platform/app/whenframed.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/app/windowwatch.h"

namespace WhenFramed {

namespace {

constexpr int kNoFrameMs = 1000;

}  // namespace

void call(QWidget* window, std::function<void()> then) {
    WindowWatch::watch(window, kNoFrameMs, [window, then = std::move(then)](bool late) {
        if (!window->isVisible()) return true;  // gone before its frame came: nothing to do
        const QString platform = QGuiApplication::platformName();
        const bool headless = platform == QStringLiteral("offscreen");
        // A Wayland window is sized by the compositor's first answer, which also shows it; a frame the
        // compositor draws is never the window's own to know.
        const bool framed = platform.startsWith(QStringLiteral("wayland"))
                                ? window->windowHandle() && window->windowHandle()->isExposed()
                                : window->frameGeometry() != window->geometry();
        if (!late && !headless && !framed) return false;
        then();
        return true;
    });
}

}  // namespace WhenFramed
