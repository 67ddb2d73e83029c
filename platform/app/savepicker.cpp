#include <QFile>
#include <QFileDialog>

#include "platform/app/savedialog.h"
#include "platform/files/drivemap.h"

// The system's dialog alone, where a person picks the file: in a file of its own, so that a test links
// another in its place.

namespace {

// "Text (*.txt)|*.txt|All Files (*.*)|*.*" becomes "Text (*.txt);;All Files (*)".
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString shown = parts[i];
        result << shown.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    }
    return result.join(QStringLiteral(";;"));
}

}  // namespace

QString SaveDialog::pickLinuxPath(QWidget* parent) const {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(m_defaultExt);
    dialog.setNameFilter(qtFilter(m_filter));
    // Qt would ask about the path as typed; showSave asks about the file that will be written.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!m_lastChosen.isEmpty()) {
        if (const auto last = DriveMap::toLinux(m_lastChosen)) dialog.selectFile(QFile::decodeName(*last));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}
