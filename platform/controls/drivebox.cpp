/*
 * Fills the combo box with each drive from DriveMap, shown as the drive and its Linux folder, with
 * the drive itself as the item's data. m_shown holds the index last reported, so both a user's
 * choice and setDrive raise changed only when the drive actually differs.
 */
#include "platform/controls/drivebox.h"

#include "platform/controls/driveboxaccessible.h"
#include "platform/files/drivemap.h"

DriveBox::DriveBox(QWidget* parent) : QComboBox(parent) {
    DriveBoxAccessible::install();
    for (const QString& drive : DriveMap::drives()) {
        const auto folder = DriveMap::toLinux(drive + u'\\');
        // A drive without a Linux folder still gets a row, with empty brackets.
        addItem(QStringLiteral("%1  [%2]").arg(drive, QString::fromLocal8Bit(folder.value_or(QByteArray()))),
                drive);
    }
    // Choosing the drive already shown is no change: the boxes stay in the folder they show.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index == m_shown) return;
        m_shown = index;
        emit changed();
    });
    // Adding the first item makes it current, so this is 0 when any drive exists and -1 when none
    // does.
    m_shown = currentIndex();
}

QString DriveBox::drive() const { return currentData().toString(); }

void DriveBox::setDrive(const QString& drive) {
    // Only the first two characters count, lowercased: "C:\x" finds "c:".
    const int index = findData(drive.left(2).toLower());
    if (index >= 0 && index != m_shown) {
        // setCurrentIndex does not raise activated, so changed is raised here by hand.
        setCurrentIndex(index);
        m_shown = index;
        emit changed();
    }
}
