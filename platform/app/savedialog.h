#pragma once

#include <QString>
#include <functional>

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

    // Tests answer the dialog without a person: the responder returns the chosen drive path or "".
    static void setResponderForTesting(std::function<QString(const SaveDialog&)> responder);
    // Tests stand in for the system dialog alone: the responder returns the Linux path a person picked (or
    // ""), and the mapping to a drive path and the overwrite question run as for a person.
    static void setFileResponderForTesting(std::function<QString(const SaveDialog&)> responder);

    QString defaultExt() const { return m_defaultExt; }
    QString filter() const { return m_filter; }
    int flags() const { return m_flags; }

private:
    QString pickLinuxPath(QWidget* parent) const;

    QString m_defaultExt;
    QString m_filter;
    int m_flags = 0;
    QString m_fileName;
    QString m_lastChosen;
};
