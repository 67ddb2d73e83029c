#include <QTimer>
#include <algorithm>

#include "platform/app/fixedwindow.h"
#include "platform/controls/announce.h"
#include "quorvel/frmquorvel.h"

// The show that runs by itself, and the whole screen.

void frmQuorvel::toggleAutoSteps() {
    m_options.autoSteps = !m_options.autoSteps;
    showAutoState();
    if (!m_options.autoSteps) {
        m_autoTimer->stop();
        m_waitForSound = false;
    } else if (m_stepShown == 0 && !stepPending()) {
        btnPlay_Click();  // nothing shown yet: the show starts now
    } else if (!stepPending()) {
        m_waitForSound = false;  // the sound playing may be half over: the wait is counted from now
        armAutoStep();
    }
}

void frmQuorvel::changeAutoDelay(int deltaMs) {
    m_options.autoDelayMs = std::clamp(m_options.autoDelayMs + deltaMs, ShowOptions::kShortestDelayMs,
                                       ShowOptions::kLongestDelayMs);
    if (m_autoTimer->isActive()) m_autoTimer->start(m_options.autoDelayMs);
    showAutoState();
}

// After each step, by hand or by itself: the wait starts again from this step.
void frmQuorvel::armAutoStep() {
    m_autoTimer->stop();
    if (!m_options.autoSteps || !isVisible()) return;
    if (!m_waitForSound) m_autoTimer->start(m_options.autoDelayMs);
}

void frmQuorvel::soundEnded() {
    if (!m_options.autoSteps || !m_waitForSound || stepPending()) return;
    m_waitForSound = false;
    btnPlay_Click();
}

void frmQuorvel::showAutoState() {
    const QString seconds = QString::number(m_options.autoDelayMs / 1000.0);
    const QString state =
        m_options.autoSteps
            ? QStringLiteral(
                  "Automatic steps on: after each sound, or every %1 s (A pauses, + and - change the "
                  "wait)")
                  .arg(seconds)
            : QStringLiteral("Automatic steps off (A starts them, every %1 s or after each sound)")
                  .arg(seconds);
    btnPlay->setToolTip(QStringLiteral("The next picture and sound (Right arrow, Page Down)\n") + state);
    Announce::describe(focusWidget() ? focusWidget() : pictDest, state);
}

void frmQuorvel::toggleFullScreen() {
    if (isFullScreen()) {
        FixedWindow::showMaximized(this);
    } else {
        FixedWindow::showFullScreen(this);
    }
}
