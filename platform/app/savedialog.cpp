#include "platform/app/savedialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/app/messagebox.h"
#include "platform/files/drivemap.h"

namespace {

std::function<QString(const SaveDialog&)>& responder() {
    static std::function<QString(const SaveDialog&)> answer;
    return answer;
}

std::function<QString(const SaveDialog&)>& fileResponder() {
    static std::function<QString(const SaveDialog&)> answer;
    return answer;
}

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
    if (fileResponder()) return fileResponder()(*this);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(m_defaultExt);
    dialog.setNameFilter(qtFilter(m_filter));
    // Qt would ask about the path as typed; the question is asked below about the file that will be written.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!m_lastChosen.isEmpty()) {
        if (const auto last = DriveMap::toLinux(m_lastChosen)) dialog.selectFile(QFile::decodeName(*last));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void SaveDialog::showSave(QWidget* parent) {
    m_fileName.clear();
    if (responder()) {
        m_fileName = responder()(*this);
        return;
    }
    for (;;) {
        const QString picked = pickLinuxPath(parent);
        if (picked.isEmpty()) return;
        // "folder/../name" names the file above the folder; mapped uncleaned, the drive path would stop the
        // ".." at the drive's root and name another file.
        const QString chosen = QDir::cleanPath(picked);
        const auto drivePath = DriveMap::fromLinux(QFile::encodeName(chosen));
        if (!drivePath) {
            // Lists hold drive paths; a place no drive letter reaches would be a save that silently did
            // nothing.
            MessageBox::show(parent,
                             QStringLiteral("%1 has no drive-letter path (DRIVE_C ... DRIVE_Z choose the "
                                            "folders of the drives); please choose another place.")
                                 .arg(chosen));
            return;
        }
        const auto target = DriveMap::toLinux(*drivePath);
        if ((m_flags & OverwritePrompt) && target && QFileInfo::exists(QFile::decodeName(*target))) {
            const QString question =
                QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(*drivePath);
            if (MessageBox::show(parent, question, MessageBox::YesNo) != MessageBox::AnswerYes) continue;
        }
        m_fileName = *drivePath;
        m_lastChosen = m_fileName;
        return;
    }
}

void SaveDialog::setResponderForTesting(std::function<QString(const SaveDialog&)> responder_) {
    responder() = std::move(responder_);
}

void SaveDialog::setFileResponderForTesting(std::function<QString(const SaveDialog&)> responder_) {
    fileResponder() = std::move(responder_);
}
