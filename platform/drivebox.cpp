/*
 * Lists the drives that have a folder, each labelled with that Linux folder and carrying its drive
 * name, such as "c:", as item data. changed fires on a user's choice or when setDrive picks
 * another drive.
 */
#include "platform/drivebox.h"

#include "platform/drivemap.h"

DriveBox::DriveBox(QWidget* parent) : QComboBox(parent) {
    for (const QString& drive : DriveMap::drives()) {
        const auto folder = DriveMap::toLinux(drive + u'\\');
        addItem(QStringLiteral("%1  [%2]").arg(drive, QString::fromLocal8Bit(folder.value_or(QByteArray()))), drive);
    }
    connect(this, &QComboBox::activated, this, [this] { emit changed(); });
}

QString DriveBox::drive() const { return currentData().toString(); }

void DriveBox::setDrive(const QString& drive) {
    // Only the first two characters count, lowercased: "C:\x" looks for "c:"; an unknown drive or
    // the one already chosen changes nothing.
    const int index = findData(drive.left(2).toLower());
    if (index >= 0 && index != currentIndex()) {
        setCurrentIndex(index);
        emit changed();
    }
}
