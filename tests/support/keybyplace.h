#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

// A key of a keyboard layout as X11 and Wayland report it: Qt's key (a letter's capital), the text typed,
// and the native scan code of its place (the evdev code + 8: 46 is where US has L). QTest's key clicks set
// no scan code.
struct KeyByPlace {
    const char* what;
    int key;
    QString text;
    quint32 scanCode;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Presses and releases a key as the window system brings it: offered to the focus widget and the shortcuts
// as it is, then pressed at the window, which hands it to the focus widget, then released.
inline void pressAtWindow(QWidget& window, const KeyByPlace& k) {
    QWindow* handle = window.windowHandle();
    if (!qt_sendShortcutOverrideEvent(handle, 0, k.key, k.modifiers, k.text, false, 1)) {
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.scanCode, 0, 0, k.text);
        QApplication::sendEvent(handle, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.scanCode, 0, 0, k.text);
    QApplication::sendEvent(handle, &release);
}
