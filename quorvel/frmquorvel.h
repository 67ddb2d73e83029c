#pragma once

#include <QStringList>
#include <QWidget>

class AutoShow;
class PointerHider;
class QTimer;
class ScreenAwake;
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "common/chance.h"
#include "common/failure.h"
#include "common/packedpaths.h"
#include "platform/controls/button.h"
#include "platform/controls/label.h"
#include "platform/controls/picturebox.h"
#include "quorvel/playerkeys.h"
#include "quorvel/showoptions.h"
#include "version.h"

// The player's window: a stage the size of the screen, the picture box at its top-left corner and three
// buttons near its bottom. Each step shows the next picture over a fresh colour and plays the next sound.
// Its code is one file per job, so each can be read alone: frmquorvel.cpp builds the window and routes its
// events, frmquorvel_looks.cpp holds the design's fixed properties (sizes, places, fonts, colours),
// frmquorvel_lists.cpp loads the two lists (or runs the first-run search), frmquorvel_play.cpp takes the
// steps, frmquorvel_show.cpp runs the show by itself and on the whole screen.
class frmQuorvel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMajor = Version::kQuorvelMajor, kMinor = Version::kQuorvelMinor,
                         kRevision = Version::kQuorvelRevision;
    // What closing waits for the farewell at most: the window goes at once, the process once it has played.
    static constexpr int kFarewellMs = 10000;

    explicit frmQuorvel(QWidget* parent = nullptr, ShowOptions options = {});
    ~frmQuorvel() override;

    // Shows the window maximized, then loads the play lists once it is on screen.
    void start();
    // Calls then once, for what the window needs only once it is seen and the first step need not wait
    // behind: when the first step is on the screen, or kSettleMs after the stage is first painted when no
    // step comes.
    void whenSettled(std::function<void()> then);
    static constexpr int kSettleMs = 1000;

    // Lays the stage and buttons out from the window's outer size.
    void looks();
    // The buttons' font size for a window a twips wide: 12 between 9700 and 16000 (both excluded), else 10.
    static int fontSizeFor(qint64 a) { return a > 9700 && a < 16000 ? 12 : 10; }
    // Reads both list files into full paths and draws an order for each; a missing file opens the search.
    void LoadLists();
    // One step at the current positions; playlast steps both back first.
    void playit();
    void playlast();
    // A step's picture is still being read; the step shows when it is.
    bool stepPending() const;

    // Steps by themselves: the next at the end of the step's sound, or after the wait when the step has no
    // sound that ends (none, one that cannot be played, or a loop). A step taken by hand restarts the wait.
    void toggleAutoSteps();
    bool autoSteps() const { return m_options.autoSteps; }
    // Changes the wait by deltaMs, within the shortest and longest.
    void changeAutoDelay(int deltaMs);
    int autoDelayMs() const { return m_options.autoDelayMs; }
    // The whole screen without a frame, and back to the window; the layout follows the size.
    void toggleFullScreen();
    // Whether the show holds the screen awake, and hides a still pointer over it.
    bool holdsScreenAwake() const;
    bool hidesStillPointer() const;

    PictureBox* pictDest;
    PictureBox* pic;
    Label* lbl;
    Button* btnLast;
    Button* btnLoop;
    Button* btnPlay;

    // The play state.
    PackedPaths Pictures;
    PackedPaths Sounds;
    std::vector<qsizetype> PictureOrder;
    std::vector<qsizetype> SoundOrder;
    qsizetype PicturePos = 0;
    qsizetype SoundPos = 0;
    bool LoopOn = false;

    bool listsLoaded() const { return m_listsLoaded; }
    // Tests fix the draws.
    void setChance(Chance chance) { m_chance = chance; }

signals:
    // LoadLists has run (whatever it found).
    void listsReady();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    QString caption() const;
    void btnPlay_Click();
    void btnLast_Click();
    void btnLoop_Click();
    void stage_Click();
    void closeByKey();
    void stepForward();
    void keepPositionsInOrders();
    void finishStep(const QString& picture, const QString& sound, bool pictureShown);
    // Where a picture is shown whole: right of and above the buttons from where the picture box stands.
    QSize pictureRoom() const;
    void readNextPictureAhead();
    void act(PlayerKeys::Action action);
    void loadListsWhenRead();
    void showFirst(const QString& photo);
    void soundEnded();
    void fenceSoundEnds();
    void showAutoState();
    // A show that runs by itself or fills the screen holds the screen awake; over a full screen the pointer
    // hides when still.
    void followShowState();
    void settle();

    // Both lists as read on a thread of their own while the window comes up: a long list is then read by
    // the time the stage is first painted. The first LoadLists takes them; a later load reads afresh.
    struct ReadLists {
        PackedPaths pictures, sounds;
        std::optional<Failure>
            failure;        // the first list that failed; the sounds are not taken after the pictures
        QStringList notes;  // what folders given did not hold, told before the show goes on
        std::vector<qsizetype> pictureOrder, soundOrder;  // drawn when both loaded
        Chance chance{0};  // the window's, as it stands after drawing the orders
    };
    // Stops at the next piece of a list once stop is requested: closing the window gives the load up.
    static ReadLists readLists(const PlaySource& source, Chance chance, std::stop_token stop);

    Chance m_chance;
    std::future<ReadLists> m_readAhead;
    // Asked when the window closes or goes: the future's end then waits for a piece of a list, not all of it.
    std::stop_source m_stopReading;
    QStringList m_notes;  // told once the lists are loaded
    bool m_loadStarted = false;
    bool m_listsLoaded = false;
    // Steps taken, and the last of them shown: only the latest step shows.
    quint64 m_step = 0, m_stepShown = 0;
    ShowOptions m_options;
    bool m_laidOut = false;
    bool m_prepared = false;
    // The show that runs by itself, on the event loop's clock.
    std::unique_ptr<AutoShow> m_autoShow;
    // Plays started, and whether the mixer's ends told now are the latest play's (fenceSoundEnds).
    quint64 m_plays = 0;
    bool m_endsAreCurrent = false;
    ScreenAwake* m_awake = nullptr;
    PointerHider* m_pointer = nullptr;
    std::function<void()> m_whenSettled;
};
