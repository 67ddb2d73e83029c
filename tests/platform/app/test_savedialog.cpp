#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/app/messagebox.h"
#include "platform/app/savedialog.h"
#include "platform/files/drivemap.h"
#include "standins.h"
#include "testutils.h"

// The user at c:\ types "../victim.txt": the file meant lies above the drive's folder. The question must be
// about that file, and the name given back must be that file's, never c:\victim.txt.
TEST(SaveDialog, AsksAboutTheFileThatWillBeWritten) {
    SandBox box({"drive/victim.txt", "victim.txt"});
    EnvGuard c("DRIVE_C", QFile::encodeName(box.file("drive")));
    EnvGuard z("DRIVE_Z", std::nullopt);
    const QString above = QDir(box.path()).canonicalPath() + "/victim.txt";
    const QString aboveDrivePath = *DriveMap::fromLinux(QFile::encodeName(above));

    QStringList questions;
    int answer = MessageBox::AnswerNo;
    auto messages = StandIn::answerMessages([&](const QString& text, int buttons) {
        EXPECT_EQ(buttons, MessageBox::YesNo);
        questions << text;
        return answer;
    });
    QStringList picks;
    int openings = 0;
    auto dialogs = StandIn::pickSavePaths([&](const SaveDialog&) {
        ++openings;
        return picks.isEmpty() ? QString() : picks.takeFirst();
    });

    SaveDialog dialog;
    dialog.setFlags(SaveDialog::OverwritePrompt);
    // No: the dialog comes back, and a cancel there gives no name.
    picks = {box.file("drive") + "/../victim.txt"};
    dialog.showSave(nullptr);
    EXPECT_EQ(dialog.fileName(), QString());
    EXPECT_EQ(openings, 2);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(aboveDrivePath)) << questions[0].toStdString();
    // No, and another name in the dialog that came back: that one is taken.
    openings = 0;
    picks = {box.file("drive/victim.txt"), box.file("drive") + "/other.txt"};
    dialog.showSave(nullptr);
    EXPECT_EQ(openings, 2);
    EXPECT_EQ(dialog.fileName(), "c:\\other.txt");
    EXPECT_EQ(questions.size(), 2);

    // Yes: the file above the drive, by its own drive path.
    answer = MessageBox::AnswerYes;
    picks = {box.file("drive") + "/../victim.txt"};
    dialog.showSave(nullptr);
    EXPECT_EQ(dialog.fileName(), aboveDrivePath);

    // A new file needs no question; without the flag, no question either.
    questions.clear();
    picks = {box.file("drive") + "/./new.txt"};
    dialog.showSave(nullptr);
    EXPECT_EQ(dialog.fileName(), "c:\\new.txt");
    dialog.setFlags(0);
    picks = {box.file("drive/victim.txt")};
    dialog.showSave(nullptr);
    EXPECT_EQ(dialog.fileName(), "c:\\victim.txt");
    EXPECT_TRUE(questions.isEmpty());
}
