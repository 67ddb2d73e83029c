#include "platform/app/savedialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/app/messagebox.h"
#include "platform/files/drivemap.h"

void SaveDialog::showSave(QWidget* parent) {
    m_fileName.clear();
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
