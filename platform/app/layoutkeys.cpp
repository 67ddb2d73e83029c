#include "platform/app/layoutkeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <optional>
#include <string_view>

// QtGui's own way into its shortcut map, which QtTest's key clicks use: it offers the key to the focus
// widget as a ShortcutOverride, then, unless the widget takes it, to the shortcuts, and says whether one
// ran. Qt has no public way to run a key through its shortcut map.
bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString& text, bool autorep, ushort count);

namespace {

// The US layout's keys by native scan code, one row of neighbouring keys at a time, as typed alone and
// with Shift.
struct Row {
    quint32 first;
    std::string_view plain, shifted;
};
constexpr Row kUsRows[] = {
    {10, "1234567890-=", "!@#$%^&*()_+"},
    {24, "qwertyuiop[]", "QWERTYUIOP{}"},
    {38, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {51, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {94, "<", ">"},  // the key beside the left Shift on 105-key keyboards
};

struct UsKey {
    int key;
    QString text;
};

std::optional<UsKey> usKeyAt(quint32 scanCode, bool shifted) {
    for (const Row& row : kUsRows) {
        if (scanCode < row.first || scanCode - row.first >= row.plain.size()) continue;
        const char c = (shifted ? row.shifted : row.plain)[scanCode - row.first];
        return UsKey{int(QChar::toUpper(char32_t(c))), QString(QChar(c))};
    }
    return std::nullopt;
}

// Letters of other scripts, not Latin ones with accents (é, ł): those layouts place their Latin letters
// where their users look for them.
bool isNonLatinLetter(int key) {
    if (key <= 0x7f || key > 0x10ffff) return false;  // ASCII, or one of Qt's named keys
    const auto c = char32_t(key);
    return QChar::isLetter(c) && QChar::script(c) != QChar::Script_Latin;
}

}  // namespace

LayoutKeys::LayoutKeys(QCoreApplication* app) : QObject(app) { app->installEventFilter(this); }

bool LayoutKeys::eventFilter(QObject* watched, QEvent* event) {
    // A key from the window system comes to its window once, before the window hands it to the focus
    // widget and on up to its parents: here it is tried once.
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || m_offering) return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    const int key = press->key();
    // What the layout is shows in its letters, whether they run a shortcut (and come only as the offer to
    // the focus) or not: a Latin one clears it, a non-Latin one sets it.
    const bool letter = isNonLatinLetter(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) m_nonLatinLayout = false;
    if (letter) m_nonLatinLayout = true;
    if (type != QEvent::KeyPress || !watched->isWindowType()) return false;
    // Greek has ";" where US has Q: a punctuation key with Ctrl or Alt goes by its place too, once the
    // layout's letters were seen to be non-Latin (a Dvorak layout's Ctrl+' at Q's place stays Ctrl+').
    const bool commandPunctuation = m_nonLatinLayout && key > 0x20 && key < 0x7f &&
                                    !QChar::isLetterOrNumber(char32_t(key)) &&
                                    (press->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!letter && !commandPunctuation) return false;
    const std::optional<UsKey> us =
        usKeyAt(press->nativeScanCode(), press->modifiers().testFlag(Qt::ShiftModifier));
    if (!us || (commandPunctuation && (us->key == key || !QChar::isLetter(char32_t(us->key))))) return false;
    // Offered as the US key, a text box takes it as typing (as it took the letter before the shortcuts were
    // asked), and the press goes on to type the letter itself; otherwise a shortcut that runs spends it.
    m_offering = true;
    const bool ran = qt_sendShortcutOverrideEvent(watched, press->timestamp(), us->key, press->modifiers(),
                                                  us->text, press->isAutoRepeat(), press->count());
    m_offering = false;
    return ran;
}
