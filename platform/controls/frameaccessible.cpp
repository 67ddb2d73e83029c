/*
 * Marks a window with a dynamic property and, on the first call, installs a factory that gives
 * each marked widget a QAccessibleWidget in the Window role. Any other object gets nullptr, so
 * Qt's own factories answer for it.
 */
#include "platform/controls/frameaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace FrameAccessible {

namespace {

constexpr char kProperty[] = "accessibleFrame";

QAccessibleInterface* makeAccessible(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || !object->property(kProperty).toBool()) return nullptr;
    // A window's name is its title, as for any top-level widget.
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

void expose(QWidget* window) {
    // The static initializer runs once, so however many windows are exposed, the factory is
    // installed once.
    static const bool installed = [] {
        QAccessible::installFactory(makeAccessible);
        return true;
    }();
    (void)installed;
    window->setProperty(kProperty, true);
}

}  // namespace FrameAccessible
