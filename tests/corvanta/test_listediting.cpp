/*
 * Exercises list editing in the list maker: the move, remove and clear buttons, the Delete key,
 * and selection and focus that follow their items through sorted inserts and removals. It also
 * covers adding files from the file box by right click, Insert or a menu, loading a list file
 * after a Yes/No question, and sound previews on clicking a row. The fixture points drive C at a
 * sandbox folder, and hooks record each message box and each play as text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTest>

#include "corvanta/frmcorvanta.h"
#include "corvanta/modsound.h"
#include "eventually.h"
#include "listitems.h"
#include "platform/app/app.h"
#include "platform/app/messagebox.h"
#include "platform/sound/sound.h"
#include "standins.h"
#include "testutils.h"

namespace {

// Adds through addItem, which places each item in the list's sorted order, so the expected lists
// below are sorted whatever order the table gives.
void fill(ListBox* list, const QStringList& items) {
    for (const QString& item : items) list->addItem(item);
}

// Sets every row's selection from membership in items, clearing the rest; call it after fill,
// since rows are only known once the list has sorted them.
void select(ListBox* list, const QStringList& items) {
    for (int i = 0; i < list->count(); ++i) list->setSelected(i, items.contains(list->item(i)));
}

class ListEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // NOTES.TXT and notes.doc are separate rows of the file box, and only the first is offered
        // for loading; the two .wav files feed the adding tests.
        m_box.fill({"lists/NOTES.TXT", "lists/notes.doc", "lists/b.wav", "lists/a.wav"});
        // CRLF-separated lines, one of them empty; loaded, they become the sorted items "",
        // a@c:\x, plain line and z@c:\x, with the empty line kept as an item.
        writeFile(m_box.file("lists/NOTES.TXT"), "z@c:\\x\r\n\r\nplain line\r\na@c:\\x");
        // SoundFlags is a static that a preview run leaves at 3, so each test resets it to have
        // the first preview play with flags 0.
        modSound::SoundFlags = 0;
        m_window = std::make_unique<frmCorvanta>();
        // With DRIVE_C set to the sandbox, c:\lists names the sandbox's lists folder, so the file
        // box reads the files made above.
        m_window->Dir1->setPath("c:\\lists");
    }
    void TearDown() override { m_window.reset(); }

    // Double-clicks the named file in the file box.
    void doubleClickFile(const QString& name) {
        FileBox* files = m_window->File1;
        // Widened to *.* so a test that set *.wav earlier can still reach the text files.
        files->setPattern("*.*");
        int row = -1;
        for (int i = 0; i < files->count(); ++i) {
            if (files->item(i) == name) row = i;
        }
        ASSERT_GE(row, 0) << name.toStdString();
        // Shown and events processed before visualRect, since an unshown view has no row geometry
        // to click on.
        m_window->show();
        QCoreApplication::processEvents();
        const QRect rect = files->visualRect(files->model()->index(row, 0));
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, rect.center());
    }

    SandBox m_box;
    QStringList m_messages;
    QStringList m_plays;
    int m_answer = MessageBox::AnswerYes;
    EnvGuard m_drive{"DRIVE_C", QFile::encodeName(m_box.path())};
    Restore m_ending = StandIn::countEnds([] {});
    // Each message box's text is kept in order, so a test can check which questions were asked and
    // what followed.
    Restore m_messagesHook = StandIn::answerMessages([this](const QString& text, int buttons) {
        m_messages << text;
        return buttons == MessageBox::YesNo ? m_answer : MessageBox::AnswerOk;
    });
    // Records each requested play as the path, a space and the flags, and reports success.
    Restore m_playsHook = StandIn::hearPlays([this](const QString& path, int flags) {
        m_plays << QStringLiteral("%1 %2").arg(path).arg(flags);
        return true;
    });
    std::unique_ptr<frmCorvanta> m_window;
};

}  // namespace

TEST_F(ListEditingTest, MovesAndDeletes) {
    const struct {
        const char* name;
        QStringList list1, list2, selected1, selected2;
        std::function<void(frmCorvanta&)> act;
        QStringList after1, after2;
    } cases[] = {
        {"move nothing selected",
         {"b@x", "a@x"},
         {},
         {},
         {},
         [](frmCorvanta& w) { w.btnMove->click(); },
         {"a@x", "b@x"},
         {}},
        {"move sorts into target",
         {"b@x", "a@x", "c@x"},
         {"aa@x"},
         {"b@x", "a@x"},
         {},
         [](frmCorvanta& w) { w.btnMove->click(); },
         {"c@x"},
         {"a@x", "aa@x", "b@x"}},
        {"move all of empty",
         {},
         {"k@x"},
         {},
         {},
         [](frmCorvanta& w) { w.btnMoveAll->click(); },
         {},
         {"k@x"}},
        {"move all",
         {"b@x", "b@x", "a"},
         {"c@x"},
         {},
         {},
         [](frmCorvanta& w) { w.btnMoveAll->click(); },
         {},
         {"a", "b@x", "b@x", "c@x"}},
        {"remove",
         {"m@x"},
         {"z@x", "a@x"},
         {},
         {"z@x"},
         [](frmCorvanta& w) { w.btnRemove->click(); },
         {"m@x", "z@x"},
         {"a@x"}},
        {"remove all",
         {"m@x"},
         {"z@x", "a@x"},
         {},
         {},
         [](frmCorvanta& w) { w.btnRemoveall->click(); },
         {"a@x", "m@x", "z@x"},
         {}},
        {"clear 1", {"m@x"}, {"z@x"}, {}, {}, [](frmCorvanta& w) { w.btnClear1->click(); }, {}, {"z@x"}},
        {"clear 2", {"m@x"}, {"z@x"}, {}, {}, [](frmCorvanta& w) { w.btnClear2->click(); }, {"m@x"}, {}},
        {"delete three",
         {"a", "b", "c", "d", "e"},
         {"x"},
         {"a", "c", "e"},
         {"x"},
         [](frmCorvanta& w) {
             // Delete acts on the focused list: only List 1's selected a, c and e go, and List 2's
             // selected x stays.
             w.List1->setFocus();
             QTest::keyClick(w.List1, Qt::Key_Delete);
         },
         {"b", "d"},
         {"x"}},
        {"other keys delete nothing",
         {"a", "b"},
         {},
         {"a"},
         {},
         [](frmCorvanta& w) { QTest::keyClick(w.List1, Qt::Key_Backspace); },
         {"a", "b"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmCorvanta& w = *m_window;
        w.List1->clear();
        w.List2->clear();
        fill(w.List1, c.list1);
        fill(w.List2, c.list2);
        select(w.List1, c.selected1);
        select(w.List2, c.selected2);
        c.act(w);
        EXPECT_EQ(itemsOf(w.List1), c.after1);
        EXPECT_EQ(itemsOf(w.List2), c.after2);
    }
}

TEST_F(ListEditingTest, SelectionStaysWithItsItemsAcrossSortedInserts) {
    ListBox* list = m_window->List1;
    fill(list, {"m@x", "p@x"});
    list->setSelected(1, true);  // p@x
    list->setFocusedIndex(0);    // m@x
    // a and b sort ahead of m, so the selected p moves from row 1 to 3 and the focused m from 0 to
    // 2.
    fill(list, {"a@x", "b@x", "z@x"});
    EXPECT_EQ(itemsOf(list), (QStringList{"a@x", "b@x", "m@x", "p@x", "z@x"}));
    EXPECT_TRUE(list->isSelected(3));
    EXPECT_EQ(list->items().selectedCount(), 1);
    EXPECT_EQ(list->focusedIndex(), 2);

    // Taking or adding others keeps the focus on its item.
    SortedStrings more;
    more.insert("c@x");
    more.insert("zz@x");
    list->addAll(std::move(more));
    EXPECT_EQ(list->item(list->focusedIndex()), "m@x");
    list->setSelected(0, true);  // a@x
    list->takeSelected();        // a@x and p@x
    EXPECT_EQ(list->item(list->focusedIndex()), "m@x");
    // Taking the focused item moves the focus to the one after it, or to the last: the list keeps a current
    // item for a keyboard user to go on from.
    list->setSelected(list->focusedIndex(), true);
    // m was focused; it goes, and the focus lands on z, the item that followed it.
    list->takeSelected();
    EXPECT_EQ(itemsOf(list), (QStringList{"b@x", "c@x", "z@x", "zz@x"}));
    EXPECT_EQ(list->item(list->focusedIndex()), "z@x");
    list->setFocusedIndex(3);
    list->setSelected(2, true);
    list->setSelected(3, true);
    // z and zz go with zz focused and last; nothing follows it, so the focus falls to the last
    // remaining item, c.
    list->takeSelected();
    EXPECT_EQ(itemsOf(list), (QStringList{"b@x", "c@x"}));
    EXPECT_EQ(list->item(list->focusedIndex()), "c@x");
    fill(list, {"z@x", "zz@x"});
    list->setSelected(3, true);  // zz@x

    // The view shows the same selection once it has caught up.
    m_window->show();
    // The view's selection model follows the item selection only after events run, hence the wait.
    EXPECT_EVENTUALLY(list->selectionModel()->isSelected(list->model()->index(3, 0)), 2000);
    EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);

    // A selection made in the view lands on the items the user saw.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    // A plain click replaces the selection: row 0 (b) becomes selected and focused, and zz is
    // cleared.
    EXPECT_TRUE(list->isSelected(0));
    EXPECT_FALSE(list->isSelected(3));
    EXPECT_EQ(list->focusedIndex(), 0);
}

TEST_F(ListEditingTest, RightClickAddsTheSelectedFiles) {
    frmCorvanta& w = *m_window;
    w.File1->setPattern("*.wav");
    ASSERT_EQ(w.File1->count(), 2);
    w.File1->setSelected(0, true);
    w.File1->setSelected(1, true);
    w.show();
    QCoreApplication::processEvents();
    // The click point is arbitrary; the right button adds every selected file, each as
    // name@folder, to List 1 in sorted order.
    QTest::mouseClick(w.File1->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(itemsOf(w.List1), (QStringList{"a.wav@c:\\lists", "b.wav@c:\\lists"}));
    EXPECT_TRUE(w.File1->isSelected(0));  // the right button leaves the selection alone
}

TEST_F(ListEditingTest, DoubleClickLoadsAListFile) {
    frmCorvanta& w = *m_window;
    fill(w.List1, {"old@c:\\"});

    // No first: the question is asked and List 1 keeps its item.
    m_answer = MessageBox::AnswerNo;
    doubleClickFile("NOTES.TXT");
    EXPECT_EQ(m_messages, QStringList{"Load NOTES.TXT into list?"});
    EXPECT_EQ(itemsOf(w.List1), QStringList{"old@c:\\"});

    m_answer = MessageBox::AnswerYes;
    doubleClickFile("NOTES.TXT");
    EXPECT_EQ(itemsOf(w.List1), (QStringList{"", "a@c:\\x", "plain line", "z@c:\\x"}));

    m_messages.clear();
    doubleClickFile("notes.doc");
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(ListEditingTest, ALoadThatFailsKeepsTheList) {
    frmCorvanta& w = *m_window;
    fill(w.List1, {"kept@c:\\"});
    doubleClickFile("NOTES.TXT");
    ASSERT_EQ(w.List1->count(), 4);
    w.List1->clear();
    fill(w.List1, {"kept@c:\\"});
    // The file goes away between the listing and the answer.
    m_messages.clear();
    // Removed after the file box listed it, so the row is still there to double-click.
    QFile::remove(m_box.file("lists/NOTES.TXT"));
    doubleClickFile("NOTES.TXT");
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages[0], "Load NOTES.TXT into list?");
    // The default Yes answer leads to a second message about the missing file, and the list is
    // left as it was.
    EXPECT_TRUE(m_messages[1].contains("File not found")) << m_messages[1].toStdString();
    EXPECT_EQ(itemsOf(w.List1), QStringList{"kept@c:\\"});
}

TEST_F(ListEditingTest, PreviewFlagsAcrossARun) {
    frmCorvanta& w = *m_window;
    // Sorted, the rows are a.mp3, b.wav, noat and z.ogg; noat has no @.
    fill(w.List1, {"a.mp3@c:\\m", "b.wav@c:\\windows", "noat", "z.ogg@c:\\"});
    w.show();
    auto clickRow = [&](int row) {
        QCoreApplication::processEvents();
        QTest::mouseClick(w.List1->viewport(), Qt::LeftButton, {},
                          w.List1->visualRect(w.List1->model()->index(row, 0)).center());
    };
    EXPECT_EVENTUALLY_EQ(w.List1->model()->rowCount(), 4, 2000);
    clickRow(0);
    EXPECT_TRUE(m_plays.isEmpty());  // "Play sounds" unchecked

    w.chkSounds->setValue(1);
    clickRow(2);
    clickRow(0);
    clickRow(2);
    clickRow(1);
    clickRow(3);
    // Synchronous with the default sound until the first sound of a format the programs play (an MP3 here),
    // then asynchronous and silent on failure.
    EXPECT_EQ(m_plays, (QStringList{"noat\\ 0", "c:\\m\\a.mp3 3", "noat\\ 3", "c:\\windows\\b.wav 3",
                                    "c:\\\\z.ogg 3"}));
    EXPECT_EQ(modSound::SoundFlags, 3);
}

// A keyboard alone reaches what the mouse does in the file box: Insert adds the selected files as a right
// click, Enter loads a list file as a double-click (the same question), and the menu key offers both.
TEST_F(ListEditingTest, TheFileBoxKeysDoWhatTheMouseDoes) {
    frmCorvanta& w = *m_window;
    w.show();
    QCoreApplication::processEvents();
    w.File1->setPattern("*.wav");
    w.File1->setSelected(0, true);
    w.File1->setSelected(1, true);
    w.File1->setFocus();
    QTest::keyClick(w.File1, Qt::Key_Insert);
    EXPECT_EQ(itemsOf(w.List1), (QStringList{"a.wav@c:\\lists", "b.wav@c:\\lists"}));

    w.File1->setPattern("*.*");
    int notes = -1;
    for (int i = 0; i < w.File1->count(); ++i) {
        if (w.File1->item(i) == "NOTES.TXT") notes = i;
    }
    w.File1->fileName();  // the box shows its items now
    // Makes NOTES.TXT the file box's current file, the one Enter loads.
    w.File1->setCurrentIndex(w.File1->model()->index(notes, 0));
    ASSERT_EQ(w.File1->fileName(), "NOTES.TXT");
    m_answer = MessageBox::AnswerNo;
    QTest::keyClick(w.File1, Qt::Key_Return);
    EXPECT_EQ(m_messages, QStringList{"Load NOTES.TXT into list?"});
    EXPECT_EQ(w.List1->count(), 2);  // No leaves the list alone
    m_answer = MessageBox::AnswerYes;
    // Keypad Enter, sent with KeypadModifier, loads too, replacing the two .wav items with the
    // file's lines.
    QTest::keyClick(w.File1, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(itemsOf(w.List1), (QStringList{"", "a@c:\\x", "plain line", "z@c:\\x"}));

    // The menu key: a menu of both actions; a right click still acts at once, with no menu.
    for (const int key : {int(Qt::Key_Menu), int(Qt::Key_F10)}) {
        SCOPED_TRACE(key);
        w.List1->clear();
        w.File1->setFocus();
        w.File1->setCurrentIndex(w.File1->model()->index(0, 0));
        w.File1->setSelected(0, true);
        if (key == Qt::Key_F10) {
            QTest::keyClick(w.File1, Qt::Key_F10, Qt::ShiftModifier);  // as typed
        } else {
            // The window system makes a menu event of the Menu key.
            QContextMenuEvent press(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                    w.File1->mapToGlobal(QPoint(1, 1)));
            QCoreApplication::sendEvent(w.File1, &press);
        }
        // The menu is the active popup; triggering its first action, Add selected files, puts the
        // one row selected here into the emptied List 1.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_TRUE(menu->actions()[0]->text().contains("Add selected files"));
        EXPECT_TRUE(menu->actions()[1]->text().contains("Load list file"));
        menu->actions()[0]->trigger();
        menu->close();
        EXPECT_EQ(w.List1->count(), 1);
    }
    // A mouse-reason menu event opens no popup, as the right click adds at once.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(1, 1), w.File1->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(w.File1, &click);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
