/*
 * Gives DriveBox an accessibility interface through a factory Qt asks by class name. The interface
 * reports the chosen item as the box's value and adds a show-menu action that opens the drop-down
 * list.
 */
#include "platform/driveboxaccessible.h"

#include "platform/drivebox.h"

namespace {

QAccessibleInterface* makeAccessible(const QString& key, QObject* object) {
    // Qt passes the object's class name as key; any other class gets nullptr, leaving it to other
    // factories.
    if (key == QLatin1String("DriveBox") && object && object->isWidgetType())
        return new DriveBoxAccessible(static_cast<DriveBox*>(object));
    return nullptr;
}

}  // namespace

DriveBoxAccessible::DriveBoxAccessible(DriveBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

void DriveBoxAccessible::install() {
    // The static runs the registration once however often install is called.
    static const bool installed = [] {
        QAccessible::installFactory(makeAccessible);
        return true;
    }();
    (void)installed;
}

QString DriveBoxAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return static_cast<DriveBox*>(widget())->currentText();
    return QAccessibleWidget::text(t);
}

QStringList DriveBoxAccessible::actionNames() const {
    // Show-menu comes first, ahead of the widget's own actions.
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
}

void DriveBoxAccessible::doAction(const QString& actionName) {
    if (actionName == showMenuAction()) {
        static_cast<DriveBox*>(widget())->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}
