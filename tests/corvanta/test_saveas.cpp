#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "corvanta/frmcorvanta.h"
#include "platform/app/app.h"
#include "platform/app/messagebox.h"
#include "platform/app/savedialog.h"
#include "platform/controls/twips.h"
#include "platform/files/drivemap.h"
#include "standins.h"
#include "testutils.h"

namespace {

const QString kNoAt = "Not a valid search list - No '@' character";

class SaveAsTest : public ::testing::Test {
protected:
    void SetUp() override { m_window = std::make_unique<frmCorvanta>(); }
    void TearDown() override { m_window.reset(); }

    // Opens the Options window from the main window and runs act inside it while it is shown modally.
    void withOptions(const std::function<void(frmSaveAs&)>& act) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* options = qobject_cast<frmSaveAs*>(QApplication::activeModalWidget());
            ASSERT_TRUE(options);
            ran = true;
            act(*options);
            // Whatever the act did, the modal loop must end for the test to go on.
            if (options->isVisible()) options->btnCancel->click();
        });
        m_window->btnSave->click();
        EXPECT_TRUE(ran);
    }

    void save(const QStringList& list2, int option, const QString& chosen = "c:\\out.txt") {
        m_window->List2->clear();
        for (const QString& item : list2) m_window->List2->addItem(item);
        m_chosen = chosen;
        withOptions([&](frmSaveAs& options) {
            QTest::mouseClick(options.Option1[option], Qt::LeftButton);
            options.btnSave->click();
            EXPECT_FALSE(options.isVisible());
        });
    }

    SandBox m_box;
    QStringList m_messages;
    QString m_chosen;
    EnvGuard m_drive{"DRIVE_C", QFile::encodeName(m_box.path())};
    Restore m_ending = StandIn::countEnds([] {});
    // A person who agrees to replace a file chosen again.
    Restore m_messagesHook = StandIn::answerMessages([this](const QString& text, int buttons) {
        if (buttons == MessageBox::YesNo) return int(MessageBox::AnswerYes);
        m_messages << text;
        return int(MessageBox::AnswerOk);
    });
    Restore m_dialogs = StandIn::pickSavePaths([this](const SaveDialog& dialog) {
        EXPECT_EQ(dialog.defaultExt(), "txt");
        EXPECT_EQ(dialog.filter(), "Text (*.txt)|*.txt|All Files (*.*)|*.*");
        EXPECT_EQ(dialog.flags(), SaveDialog::OverwritePrompt);
        const auto linuxPath = DriveMap::toLinux(m_chosen);
        return m_chosen.isEmpty() || !linuxPath ? QString() : QFile::decodeName(*linuxPath);
    });
    std::unique_ptr<frmCorvanta> m_window;
};

}  // namespace

TEST_F(SaveAsTest, WritesEachLineForm) {
    const struct {
        QStringList list;
        int option;
        const char* file;  // nullptr: no file made
        bool noAtMessage;
    } cases[] = {
        {{"test.txt@c:\\windows"}, 1, "c:\\windows\\test.txt\r\n", false},
        {{"test.txt@c:\\windows", "autoexec.bat@c:\\"}, 0, "autoexec.bat\r\ntest.txt\r\n", false},
        {{"test.txt@c:\\windows"}, 2, "test.txt@c:\\windows\r\n", false},
        {{"b", "c@x"}, 3, "b\r\nc@x\r\n", false},
        {{}, 3, "", false},
        // Written in full or not at all: a failing entry leaves no partial file behind.
        {{"a@x", "b"}, 0, nullptr, true},
        {{"a@x", "b"}, 1, nullptr, true},
        {{"b", "c@x"}, 2, nullptr, true},
        {{}, 0, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.join(',').toStdString() + " option " + std::to_string(c.option));
        QFile::remove(m_box.file("out.txt"));
        m_messages.clear();
        save(c.list, c.option);
        if (c.file) {
            EXPECT_EQ(readFile(m_box.file("out.txt")), QByteArray(c.file));
        } else {
            EXPECT_FALSE(QFile::exists(m_box.file("out.txt")));
        }
        EXPECT_EQ(m_messages, c.noAtMessage ? QStringList{kNoAt} : QStringList{});
    }
}

// After the Options window the focus is where it was before it: a Space meant for the button pressed does
// not land in the pattern box.
TEST_F(SaveAsTest, TheFocusComesBackWhereItWas) {
    m_window->show();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    for (QWidget* focus :
         {static_cast<QWidget*>(m_window->btnSave), static_cast<QWidget*>(m_window->List2)}) {
        focus->setFocus();
        save({"a@c:\\"}, 2);
        EXPECT_EQ(m_window->focusWidget(), focus);
    }
}

TEST_F(SaveAsTest, AFailedSaveLeavesTheOldFile) {
    writeFile(m_box.file("out.txt"), "precious\r\n");
    save({"a@x", "b"}, 0);
    EXPECT_EQ(m_messages, QStringList{kNoAt});
    EXPECT_EQ(readFile(m_box.file("out.txt")), QByteArray("precious\r\n"));

    // Other failures show their own description.
    m_messages.clear();
    save({"a@x"}, 3, "c:\\no such folder\\out.txt");
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_NE(m_messages[0], kNoAt);
    EXPECT_TRUE(m_messages[0].contains("no such folder")) << m_messages[0].toStdString();
}

TEST_F(SaveAsTest, WindowOpensFreshAndKeepsItsChoiceOnlyAfterASave) {
    withOptions([](frmSaveAs& options) {
        EXPECT_EQ(options.windowTitle(), "Options");
        EXPECT_TRUE(options.Option1[0]->isChecked());  // first in tab order
        EXPECT_TRUE(options.btnSave->isDefault());
        EXPECT_EQ(options.Option1[3]->text(), "Save as shown in list box");
        EXPECT_EQ(Twips::top(options.Option1[3]), 480);
        EXPECT_EQ(Twips::left(options.btnCancel), 2760);
        // Tab order: the six controls in the order the focus chain meets them.
        const QList<QWidget*> expected = {options.Option1[0], options.Option1[1], options.Option1[2],
                                          options.btnSave,    options.Option1[3], options.btnCancel};
        QList<QWidget*> met;
        QWidget* at = options.Option1[0];
        for (int step = 0; step < 50 && met.size() < expected.size(); ++step, at = at->nextInFocusChain()) {
            if (expected.contains(at) && !met.contains(at)) met << at;
        }
        EXPECT_EQ(met, expected);
    });

    save({"x@c:\\"}, 1);
    m_chosen.clear();
    withOptions([](frmSaveAs& options) {
        EXPECT_TRUE(options.Option1[1]->isChecked());
        // An empty name from the dialog leaves the window open; Esc then unloads it.
        options.btnSave->click();
        EXPECT_TRUE(options.isVisible());
        QTest::keyClick(&options, Qt::Key_Escape);
        EXPECT_TRUE(options.isUnloaded());
    });
    withOptions([](frmSaveAs& options) { EXPECT_TRUE(options.Option1[0]->isChecked()); });
}

TEST_F(SaveAsTest, EnterPressesTheFocusedButtonElseSave) {
    m_window->List2->addItem("a@c:\\");
    withOptions([&](frmSaveAs& options) {
        // The client area, not the frame, stands at its place.
        EXPECT_EQ(options.geometry(), QRect(Twips::toPixels(1716), Twips::toPixels(1620),
                                            Twips::toPixels(4860), Twips::toPixels(4200)));
        options.btnCancel->setFocus();
        QTest::keyClick(options.btnCancel, Qt::Key_Return);
        EXPECT_TRUE(options.isUnloaded());
    });
    EXPECT_FALSE(QFile::exists(m_box.file("out.txt")));

    m_chosen = "c:\\out.txt";
    withOptions([&](frmSaveAs& options) {
        QTest::mouseClick(options.Option1[3], Qt::LeftButton);
        QTest::keyClick(options.Option1[3], Qt::Key_Return);
        EXPECT_FALSE(options.isVisible());
    });
    EXPECT_EQ(readFile(m_box.file("out.txt")), QByteArray("a@c:\\\r\n"));
}

// The list maker saves through the same path as the player's search: a file size limit is a full disk, told
// with the file's name, and the old file stays with no temporary file beside it.
TEST_F(SaveAsTest, AFileSizeLimitIsToldAsAFullDisk) {
    writeFile(m_box.file("out.txt"), "precious\r\n");
    const FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.isSet());
    App::ignoreFileSizeSignal();
    QStringList many;
    for (int i = 0; i < 1000; ++i) many << QStringLiteral("track %1.wav@c:\\music").arg(i);
    save(many, 3);
    EXPECT_EQ(m_messages, QStringList{"Disk full: c:\\out.txt (File too large)"});
    EXPECT_EQ(readFile(m_box.file("out.txt")), QByteArray("precious\r\n"));
    EXPECT_EQ(QDir(m_box.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
}
