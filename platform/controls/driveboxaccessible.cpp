/*
 * Serves the drive box to assistive tools. Its value is the combo box's current text, and a
 * show-menu action, listed ahead of the widget's own actions, opens the popup. Every other text
 * and action goes to QAccessibleWidget.
 */
#include "platform/controls/driveboxaccessible.h"

#include "platform/controls/accessiblefactory.h"
#include "platform/controls/drivebox.h"

DriveBoxAccessible::DriveBoxAccessible(DriveBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

void DriveBoxAccessible::install() { installAccessibleFactory<DriveBoxAccessible, DriveBox>(); }

QString DriveBoxAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return static_cast<DriveBox*>(widget())->currentText();
    return QAccessibleWidget::text(t);
}

QStringList DriveBoxAccessible::actionNames() const {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
}

void DriveBoxAccessible::doAction(const QString& actionName) {
    if (actionName == showMenuAction()) {
        // Opens the same list a click would, so a screen reader user can choose a drive.
        static_cast<DriveBox*>(widget())->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}
