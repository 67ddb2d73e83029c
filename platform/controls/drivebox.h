#pragma once

#include <QComboBox>

// The drive letters that have a folder; see DriveMap.
class DriveBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveBox(QWidget* parent = nullptr);

    // "c:"
    QString drive() const;
    void setDrive(const QString& drive);

signals:
    // A different drive was chosen.
    void changed();

private:
    int m_shown = -1;
};
