#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <sstream>

#include "corvanta/frmcorvanta.h"
#include "corvanta/makerkeys.h"
#include "listitems.h"
#include "platform/app/messagebox.h"
#include "standins.h"
#include "testutils.h"

// The keys are said once, in the table: the README's rows and the manual page's entries must say the same,
// so a key added or changed in one place and not the others fails here; --help fits 80 columns.
TEST(MakerKeys, TheReadmeTheManualPageAndHelpListEveryKey) {
    const QString source = QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/..";
    const QString readme = QString::fromUtf8(readFile(source + "/README.md"));
    const QString manual = QString::fromUtf8(readFile(source + "/packaging/man/corvanta.1.in"));
    ASSERT_FALSE(readme.isEmpty());
    ASSERT_FALSE(manual.isEmpty());
    const auto roff = [](QString text) { return text.replace('\\', "\\e").replace('-', "\\-"); };
    int readmeRows = 0;
    for (const QString& line : readme.split('\n')) readmeRows += line.startsWith("| list maker, ");
    for (const MakerKeys::Key& key : MakerKeys::all()) {
        SCOPED_TRACE(key.keys);
        const QString where = key.where, keys = key.keys, does = key.does;
        EXPECT_TRUE(readme.contains("| list maker, " + where + " | " + keys + " | " + does + " |"));
        EXPECT_TRUE(
            manual.contains(".B \"" + roff(keys) + "\"\nin the " + roff(where) + ": " + roff(does) + "\n"));
    }
    EXPECT_EQ(readmeRows, qsizetype(MakerKeys::all().size()));
    const std::string help = MakerKeys::helpText();
    EXPECT_NE(help.find("Menu, Shift+F10"), std::string::npos);
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

namespace {

// The list maker over a folder with a list file and two sounds, its boxes answered and its sounds heard by
// the test.
class MakerKeysTest : public ::testing::Test {
protected:
    MakerKeysTest() {
        m_box.fill({"lists/NOTES.TXT", "lists/b.wav", "lists/a.wav"});
        writeFile(m_box.file("lists/NOTES.TXT"), "z@c:\\x\r\n");
    }

    SandBox m_box;
    QStringList m_messages;
    EnvGuard m_drive{"DRIVE_C", QFile::encodeName(m_box.path())};
    Restore m_ending = StandIn::countEnds([] {});
    Restore m_messagesHook = StandIn::answerMessages([this](const QString& text, int) {
        m_messages << text;
        return int(MessageBox::AnswerYes);
    });
    Restore m_playsHook = StandIn::hearPlays([](const QString&, int) { return true; });
};

// Presses a key as the table names it, where it is pressed: Qt's own name (Insert, Shift+F10), or the Menu
// key, of which the window system makes a menu event. False for a name this test cannot press.
bool press(QWidget* control, const QString& name) {
    if (name == u"Menu") {
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                  control->mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(control, &menuKey);
        return true;
    }
    const QKeySequence read = QKeySequence::fromString(name == u"Enter" ? QStringLiteral("Return") : name);
    if (read.count() != 1 || read[0].key() == Qt::Key_unknown) return false;
    QTest::keyClick(control, read[0].key(), read[0].keyboardModifiers());
    return true;
}

QStringList menuShown() {
    QStringList actions;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (const QAction* action : menu->actions()) actions << action->text();
        menu->close();
    }
    return actions;
}

}  // namespace

// Each key of the table, by each name it has, does in each control its row names what the row says: built
// from the table, so a key added to it without a case here fails.
TEST_F(MakerKeysTest, EveryKeyOfTheTableDoesWhatItsRowSays) {
    const QStringList menu{"&Add selected files to List 1\tInsert", "&Load list file into List 1\tEnter"};
    for (const MakerKeys::Key& key : MakerKeys::all()) {
        for (const QString& where : QString::fromUtf8(key.where).split(QStringLiteral(", "))) {
            // Each control a row names is tried in a window of its own.
            const QStringList controls = where == u"file box" ? QStringList{"File1"}
                                         : where == u"lists"  ? QStringList{"List1", "List2"}
                                                              : QStringList{};
            if (controls.isEmpty())
                ADD_FAILURE() << "a control this test does not know: " << where.toStdString();
            for (const QString& name : QString::fromUtf8(key.keys).split(QStringLiteral(", "))) {
                for (const QString& controlName : controls) {
                    SCOPED_TRACE((name + " in the " + where + ", " + controlName).toStdString());
                    frmCorvanta w;
                    w.show();
                    w.activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
                    w.Dir1->setPath(QStringLiteral("c:\\lists"));
                    w.File1->setPattern(QStringLiteral("*.*"));
                    (void)w.File1->fileName();  // the box shows its items now
                    for (int i = 0; i < w.File1->count(); ++i) {
                        if (w.File1->item(i) == u"NOTES.TXT")
                            w.File1->setCurrentIndex(w.File1->model()->index(i, 0));
                    }
                    for (int i = 0; i < w.File1->count(); ++i)
                        w.File1->setSelected(i, w.File1->item(i) == u"a.wav");
                    ASSERT_EQ(w.File1->fileName(), "NOTES.TXT");
                    for (ListBox* list : {w.List1, w.List2}) {
                        for (const char* item : {"a@c:\\x", "b@c:\\x"})
                            list->addItem(QString::fromUtf8(item));
                        list->setSelected(1, true);
                    }
                    m_messages.clear();
                    ListBox* list = controlName == u"List1"   ? w.List1
                                    : controlName == u"List2" ? w.List2
                                                              : nullptr;
                    QWidget* control = list ? static_cast<QWidget*>(list) : w.File1;
                    control->setFocus();
                    if (!press(control, name)) {
                        ADD_FAILURE() << "a key name this test cannot press";
                        continue;
                    }
                    const QStringList shown = menuShown();
                    if (name == u"Insert") {
                        EXPECT_EQ(itemsOf(w.List1), (QStringList{"a.wav@c:\\lists", "a@c:\\x", "b@c:\\x"}));
                    } else if (name == u"Enter") {
                        EXPECT_EQ(m_messages, QStringList{"Load NOTES.TXT into list?"});
                        EXPECT_EQ(itemsOf(w.List1), QStringList{"z@c:\\x"});  // the list file's, in its place
                    } else if (name == u"Menu" || name == u"Shift+F10") {
                        EXPECT_EQ(shown, menu);
                        EXPECT_EQ(w.List1->count(), 2);  // nothing done until an action is chosen
                    } else if (name == u"Delete") {
                        ASSERT_NE(list, nullptr) << "a list's key";
                        EXPECT_EQ(itemsOf(list), QStringList{"a@c:\\x"});
                        EXPECT_EQ(itemsOf(list == w.List1 ? w.List2 : w.List1),
                                  (QStringList{"a@c:\\x", "b@c:\\x"}));
                    } else {
                        ADD_FAILURE() << "a key this test does not know";
                    }
                }
            }
        }
    }
}
