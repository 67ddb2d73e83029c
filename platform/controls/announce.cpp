#include "platform/controls/announce.h"

#include <QAccessible>
#include <QWidget>

namespace Announce {

void describe(QWidget* widget, const QString& text) {
    if (!widget) return;
    // A new text is told by the widget itself; the same text again (the same step repeated) is told here, so
    // it is spoken again.
    if (widget->accessibleDescription() != text) {
        widget->setAccessibleDescription(text);
        return;
    }
    if (!QAccessible::isActive()) return;
    QAccessibleEvent changed(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace Announce
