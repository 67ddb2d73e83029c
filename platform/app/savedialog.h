#pragma once

#include <QString>

class QWidget;

// The system's save dialog, speaking drive paths. Remembers the last file name for its next showing.
class SaveDialog {
public:
    enum Flags : int { OverwritePrompt = 2 };

    void setDefaultExt(const QString& ext) { m_defaultExt = ext; }
    // The old filter form: "Text (*.txt)|*.txt|All Files (*.*)|*.*".
    void setFilter(const QString& filter) { m_filter = filter; }
    void setFlags(int flags) { m_flags = flags; }

    // Shows the dialog; afterwards fileName() is the chosen drive path, or empty when cancelled (or when the
    // chosen file has a name a drive path cannot hold). With OverwritePrompt, an existing file is written
    // only after the user said yes to replacing it; a no shows the dialog again.
    void showSave(QWidget* parent);
    QString fileName() const { return m_fileName; }

    QString defaultExt() const { return m_defaultExt; }
    QString filter() const { return m_filter; }
    int flags() const { return m_flags; }

private:
    // The system's dialog: the Linux path a person picked, or "" (savepicker.cpp).
    QString pickLinuxPath(QWidget* parent) const;

    QString m_defaultExt;
    QString m_filter;
    int m_flags = 0;
    QString m_fileName;
    QString m_lastChosen;
};
