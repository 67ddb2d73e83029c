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
    if (event->type() != QEvent::KeyPress || !watched->isWindowType()) return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    if (!isNonLatinLetter(press->key())) return false;
    const std::optional<UsKey> us =
        usKeyAt(press->nativeScanCode(), press->modifiers().testFlag(Qt::ShiftModifier));
    if (!us) return false;
    // Offered as the US key, a text box takes it as typing (as it took the letter before the shortcuts were
    // asked), and the press goes on to type the letter itself; otherwise a shortcut that runs spends it.
    return qt_sendShortcutOverrideEvent(watched, press->timestamp(), us->key, press->modifiers(), us->text,
                                        press->isAutoRepeat(), press->count());
}
