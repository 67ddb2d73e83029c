#include "platform/app/whenframed.h"

#include <QGuiApplication>
#include <QWidget>

#include "platform/app/windowwatch.h"

namespace WhenFramed {

namespace {

constexpr int kNoFrameMs = 1000;

}  // namespace

void call(QWidget* window, std::function<void()> then) {
    WindowWatch::watch(window, kNoFrameMs, [window, then = std::move(then)](bool late) {
        if (!window->isVisible()) return true;  // gone before its frame came: nothing to do
        const bool headless = QGuiApplication::platformName() == QStringLiteral("offscreen");
        if (!late && !headless && window->frameGeometry() == window->geometry()) return false;
        then();
        return true;
    });
}

}  // namespace WhenFramed
