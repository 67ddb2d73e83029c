#include <QTimer>
#include <algorithm>

#include "platform/app/fixedwindow.h"
#include "platform/app/pointerhider.h"
#include "platform/app/screenawake.h"
#include "platform/controls/announce.h"
#include "platform/sound/sound.h"
#include "quorvel/autoshow.h"
#include "quorvel/frmquorvel.h"

// The show that runs by itself, and the whole screen.

void frmQuorvel::toggleAutoSteps() {
    m_options.autoSteps = !m_options.autoSteps;
    // Started before the lists are in, the show's first step waits for them (loadListsWhenRead).
    if (m_loadStarted || !m_options.autoSteps) m_autoShow->setRunning(m_options.autoSteps);
    showAutoState();
    followShowState();
}

void frmQuorvel::changeAutoDelay(int deltaMs) {
    m_autoShow->changeDelay(deltaMs);
    m_options.autoDelayMs = m_autoShow->delayMs();
    showAutoState();
}

// The mixer's word that the sound the latest play started has ended. One told before this step's play was
// answered may be the end of the sound before it (it waits in the event queue ahead of the fence the step
// posted): it counts only when nothing plays now.
void frmQuorvel::soundEnded() {
    if (m_endsAreCurrent || !Sound::isPlaying()) m_autoShow->soundEnded();
}

// Posted as a step's sound starts: every end told after it is that sound's.
void frmQuorvel::fenceSoundEnds() {
    m_endsAreCurrent = false;
    QMetaObject::invokeMethod(
        this, [this, play = ++m_plays] { m_endsAreCurrent = play == m_plays; }, Qt::QueuedConnection);
}

void frmQuorvel::showAutoState() {
    const QString seconds = QString::number(m_options.autoDelayMs / 1000.0);
    QString state;
    if (m_options.autoSteps) {
        state = QStringLiteral(
            "Automatic steps on: after each sound, or every %1 s (A pauses, + and - change the "
            "wait)");
    } else if (m_autoShow->state() == AutoShow::State::Paused) {
        state = QStringLiteral("Automatic steps paused (A goes on: after each sound, or every %1 s)");
    } else {
        state = QStringLiteral("Automatic steps off (A starts them, every %1 s or after each sound)");
    }
    state = state.arg(seconds);
    btnPlay->setToolTip(QStringLiteral("The next picture and sound (Right arrow, Page Down)\n") + state);
    Announce::describe(focusWidget() ? focusWidget() : pictDest, state);
}

void frmQuorvel::toggleFullScreen() {
    if (isFullScreen()) {
        // The frame comes back after the size does: the stage is laid out again from the outer size once it
        // has.
        FixedWindow::showMaximized(this, [this] { looks(); });
    } else {
        FixedWindow::showFullScreen(this);
    }
}

void frmQuorvel::followShowState() {
    const bool shown = isVisible();
    m_awake->hold(shown && (m_options.autoSteps || isFullScreen()));
    m_pointer->setEnabled(shown && isFullScreen());
}

void frmQuorvel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) followShowState();
}

bool frmQuorvel::holdsScreenAwake() const { return m_awake->isWanted(); }

bool frmQuorvel::hidesStillPointer() const { return m_pointer->isEnabled(); }
