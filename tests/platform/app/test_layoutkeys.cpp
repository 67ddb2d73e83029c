#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include "keybyplace.h"
#include "platform/app/layoutkeys.h"

namespace {

// A window with a shortcut for every key the cases expect, a button and a text box; it says which shortcuts
// ran and which key presses reached the focused control.
class ShortcutWindow : public QWidget {
public:
    explicit ShortcutWindow(const QList<QKeySequence>& keys) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(button);
        layout->addWidget(textBox);
        for (const QKeySequence& key : keys) {
            connect(new QShortcut(key, this), &QShortcut::activated, this, [this, key] { ran << key; });
        }
        button->installEventFilter(this);
    }

    QPushButton* button = new QPushButton("Button");
    QLineEdit* textBox = new QLineEdit;
    QList<QKeySequence> ran;
    QList<int> pressesAtButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) pressesAtButton << static_cast<QKeyEvent*>(event)->key();
        return QWidget::eventFilter(watched, event);
    }
};

class LayoutKeysTest : public ::testing::Test {
protected:
    // Shows the window and waits until it is the active one, as shortcuts of a window need.
    void show(ShortcutWindow& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    LayoutKeys m_keys{qApp};
};

constexpr auto kNone = Qt::NoModifier;

// Russian, Greek and Ukrainian letters, each at the place of a US key.
const struct {
    KeyByPlace press;
    QKeySequence us;
} kByPlace[] = {
    {{"ru de at L", 0x0414, "д", 46, kNone}, Qt::Key_L},
    {{"ru ef at A", 0x0424, "ф", 38, kNone}, Qt::Key_A},
    {{"ru Ctrl+short i at Q", 0x0419, "й", 24, Qt::ControlModifier}, Qt::CTRL | Qt::Key_Q},
    {{"ru Shift+DE at L", 0x0414, "Д", 46, Qt::ShiftModifier}, Qt::SHIFT | Qt::Key_L},
    {{"ru Alt+ef at A", 0x0424, "ф", 38, Qt::AltModifier}, Qt::ALT | Qt::Key_A},
    {{"ru zhe at ;", 0x0416, "ж", 47, kNone}, Qt::Key_Semicolon},
    {{"ru Shift+ZHE at ; (:)", 0x0416, "Ж", 47, Qt::ShiftModifier}, Qt::SHIFT | Qt::Key_Colon},
    {{"ru yo at `", 0x0401, "ё", 49, kNone}, Qt::Key_QuoteLeft},
    {{"ru be at ,", 0x0411, "б", 59, kNone}, Qt::Key_Comma},
    {{"el lamda at L", 0x039b, "λ", 46, kNone}, Qt::Key_L},
    {{"el alpha at A", 0x0391, "α", 38, kNone}, Qt::Key_A},
    {{"el final sigma at W", 0x03a3, "ς", 25, kNone}, Qt::Key_W},
    {{"el Ctrl+psi at C", 0x03a8, "ψ", 54, Qt::ControlModifier}, Qt::CTRL | Qt::Key_C},
    {{"uk de at L", 0x0414, "д", 46, kNone}, Qt::Key_L},
    {{"uk i at S", 0x0406, "і", 39, kNone}, Qt::Key_S},
    {{"uk yi at ]", 0x0407, "ї", 35, kNone}, Qt::Key_BracketRight},
    {{"uk ie at '", 0x0404, "є", 48, kNone}, Qt::Key_Apostrophe},
};

QList<QKeySequence> usKeys() {
    QList<QKeySequence> keys;
    for (const auto& c : kByPlace) {
        if (!keys.contains(c.us)) keys << c.us;  // two shortcuts of one key would be ambiguous
    }
    return keys;
}

}  // namespace

// Each letter runs the shortcut of the US key at its place, once, and the focused button never sees the
// press.
TEST_F(LayoutKeysTest, ANonLatinLetterRunsTheShortcutAtItsPlace) {
    ShortcutWindow window(usKeys());
    ASSERT_NO_FATAL_FAILURE(show(window));
    for (const auto& c : kByPlace) {
        SCOPED_TRACE(c.press.what);
        window.button->setFocus();
        window.ran.clear();
        window.pressesAtButton.clear();
        pressAtWindow(window, c.press);
        EXPECT_EQ(window.ran, QList{c.us});
        EXPECT_EQ(window.pressesAtButton, QList<int>{});
    }
}

// Presses that are not non-Latin letters, or that have no US key at their place, go on to the focused
// control as they came: nothing runs in their name.
TEST_F(LayoutKeysTest, OtherPressesReachTheFocusedControlUnchanged) {
    ShortcutWindow window({Qt::Key_L, Qt::Key_2, Qt::CTRL | Qt::Key_Q});
    ASSERT_NO_FATAL_FAILURE(show(window));
    const KeyByPlace presses[] = {
        {"ru yu at ., where there is no shortcut", 0x042e, "ю", 60, kNone},
        {"no native scan code (a synthetic press)", 0x0414, "д", 0, kNone},
        {"a place with no US key (the Menu key)", 0x0414, "д", 135, kNone},
        {"a Latin letter with an accent, at 2 on a French layout", 0x00c9, "é", 11, kNone},
        {"Polish l with stroke, AltGr at L", 0x0141, "ł", 46, kNone},
    };
    for (const KeyByPlace& p : presses) {
        SCOPED_TRACE(p.what);
        window.button->setFocus();
        window.ran.clear();
        window.pressesAtButton.clear();
        pressAtWindow(window, p);
        EXPECT_EQ(window.ran, QList<QKeySequence>{});
        EXPECT_EQ(window.pressesAtButton, QList{p.key});
    }
}

// Greek has ";" at Q's place: with Ctrl it is Ctrl+Q once the layout's letters showed it is Greek; a
// Dvorak layout, whose letters are Latin, keeps its Ctrl+' at that place.
TEST_F(LayoutKeysTest, CtrlWithPunctuationGoesByPlaceOnANonLatinLayout) {
    ShortcutWindow window({Qt::CTRL | Qt::Key_Q, Qt::Key_L, Qt::Key_O});
    ASSERT_NO_FATAL_FAILURE(show(window));
    const struct {
        KeyByPlace press;
        QList<QKeySequence> ran;
    } steps[] = {
        {{"el lamda at L", 0x039b, "λ", 46, kNone}, {Qt::Key_L}},
        {{"el Ctrl+; at Q", Qt::Key_Semicolon, ";", 24, Qt::ControlModifier}, {Qt::CTRL | Qt::Key_Q}},
        {{"el Ctrl+; at Q again", Qt::Key_Semicolon, ";", 24, Qt::ControlModifier}, {Qt::CTRL | Qt::Key_Q}},
        {{"el ; at Q alone types", Qt::Key_Semicolon, ";", 24, kNone}, {}},
        {{"Dvorak o at S, a Latin letter", Qt::Key_O, "o", 39, kNone}, {Qt::Key_O}},
        {{"Dvorak Ctrl+' at Q", Qt::Key_Apostrophe, "'", 24, Qt::ControlModifier}, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.press.what);
        window.button->setFocus();
        window.ran.clear();
        pressAtWindow(window, s.press);
        EXPECT_EQ(window.ran, s.ran);
    }
}

// A text box types the letter itself, even where its place has a shortcut; Ctrl with a letter is no typing,
// so Ctrl+Q's place still runs Ctrl+Q there, as it does on a US layout.
TEST_F(LayoutKeysTest, ATextBoxTypesTheLetterItself) {
    ShortcutWindow window({Qt::Key_L, Qt::Key_A, Qt::CTRL | Qt::Key_Q});
    ASSERT_NO_FATAL_FAILURE(show(window));
    window.textBox->setFocus();
    const KeyByPlace typed[] = {
        {"ru de", 0x0414, "д", 46, kNone},
        {"ru ef", 0x0424, "ф", 38, kNone},
        {"el lamda", 0x039b, "λ", 46, kNone},
        {"uk i", 0x0406, "і", 39, kNone},
    };
    for (const KeyByPlace& p : typed) pressAtWindow(window, p);
    EXPECT_EQ(window.textBox->text(), "дфλі");
    EXPECT_EQ(window.ran, QList<QKeySequence>{});

    pressAtWindow(window, {"ru Ctrl+short i", 0x0419, "й", 24, Qt::ControlModifier});
    EXPECT_EQ(window.ran, QList<QKeySequence>{Qt::CTRL | Qt::Key_Q});
    EXPECT_EQ(window.textBox->text(), "дфλі");
}
