#include "platform/fixedwindow.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace FixedWindow {

namespace {

// Locks the size once the window manager has maximized the window: locked earlier, the window could not
// grow to the screen; not locked, the user could drag the border.
class SizeLock : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Resize && window->isVisible() && window->isMaximized()) {
            window->setFixedSize(window->size());
            deleteLater();
            window->removeEventFilter(this);
        }
        return false;
    }
};

}  // namespace

Qt::WindowFlags flags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

void showMaximized(QWidget* window) {
    if (QScreen* s = window->screen()) window->setGeometry(s->availableGeometry());
    window->installEventFilter(new SizeLock(window));
    window->showMaximized();
}

}  // namespace FixedWindow
