#pragma once

#include <QObject>

class QCoreApplication;

// Shortcuts by a key's place on keyboard layouts without Latin letters (Russian, Greek, Ukrainian alone):
// Qt falls back to a Latin key only when a Latin layout is among the layouts set, so on these a letter
// shortcut never matched. A press of a non-Latin letter that no control takes and no shortcut matches is
// tried again as the US layout's key at its place (from the native scan code, the evdev code + 8 that X11
// and Wayland both give); Ctrl, Shift and Alt held stay held. A text box still types the letter itself.
// Once a non-Latin letter was pressed, a punctuation key with Ctrl or Alt at a US letter's place goes by its
// place too (Greek has ";" at Q, so Ctrl+Q).
class LayoutKeys : public QObject {
    Q_OBJECT
public:
    // Filters every key press of the application from now until it is destroyed.
    explicit LayoutKeys(QCoreApplication* app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_nonLatinLayout = false;  // the last letter pressed was of another script
    bool m_offering = false;        // the US key is being offered: its own events are not the layout's
};
