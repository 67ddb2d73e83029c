#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <algorithm>
#include <optional>
#include <sstream>

#include "keybyplace.h"
#include "platform/app/layoutkeys.h"
#include "playerfixture.h"
#include "quorvel/autoshow.h"
#include "quorvel/frmsearch.h"
#include "quorvel/playercommandline.h"
#include "quorvel/playerkeys.h"

namespace {

class PlayerKeyboardTest : public ::testing::Test, public PlayerFixture {};

QAccessibleInterface* accessibleOf(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

}  // namespace

// As a screen reader sees the player: a frame named by its caption, a stage, an image named by the picture
// shown, the three buttons by their captions, and not the label that is never shown.
TEST_F(PlayerKeyboardTest, AScreenReaderSeesAFrameAStageAndTheNamedPicture) {
    ASSERT_NO_FATAL_FAILURE(writePicture("red.bmp", {16, 16}, "BMP"));
    writeLists("red.bmp@c:\\\r\n", "ding.wav@c:\\\r\n");
    auto w = startPlayer();
    QAccessibleInterface* window = accessibleOf(w.get());
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Quorvel - 1.0.6");

    QAccessibleInterface* stage = accessibleOf(w->pictDest);
    EXPECT_EQ(stage->role(), QAccessible::Canvas);
    EXPECT_EQ(stage->text(QAccessible::Name), "Stage");
    QStringList children;
    for (int i = 0; i < stage->childCount(); ++i) children << stage->child(i)->text(QAccessible::Name);
    EXPECT_EQ(children, (QStringList{"No picture", "Last Sound  <<<", "Loop Sound", "Play Next   >>>"}));
    EXPECT_EQ(stage->indexOfChild(accessibleOf(w->btnPlay)), 3);
    EXPECT_EQ(stage->indexOfChild(accessibleOf(w->lbl)), -1);

    QAccessibleInterface* image = accessibleOf(w->pic);
    EXPECT_EQ(image->role(), QAccessible::Graphic);
    w->pictDest->setFocus();
    w->btnPlay->click();
    waitForStep(*w);
    EXPECT_EQ(image->text(QAccessible::Name), "Picture is  c:\\\\red.bmp");
    // What a screen reader speaks: the focused control's description, after every step.
    EXPECT_EQ(stage->text(QAccessible::Description), "Picture c:\\\\red.bmp, sound c:\\\\ding.wav");
    const QByteArray gone = "c:\\\\gone.bmp";
    w->Pictures.append(gone);
    w->PictureOrder = {2, 2, 2};
    w->btnPlay->click();
    waitForStep(*w);
    EXPECT_EQ(stage->text(QAccessible::Description),
              "Picture c:\\\\gone.bmp could not be shown, sound c:\\\\ding.wav");
}

// The keys do what the buttons do, whatever has the focus; Esc and Ctrl+Q close as the close box does.
TEST_F(PlayerKeyboardTest, KeysStepLoopAndClose) {
    writeLists("p0.bmp@c:\\\r\np1.bmp@c:\\\r\n", "s0.wav@c:\\\r\ns1.wav@c:\\\r\n");
    auto w = startPlayer();
    w->PictureOrder = {0, 1, 2};
    w->SoundOrder = {0, 1, 2};
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const struct {
        QWidget* focus;
        int key;
        Qt::KeyboardModifiers modifiers;
        qsizetype pos;
        QString lastPlay;
    } steps[] = {
        {w->pictDest, Qt::Key_Right, {}, 1, "c:\\\\s0.wav 3"},
        {w->btnLoop, Qt::Key_PageDown, {}, 2, "c:\\\\s1.wav 3"},
        {w->pic, Qt::Key_Left, {}, 1, "c:\\\\s0.wav 3"},
        {w->btnPlay, Qt::Key_Right, Qt::KeypadModifier, 2, "c:\\\\s1.wav 3"},
        {w->btnLast, Qt::Key_PageUp, {}, 1, "c:\\\\s0.wav 3"},
        {w->pictDest, Qt::Key_L, {}, 1, "c:\\\\s0.wav 9"},
        {w->btnPlay, Qt::Key_L, {}, 1, "c:\\\\s0.wav 3"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(QKeySequence(s.key).toString().toStdString());
        s.focus->setFocus();
        QTest::keyClick(s.focus, Qt::Key(s.key), s.modifiers);
        EXPECT_EQ(w->PicturePos, s.pos);
        EXPECT_EQ(w->SoundPos, s.pos);
        ASSERT_FALSE(plays.isEmpty());
        EXPECT_EQ(plays.last(), s.lastPlay);
    }
    EXPECT_EQ(w->btnLoop->caption(), "Loop Sound");

    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers{}},
                                         std::pair{Qt::Key_Q, Qt::KeyboardModifiers{Qt::ControlModifier}}}) {
        SCOPED_TRACE(key);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        plays.clear();
        const int endsBefore = ends;
        QTest::keyClick(w->btnPlay, key, modifiers);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(plays, QStringList{"C:\\goodbye.wav 3"});  // the farewell plays
        EXPECT_EQ(ends, endsBefore + 1);
    }
}

namespace {

// A key as the table names it for a user (in --help), as Qt reads it: the names written out for people, and
// those Qt reads itself (F11, Ctrl+Q, +). Nothing for a name this test cannot read.
std::optional<QKeyCombination> keyNamed(const QString& name) {
    const std::pair<const char*, Qt::Key> spelled[] = {
        {"Right arrow", Qt::Key_Right}, {"Left arrow", Qt::Key_Left}, {"Page Down", Qt::Key_PageDown},
        {"Page Up", Qt::Key_PageUp},    {"Esc", Qt::Key_Escape},      {"Space", Qt::Key_Space},
        {"Enter", Qt::Key_Return},
    };
    for (const auto& [text, key] : spelled)
        if (name == QLatin1String(text)) return QKeyCombination(key);
    const QKeySequence read = QKeySequence::fromString(name, QKeySequence::PortableText);
    if (read.count() != 1 || read[0].key() == Qt::Key_unknown) return std::nullopt;
    return read[0];
}

// Every key a table row gives: its sequences, and the keys its names say.
QList<QKeyCombination> keysOf(const PlayerKeys::Key& key) {
    QList<QKeyCombination> keys;
    for (const QKeySequence& sequence : key.sequences)
        if (!sequence.isEmpty() && !keys.contains(sequence[0])) keys << sequence[0];
    for (const QString& name : QString::fromUtf8(key.keys).split(QStringLiteral(", "))) {
        const auto named = keyNamed(name);
        if (!named) ADD_FAILURE() << "a key name this test cannot press: " << name.toStdString();
        if (named && !keys.contains(*named)) keys << *named;
    }
    return keys;
}

// What a user sees of the player.
struct Seen {
    qsizetype soundPos;
    QString loopCaption;
    bool autoSteps;
    int autoDelayMs;
    bool fullScreen;
    bool visible;
    qsizetype plays;
    QString lastPlay;
    bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "sound " << s.soundPos << ", " << s.loopCaption.toStdString() << (s.autoSteps ? ", automatic" : "")
        << ", wait " << s.autoDelayMs << " ms" << (s.fullScreen ? ", full screen" : "")
        << (s.visible ? "" : ", closed") << ", " << s.plays << " plays, the last "
        << s.lastPlay.toStdString();
}

}  // namespace

// Each key of the player's table, by its sequences and by the names --help gives it, does what its row says
// wherever the row says it works: a window key with a button focused and on the stage, the others on the
// controls named. Built from the table, so a key added to it without a case here fails.
TEST_F(PlayerKeyboardTest, EveryKeyOfTheTableDoesWhatItsRowSays) {
    QByteArray pictures, sounds;
    for (int i = 0; i < 10; ++i) {
        pictures += "p" + QByteArray::number(i) + ".bmp@c:\\\r\n";
        sounds += "s" + QByteArray::number(i) + ".wav@c:\\\r\n";
    }
    writeLists(pictures, sounds);
    std::unique_ptr<frmQuorvel> w;
    const auto seen = [&] {
        return Seen{w->SoundPos,       w->btnLoop->caption(), w->autoSteps(), w->autoDelayMs(),
                    w->isFullScreen(), w->isVisible(),        plays.size(),   plays.value(plays.size() - 1)};
    };
    const auto ready = [&] {
        if (!w->isVisible()) w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    };
    using Action = PlayerKeys::Action;
    for (const PlayerKeys::Key& key : PlayerKeys::all()) {
        // Each row in a player of its own, five steps in: room for four steps either way.
        w.reset();
        w = startPlayer();
        // In list order: a shuffled order's empty slot (after the last line) draws at random when repeated.
        w->PictureOrder.clear();
        w->SoundOrder.clear();
        for (qsizetype i = 0; i < 10; ++i) {
            w->PictureOrder.push_back(i);
            w->SoundOrder.push_back(i);
        }
        for (int i = 0; i < 5; ++i) {
            w->btnPlay->click();
            waitForStep(*w);
        }
        QList<QWidget*> controls;
        for (const QString& where : QString::fromUtf8(key.where).split(QStringLiteral(", "))) {
            if (where == u"anywhere")
                controls << w->btnLast << w->pictDest;
            else if (where == u"stage")
                controls << w->pictDest;
            else if (where == u"picture")
                controls << w->pic;
            else
                ADD_FAILURE() << "a place this test does not know: " << where.toStdString();
        }
        for (const QKeyCombination press : keysOf(key)) {
            for (QWidget* control : controls) {
                SCOPED_TRACE(QKeySequence(press).toString().toStdString() + " on " +
                             control->accessibleName().toStdString() + " (" + key.keys + ")");
                ASSERT_TRUE(ready());
                control->setFocus();
                const Seen before = seen();
                Seen after = before;
                QTest::keyClick(control, press.key(), press.keyboardModifiers());
                switch (key.action) {
                    case Action::Next:
                    case Action::Last:
                        waitForStep(*w);
                        after.soundPos += key.action == Action::Next ? 1 : -1;
                        after.plays += 1;
                        EXPECT_EQ(seen().soundPos, after.soundPos);
                        EXPECT_EQ(seen().plays, after.plays);
                        continue;
                    case Action::Repeat:
                        after.plays += 1;  // the step's sound again
                        EXPECT_EQ(seen(), after);
                        continue;
                    case Action::Loop:
                        after.loopCaption = before.loopCaption == "Loop Sound" ? "Stop Loop" : "Loop Sound";
                        after.plays += 1;
                        after.lastPlay = seen().lastPlay;
                        EXPECT_EQ(seen(), after);
                        break;
                    case Action::AutoSteps:
                        after.autoSteps = !before.autoSteps;
                        EXPECT_EQ(seen(), after);
                        break;
                    case Action::LongerWait:
                    case Action::ShorterWait:
                        after.autoDelayMs =
                            std::clamp(before.autoDelayMs + (key.action == Action::LongerWait ? 1 : -1) *
                                                                AutoShow::kDelayStepMs,
                                       AutoShow::kShortestDelayMs, AutoShow::kLongestDelayMs);
                        EXPECT_NE(after.autoDelayMs, before.autoDelayMs);
                        EXPECT_EQ(seen(), after);
                        continue;
                    case Action::FullScreen:
                        after.fullScreen = !before.fullScreen;
                        EXPECT_EVENTUALLY_EQ(seen(), after, 5000);
                        break;
                    case Action::Close:
                    // And Esc, by whichever action the table gives it: in the window it closes it. A new
                    // action without a case of its own fails here, as it does not close the window.
                    default:
                        EXPECT_FALSE(w->isVisible());
                        EXPECT_EQ(plays.value(plays.size() - 1), "C:\\goodbye.wav 3");  // the farewell plays
                        continue;
                }
                // A switch is pressed again, and switches back.
                ASSERT_TRUE(ready());
                control->setFocus();
                QTest::keyClick(control, press.key(), press.keyboardModifiers());
                EXPECT_EVENTUALLY_EQ(seen().loopCaption, before.loopCaption, 5000);
                EXPECT_EQ(seen().autoSteps, before.autoSteps);
                EXPECT_EVENTUALLY_EQ(seen().fullScreen, before.fullScreen, 5000);
            }
        }
    }
}

// --help lists every key of the table, in lines that fit a terminal of 80 columns.
TEST_F(PlayerKeyboardTest, HelpListsEveryKeyInEightyColumns) {
    std::ostringstream out, err;
    const char* argv[] = {"quorvel", "--help", nullptr};
    ShowOptions options;
    ASSERT_EQ(PlayerCommandLine::read(2, argv, &options, out, err), 0);
    const std::string help = out.str();
    for (const PlayerKeys::Key& key : PlayerKeys::all())
        EXPECT_NE(help.find(std::string("  ") + key.keys + "  "), std::string::npos) << key.keys;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

namespace {

// The letters of Russian, Greek and Ukrainian layouts at the places of the player's letter keys. Greek has
// no letter at Q's place (it types ";"), so Ctrl+Q is Esc's alone there.
struct LetterPlace {
    int us;
    std::vector<KeyByPlace> letters;
};
const LetterPlace kLetterPlaces[] = {
    {Qt::Key_L, {{"ru de", 0x0414, "д", 46}, {"el lamda", 0x039b, "λ", 46}, {"uk de", 0x0414, "д", 46}}},
    {Qt::Key_A, {{"ru ef", 0x0424, "ф", 38}, {"el alpha", 0x0391, "α", 38}, {"uk ef", 0x0424, "ф", 38}}},
    {Qt::Key_Q, {{"ru short i", 0x0419, "й", 24}, {"uk short i", 0x0419, "й", 24}}},
};

}  // namespace

// With only a Russian, Greek or Ukrainian layout set, each letter key of the player does what it does on a
// US layout when the letter at its place is pressed with a button focused.
TEST_F(PlayerKeyboardTest, LetterKeysWorkByTheirPlaceOnNonLatinLayouts) {
    LayoutKeys layoutKeys(qApp);
    writeLists("p0.bmp@c:\\\r\n", "s0.wav@c:\\\r\n");
    auto w = startPlayer();
    w->btnPlay->click();
    waitForStep(*w);
    // What the letter keys change, as a user sees it: the loop button's caption, automatic steps, the window.
    const auto seen = [&w] { return std::tuple{w->btnLoop->caption(), w->autoSteps(), w->isVisible()}; };
    for (const PlayerKeys::Key& key : PlayerKeys::all()) {
        for (const QKeySequence& sequence : key.sequences) {
            if (sequence.isEmpty() || sequence[0].key() < Qt::Key_A || sequence[0].key() > Qt::Key_Z)
                continue;
            const auto place = std::ranges::find(kLetterPlaces, int(sequence[0].key()), &LetterPlace::us);
            if (place == std::end(kLetterPlaces)) {
                ADD_FAILURE() << "no place for " << sequence.toString().toStdString();
                continue;
            }
            for (KeyByPlace letter : place->letters) {
                SCOPED_TRACE(sequence.toString().toStdString() + " as " + letter.what);
                letter.modifiers = sequence[0].keyboardModifiers();
                w->show();
                w->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
                w->btnLast->setFocus();
                const auto [caption, autoSteps, visible] = seen();
                plays.clear();
                pressAtWindow(*w, letter);
                switch (key.action) {
                    case PlayerKeys::Action::Loop:
                        EXPECT_EQ(seen(),
                                  std::tuple(QString(caption == "Loop Sound" ? "Stop Loop" : "Loop Sound"),
                                             autoSteps, true));
                        break;
                    case PlayerKeys::Action::AutoSteps:
                        EXPECT_EQ(seen(), std::tuple(caption, !autoSteps, true));
                        break;
                    case PlayerKeys::Action::Close:
                        EXPECT_FALSE(w->isVisible());
                        EXPECT_EQ(plays, QStringList{"C:\\goodbye.wav 3"});
                        break;
                    default:
                        ADD_FAILURE() << "a letter key this test does not know";
                }
            }
        }
    }
}

TEST_F(PlayerKeyboardTest, TheSearchWindowIsAFrameWithNamedBoxes) {
    frmSearch search;
    EXPECT_EQ(accessibleOf(&search)->role(), QAccessible::Window);
    EXPECT_EQ(accessibleOf(&search)->text(QAccessible::Name), "Quorvel picture file search");
    EXPECT_EQ(accessibleOf(search.Dir1)->text(QAccessible::Name), "Folders");
    EXPECT_EQ(accessibleOf(search.List1)->text(QAccessible::Name), "List 1");
    EXPECT_EQ(accessibleOf(search.cmdStop)->text(QAccessible::Name), "Stop");
}
