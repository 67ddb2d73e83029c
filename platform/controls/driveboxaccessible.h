#pragma once

#include <QAccessibleWidget>

class DriveBox;

// What assistive tools see of the drive box: a combo box named by its accessible name ("Drive") whose value
// is the chosen drive. Qt names a combo box on Linux by its current text, so a screen reader would hear
// "z: [/]" and not what the box is for.
class DriveBoxAccessible : public QAccessibleWidget {
public:
    explicit DriveBoxAccessible(DriveBox* box);

    // Makes every DriveBox answer with this interface; once per program.
    static void install();

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
};
