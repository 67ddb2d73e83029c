#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QTest>

#include "platform/controls/filebox.h"
#include "testutils.h"

// Home, End and the arrows select the row they land on, as an extended-selection list does, even when the
// focused row does not move: in a box of one file, Tab then Home leaves that file selected, so Insert adds
// it.
TEST(FileBox, PlainMovesSelectTheRowTheyLandOn) {
    SandBox box({"only.wav", "two/a.wav", "two/b.wav"});
    EnvGuard drive("DRIVE_C", QFile::encodeName(box.path()));
    FileBox files;
    files.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&files));
    ASSERT_TRUE(files.setPath("c:\\"));
    ASSERT_EQ(files.count(), 1);
    files.fileName();  // the box shows its items now
    files.setFocus();
    files.setCurrentIndex(files.model()->index(0, 0));
    files.selectionModel()->clearSelection();
    for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Down, Qt::Key_Up}) {
        SCOPED_TRACE(key);
        files.setSelected(0, false);
        QTest::keyClick(&files, key);
        EXPECT_TRUE(files.isSelected(0));
    }
    ASSERT_TRUE(files.setPath("c:\\two"));
    ASSERT_EQ(files.count(), 2);
    files.fileName();  // the box shows its items now
    files.setCurrentIndex(files.model()->index(0, 0));
    QTest::keyClick(&files, Qt::Key_End);
    EXPECT_FALSE(files.isSelected(0));
    EXPECT_TRUE(files.isSelected(1));
    // With Ctrl the focus moves alone, as in any extended-selection list.
    QTest::keyClick(&files, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_FALSE(files.isSelected(0));
}

// The box shows the folder's matching files in name order, whatever order the file system lists them in.
TEST(FileBox, ShowsTheMatchingFilesInNameOrder) {
    SandBox box({"delta.wav", "Golf.wav", "charlie.txt", "bravo.WAV", "hotel.wav", "Alpha.wav", "echo.wav"});
    EnvGuard drive("DRIVE_C", QFile::encodeName(box.path()));
    FileBox files;
    files.setPattern("*.wav");
    ASSERT_TRUE(files.setPath("c:\\"));
    QStringList shown;
    for (int i = 0; i < files.count(); ++i) shown.append(files.item(i));
    EXPECT_EQ(shown,
              (QStringList{"Alpha.wav", "bravo.WAV", "delta.wav", "echo.wav", "Golf.wav", "hotel.wav"}));
}
