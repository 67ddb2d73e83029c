#include "platform/controls/announce.h"

#include <QAccessible>
#include <QWidget>

namespace Announce {

void describe(QWidget* widget, const QString& text) {
    if (!widget) return;
    widget->setAccessibleDescription(text);
    if (!QAccessible::isActive()) return;
    QAccessibleEvent changed(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace Announce
