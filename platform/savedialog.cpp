/*
 * Runs a save-file dialog for drive-letter paths. A test responder, when set, answers in its
 * place. Otherwise a Qt dialog opens at the last chosen file, mapped to Linux, and the chosen
 * Linux path is mapped back into m_fileName. A choice that maps to no drive leaves m_fileName
 * empty and shows a message.
 */
#include "platform/savedialog.h"

#include "platform/drivemap.h"
#include "platform/messagebox.h"

#include <QFile>
#include <QFileDialog>

namespace {

// A function-local static, so it exists on first use whatever the static initialization order; an
// empty function means the real dialog runs.
std::function<QString(const SaveDialog&)>& responder() {
    static std::function<QString(const SaveDialog&)> answer;
    return answer;
}

// "Text (*.txt)|*.txt|All Files (*.*)|*.*" becomes "Text (*.txt);;All Files (*)".
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList result;
    // Parts pair up as label then pattern, and only labels are kept; a trailing unpaired part is
    // dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString shown = parts[i];
        result << shown.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    }
    return result.join(QStringLiteral(";;"));
}

}  // namespace

void SaveDialog::showSave(QWidget* parent) {
    if (responder()) {
        m_fileName = responder()(*this);
        return;
    }
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(m_defaultExt);
    dialog.setNameFilter(qtFilter(m_filter));
    // The overwrite question is suppressed exactly when the caller's flags lack OverwritePrompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_flags & OverwritePrompt));
    if (!m_lastChosen.isEmpty()) {
        if (const auto last = DriveMap::toLinux(m_lastChosen)) dialog.selectFile(QFile::decodeName(*last));
    }
    // Cleared before exec, so a cancel or an empty selection leaves no earlier name behind.
    m_fileName.clear();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString chosen = dialog.selectedFiles().constFirst();
    m_fileName = DriveMap::fromLinux(QFile::encodeName(chosen)).value_or(QString());
    if (m_fileName.isEmpty()) {
        // Lists hold drive paths; a place no drive letter reaches would be a save that silently did nothing.
        MessageBox::show(parent, QStringLiteral("%1 has no drive-letter path (DRIVE_C ... DRIVE_Z choose the "
                                                "folders of the drives); please choose another place.")
                                     .arg(chosen));
        return;
    }
    m_lastChosen = m_fileName;
}

void SaveDialog::setResponderForTesting(std::function<QString(const SaveDialog&)> responder_) {
    responder() = std::move(responder_);
}
