#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/app/afterpaint.h"
#include "platform/app/app.h"
#include "platform/controls/announce.h"
#include "platform/sound/sound.h"
#include "quorvel/autoshow.h"
#include "quorvel/drawtransparent.h"
#include "quorvel/frmquorvel.h"

namespace {

// A slot whose path is shorter holds nothing to show or play: the empty slot after the last line, or a path
// too short to name a file on a drive ("c:\\a.b" is six).
constexpr qsizetype kShortestPath = 6;
constexpr quint32 kWhite = 0x00FFFFFF;

// The entry at the slot the order names; another slot drawn at random when that one holds no path (the
// empty last slot, once per pass), or -1 when no slot holds one: drawing until one turns up would never end.
qsizetype choose(const PackedPaths& list, const std::vector<qsizetype>& order, qsizetype pos,
                 Chance& chance) {
    qsizetype index = pos >= 0 && pos < qsizetype(order.size()) ? order[size_t(pos)] : 0;
    if (index >= 0 && index < list.size() && list.lengthAt(index) >= kShortestPath) return index;
    bool any = false;
    for (qsizetype i = 0; i < list.size() && !any; ++i) any = list.lengthAt(i) >= kShortestPath;
    if (!any) return -1;
    do {
        index = chance.below(list.size());
    } while (list.lengthAt(index) < kShortestPath);
    return index;
}

}  // namespace

void frmQuorvel::playit() {
    if (SoundPos > Sounds.size() - 1) SoundPos = 0;
    if (PicturePos > Pictures.size() - 1) PicturePos = 0;
    const qsizetype a = choose(Pictures, PictureOrder, PicturePos, m_chance);
    const qsizetype b = choose(Sounds, SoundOrder, SoundPos, m_chance);
    const QString picture = a >= 0 ? Pictures.at(a) : QString();
    const QString sound = b >= 0 ? Sounds.at(b) : QString();

    // The picture is read on a thread of its own and the step ends when it is there, so no picture holds the
    // window. Steps taken meanwhile are not queued: the latest takes the place of any still waiting, and one
    // that shows late never covers a later one. A photo is shown whole: scaled down into the stage right of
    // and above the buttons from where the picture box stands.
    const quint64 step = ++m_step;
    m_autoShow->stepAsked();
    const auto showStep = [this, step, picture, sound](bool shown) {
        if (step <= m_stepShown) return;
        m_stepShown = step;
        finishStep(picture, sound, shown);
    };
    if (a >= 0 && pic->requestPicture(picture, pictureRoom(), showStep)) return;
    showStep(false);
}

QSize frmQuorvel::pictureRoom() const { return {pictDest->width() - pic->x(), btnLast->y() - pic->y()}; }

// The picture of the step a Play Next would take is read while this one is looked at, so that step shows at
// once. The empty slot's picture is drawn at random when its step comes: nothing to read ahead then.
void frmQuorvel::readNextPictureAhead() {
    const qsizetype pos = PicturePos > Pictures.size() - 1 ? 0 : PicturePos;
    if (pos < 0 || pos >= qsizetype(PictureOrder.size())) return;
    const qsizetype index = PictureOrder[size_t(pos)];
    if (index < 0 || index >= Pictures.size() || Pictures.lengthAt(index) < kShortestPath) return;
    pic->readAhead(Pictures.at(index), pictureRoom());
}

bool frmQuorvel::stepPending() const { return m_step != m_stepShown; }

// The rest of a step, once its picture is shown or could not be (the one before then stays).
void frmQuorvel::finishStep(const QString& picture, const QString& sound, bool pictureShown) {
    pictDest->refresh();
    pictDest->setBackColor(quint32(std::lround(double(m_chance.unit()) * 16777216.0)));
    App::yield();
    QUORVEL1::DrawTransparent(pictDest, pic->picture(), 0, 0, kWhite);
    const bool played = !sound.isEmpty() && Sound::play(sound, LoopOn ? Sound::Async | Sound::Loop
                                                                      : Sound::Async | Sound::NoDefault);
    fenceSoundEnds();
    setWindowTitle(caption() + QString(10, u' ') + QStringLiteral("Sound is  ") + sound);
    // The tooltip (and so the picture's accessible name) names the picture on show: one that could not be
    // shown is not named, the one before stays.
    if (pictureShown || picture.isEmpty()) pic->setToolTip(QStringLiteral("Picture is  ") + picture);
    // A screen reader speaks a change on the focused control, not the caption or the picture's name.
    const QString shownText = picture.isEmpty() ? QStringLiteral("No picture")
                              : pictureShown    ? QStringLiteral("Picture %1").arg(picture)
                                             : QStringLiteral("Picture %1 could not be shown").arg(picture);
    Announce::describe(
        focusWidget() ? focusWidget() : pictDest,
        shownText + QStringLiteral(", ") +
            (sound.isEmpty() ? QStringLiteral("no sound") : QStringLiteral("sound %1").arg(sound)));
    // A sound that plays once ends by itself, and the next automatic step waits for that; a loop does not.
    m_autoShow->stepShown(played && !LoopOn);
    // The positions have moved on already (a click steps them as the step starts).
    readNextPictureAhead();
    // What waited for the first step comes once the step is on the screen: after the paint that shows its
    // drawing, or at once when no drawing waits for one.
    if (m_whenSettled) {
        if (pictDest->drawingToShow())
            AfterPaint::call(pictDest, [this] { settle(); });
        else
            QTimer::singleShot(0, this, &frmQuorvel::settle);
    }
}

void frmQuorvel::playlast() {
    SoundPos = std::max<qsizetype>(SoundPos - 1, 0);
    PicturePos = std::max<qsizetype>(PicturePos - 1, 0);
    playit();
}

void frmQuorvel::stepForward() {
    ++SoundPos;
    ++PicturePos;
    keepPositionsInOrders();
}

// Clicks during a step's yield run whole steps inside it, and each moves the positions on; one past the end
// of an order is as far as they go, which the next step wraps to the start.
void frmQuorvel::keepPositionsInOrders() {
    SoundPos = std::clamp<qsizetype>(SoundPos, 0, qsizetype(SoundOrder.size()));
    PicturePos = std::clamp<qsizetype>(PicturePos, 0, qsizetype(PictureOrder.size()));
}

void frmQuorvel::btnPlay_Click() {
    playit();
    stepForward();
}

void frmQuorvel::stage_Click() {
    playlast();
    stepForward();
}

void frmQuorvel::btnLast_Click() {
    --SoundPos;
    --PicturePos;
    playlast();
    stepForward();
}

void frmQuorvel::btnLoop_Click() {
    if (btnLoop->caption() == QStringLiteral("Loop Sound")) {
        btnLoop->setCaption(QStringLiteral("Stop Loop"));
        LoopOn = true;
    } else {
        btnLoop->setCaption(QStringLiteral("Loop Sound"));
        LoopOn = false;
    }
    playlast();
    stepForward();
}
