#include "quorvel/frmquorvel.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QTimer>
#include <chrono>

#include "platform/app/afterpaint.h"
#include "platform/app/app.h"
#include "platform/app/fixedwindow.h"
#include "platform/app/pointerhider.h"
#include "platform/app/screenawake.h"
#include "platform/controls/fonts.h"
#include "platform/controls/frameaccessible.h"
#include "platform/controls/twips.h"
#include "platform/sound/sound.h"
#include "quorvel/autoshow.h"
#include "quorvel/timerclock.h"

namespace {

quint32 toBgr(const QColor& c) {
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

}  // namespace

frmQuorvel::frmQuorvel(QWidget* parent, ShowOptions options)
    : QWidget(parent, FixedWindow::flags()), m_chance(Chance::fromEntropy()), m_options(std::move(options)) {
    FrameAccessible::expose(this);
    App::setTitle(QStringLiteral("QUORVEL"));
    setFont(namedFont({QStringLiteral("MS Sans Serif")}, 7.8));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);  // the system's window colour
    Twips::setClientSize(this, 10248, 8496);
    createControls();
    setWindowTitle(caption());
    m_autoShow = std::make_unique<AutoShow>(
        new TimerClock(this), [this] { btnPlay_Click(); }, m_options.autoDelayMs);
    Sound::setEndedHandler(this, [this] { soundEnded(); });
    m_awake = new ScreenAwake(QStringLiteral("Quorvel"), QStringLiteral("A slide show is playing"), this);
    m_pointer = new PointerHider(this);
    showAutoState();
}

frmQuorvel::~frmQuorvel() {
    m_stopReading.request_stop();
    Sound::clearEndedHandler(this);
}

QString frmQuorvel::caption() const {
    return QStringLiteral("Quorvel - %1.%2.%3").arg(kMajor).arg(kMinor).arg(kRevision);
}

void frmQuorvel::createControls() {
    pictDest = new PictureBox(this);
    pictDest->setBackColor(0x0000FF00);  // pure green
    pictDest->setAutoRedraw(false);      // what is drawn on the stage goes at its next repaint
    pictDest->setFocusPolicy(Qt::StrongFocus);
    pictDest->setStage(true);
    pictDest->setAccessibleName(QStringLiteral("Stage"));

    // Named for a screen reader by its picture ("Picture is  c:\..."), "No picture" before the first step.
    pic = new PictureBox(pictDest);
    pic->setBackColor(toBgr(palette().color(QPalette::Base)));
    pic->setAutoSize(true);
    pic->setAutoRedraw(true);
    pic->setFocusPolicy(Qt::StrongFocus);
    Twips::setPlace(pic, 120, 120, 495, 495);

    const QFont buttonFont = namedFont({QStringLiteral("Arial")}, 9.6);
    lbl = new Label(QStringLiteral("no sound loaded"), pictDest);
    lbl->setFont(buttonFont);
    lbl->setAutoFillBackground(true);
    QPalette labelColours = lbl->palette();
    labelColours.setColor(QPalette::Window, QColor(0xFF, 0xC0, 0x80));  // &H0080C0FF&
    labelColours.setColor(QPalette::WindowText, Qt::black);
    lbl->setPalette(labelColours);
    Twips::setPlace(lbl, 2040, 2160, 1590, 240);
    lbl->hide();

    btnLast = new Button(QStringLiteral("Last Sound  <<<"), pictDest);
    btnLoop = new Button(QStringLiteral("Loop Sound"), pictDest);
    btnPlay = new Button(QStringLiteral("Play Next   >>>"), pictDest);
    for (Button* button : {btnLast, btnLoop, btnPlay}) {
        button->setFont(buttonFont);
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    btnLoop->setFlatLook(true);
    btnPlay->setFlatLook(true);
    btnLast->setToolTip(QStringLiteral("One step back (Left arrow, Page Up)"));
    btnLoop->setToolTip(QStringLiteral("Repeat the sound until pressed again (L)"));

    setTabOrder(pictDest, pic);
    setTabOrder(pic, btnPlay);
    setTabOrder(btnPlay, btnLoop);
    setTabOrder(btnLoop, btnLast);

    connect(btnPlay, &QPushButton::clicked, this, &frmQuorvel::btnPlay_Click);
    connect(btnLast, &QPushButton::clicked, this, &frmQuorvel::btnLast_Click);
    connect(btnLoop, &QPushButton::clicked, this, &frmQuorvel::btnLoop_Click);
    connect(pictDest, &PictureBox::click, this, &frmQuorvel::stage_Click);
    connect(pic, &PictureBox::click, this, &frmQuorvel::stage_Click);

    // Keys for what the buttons do and more, whatever has the focus; none is Space or Enter, which stay the
    // focused button's.
    for (const PlayerKeys::Key& key : PlayerKeys::all()) {
        for (const QKeySequence& sequence : key.sequences) {
            if (sequence.isEmpty()) continue;
            auto* shortcut = new QShortcut(
                sequence, this, [this, action = key.action] { act(action); }, Qt::WindowShortcut);
            shortcut->setAutoRepeat(key.repeats);
        }
    }
}

void frmQuorvel::act(PlayerKeys::Action action) {
    using Action = PlayerKeys::Action;
    switch (action) {
        case Action::Next:
            return btnPlay_Click();
        case Action::Last:
            return btnLast_Click();
        case Action::Loop:
            return btnLoop_Click();
        case Action::AutoSteps:
            return toggleAutoSteps();
        case Action::LongerWait:
            return changeAutoDelay(AutoShow::kDelayStepMs);
        case Action::ShorterWait:
            return changeAutoDelay(-AutoShow::kDelayStepMs);
        case Action::FullScreen:
            return toggleFullScreen();
        case Action::LeaveOrClose:
            // As in other viewers, Esc first leaves full screen.
            if (isFullScreen()) return toggleFullScreen();
            return closeByKey();
        case Action::Close:
            return closeByKey();
        case Action::Repeat:
            return stage_Click();
    }
}

void frmQuorvel::closeByKey() { close(); }

void frmQuorvel::start() {
    PicturePos = 0;
    SoundPos = 0;
    m_readAhead = std::async(std::launch::async, &frmQuorvel::readLists, m_options.source, m_chance,
                             m_stopReading.get_token());
    // The lists load once the window has its size and the stage has been painted: a long load or the search
    // window then comes over a finished window. The layout is made as soon as the size is known, so the first
    // paint already shows the stage and its buttons, and again whenever the size changes (full screen).
    const auto placed = [this] {
        m_laidOut = true;
        looks();
        AfterPaint::call(pictDest, [this] { loadListsWhenRead(); });
        pictDest->update();
        // A stage that is never painted (the window minimized at once) still gets its lists.
        QTimer::singleShot(1000, this, &frmQuorvel::loadListsWhenRead);
    };
    if (m_options.fullScreen) {
        FixedWindow::showFullScreen(this);
        placed();
    } else {
        FixedWindow::showMaximized(this, placed);
    }
}

void frmQuorvel::whenSettled(std::function<void()> then) {
    m_whenSettled = std::move(then);
    AfterPaint::call(pictDest, [this] { QTimer::singleShot(kSettleMs, this, &frmQuorvel::settle); });
}

void frmQuorvel::settle() {
    if (m_whenSettled) std::exchange(m_whenSettled, nullptr)();
}

// Once the lists are read: a folder's walk may take a while, and the window answers meanwhile (Esc closes).
void frmQuorvel::loadListsWhenRead() {
    // Once closed, nothing is loaded, shuffled or told: the ending may pass through the event loop.
    if (m_loadStarted || m_stopReading.stop_requested()) return;
    if (!m_prepared) {
        m_prepared = true;
        // What the first step needs first (the sound libraries, the stage's drawing memory) is readied while
        // the user looks at the stage.
        Sound::prepare();
        pictDest->prepareSurface();
    }
    constexpr int kReadPollMs = 20;
    if (m_readAhead.valid() && m_readAhead.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        QTimer::singleShot(kReadPollMs, this, &frmQuorvel::loadListsWhenRead);
        return;
    }
    m_loadStarted = true;
    LoadLists();
    followShowState();
    // A show asked to run by itself starts with its first step; otherwise the first picture is read while
    // the user looks at the empty stage.
    if (m_options.autoSteps && isVisible()) {
        m_autoShow->setRunning(true);
    } else {
        readNextPictureAhead();
    }
}

void frmQuorvel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_laidOut) looks();
}

void frmQuorvel::closeEvent(QCloseEvent* event) {
    event->accept();
    m_stopReading.request_stop();
    // A step still reading its picture never shows, nor plays its sound over the farewell; no step comes by
    // itself.
    ++m_step;
    pic->cancelPicture();
    m_autoShow->setRunning(false);
    m_options.autoSteps = false;
    m_awake->hold(false);
    m_pointer->setEnabled(false);
    Sound::play(QStringLiteral("C:\\goodbye.wav"), Sound::Async | Sound::NoDefault);
    // Ending at once would cut the farewell off before it is heard: the window goes now, the process once
    // the sound has played.
    hide();
    App::endWhenQuiet(kFarewellMs);
}
