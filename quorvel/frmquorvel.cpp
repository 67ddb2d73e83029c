#include "quorvel/frmquorvel.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QTimer>

#include "platform/app/app.h"
#include "platform/app/fixedwindow.h"
#include "platform/controls/fonts.h"
#include "platform/controls/frameaccessible.h"
#include "platform/controls/twips.h"
#include "platform/sound/sound.h"

namespace {

quint32 toBgr(const QColor& c) {
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

// Runs a function from the event loop after the watched widget's next paint.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* watched, std::function<void()> then)
        : QObject(watched), m_then(std::move(then)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_then) {
            QTimer::singleShot(0, parent(), std::exchange(m_then, nullptr));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

}  // namespace

frmQuorvel::frmQuorvel(QWidget* parent)
    : QWidget(parent, FixedWindow::flags()), m_chance(Chance::fromEntropy()) {
    FrameAccessible::expose(this);
    App::setTitle(QStringLiteral("QUORVEL"));
    setFont(namedFont({QStringLiteral("MS Sans Serif")}, 7.8));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);  // the system's window colour
    Twips::setClientSize(this, 10248, 8496);
    createControls();
    setWindowTitle(caption());
}

frmQuorvel::~frmQuorvel() = default;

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
    btnPlay->setToolTip(QStringLiteral("The next picture and sound (Right arrow, Page Down)"));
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

    // Keys for what the buttons do, whatever has the focus; Esc and Ctrl+Q close as the close box does.
    const struct {
        QKeySequence key;
        void (frmQuorvel::*action)();
    } keys[] = {
        {Qt::Key_Right, &frmQuorvel::btnPlay_Click},    {Qt::Key_PageDown, &frmQuorvel::btnPlay_Click},
        {Qt::Key_Left, &frmQuorvel::btnLast_Click},     {Qt::Key_PageUp, &frmQuorvel::btnLast_Click},
        {Qt::Key_L, &frmQuorvel::btnLoop_Click},        {Qt::Key_Escape, &frmQuorvel::closeByKey},
        {Qt::CTRL | Qt::Key_Q, &frmQuorvel::closeByKey}};
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.key, this, this, k.action, Qt::WindowShortcut);
        shortcut->setAutoRepeat(k.action != &frmQuorvel::closeByKey);
    }
}

void frmQuorvel::closeByKey() { close(); }

void frmQuorvel::start() {
    PicturePos = 0;
    SoundPos = 0;
    m_readAhead = std::async(std::launch::async, &frmQuorvel::readLists);
    // The lists load once the window has its size and the stage has been painted: the layout reads the size
    // once, and a long load or the search window then comes over a finished window. The layout is made as
    // soon as the size is known, so the first paint already shows the stage and its buttons.
    FixedWindow::showMaximized(this, [this] {
        looks();
        auto load = [this] {
            if (m_loadStarted) return;
            m_loadStarted = true;
            // What the first step needs first (the sound libraries, the stage's drawing memory) is readied
            // while the user looks at the stage.
            Sound::prepare();
            pictDest->prepareSurface();
            LoadLists();
        };
        new AfterFirstPaint(pictDest, load);
        pictDest->update();
        // A stage that is never painted (the window minimized at once) still gets its lists.
        QTimer::singleShot(1000, this, load);
    });
}

void frmQuorvel::closeEvent(QCloseEvent* event) {
    event->accept();
    // A step still reading its picture never shows, nor plays its sound over the farewell.
    ++m_step;
    pic->cancelPicture();
    Sound::play(QStringLiteral("C:\\goodbye.wav"), Sound::Async | Sound::NoDefault);
    // Ending at once would cut the farewell off before it is heard: the window goes now, the process once
    // the sound has played.
    hide();
    App::endWhenQuiet(kFarewellMs);
}
