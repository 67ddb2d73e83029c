#include "quorvel/frmsearch.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <cmath>

#include "common/failure.h"
#include "common/listentry.h"
#include "platform/app/app.h"
#include "platform/app/messagebox.h"
#include "platform/app/whenframed.h"
#include "platform/controls/frameaccessible.h"
#include "platform/controls/twips.h"
#include "platform/files/listio.h"
#include "platform/pictures/pictureformat.h"
#include "platform/sound/soundformat.h"

const QString frmSearch::kPicturesFile = QStringLiteral("c:\\pictures.txt");
const QString frmSearch::kSoundsFile = QStringLiteral("c:\\sounds.txt");

namespace {
const QString kRoot = QStringLiteral("c:\\");
}  // namespace

frmSearch::frmSearch(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Quorvel picture file search"));
    FrameAccessible::expose(this);
    setModal(true);
    Twips::setClientSize(this, 8256, 6900);

    Dir1 = new DirBox(this);
    File1 = new FileBox(this);
    File1->hide();
    List1 = new ListBox(this);
    cmdStop = new Button(QStringLiteral("Stop"), this);
    cmdStop->setAutoDefault(false);
    Twips::setPlace(cmdStop, 3480, 6360, 972, 372);
    for (QAbstractItemView* box :
         {static_cast<QAbstractItemView*>(Dir1), static_cast<QAbstractItemView*>(File1),
          static_cast<QAbstractItemView*>(List1)}) {
        box->setFrameShape(QFrame::Box);  // the flat look
    }
    Dir1->setAccessibleName(QStringLiteral("Folders"));
    File1->setAccessibleName(QStringLiteral("Files"));
    List1->setAccessibleName(QStringLiteral("List 1"));
    setTabOrder(Dir1, File1);
    setTabOrder(File1, List1);
    setTabOrder(List1, cmdStop);

    // No stop flag of the window's own: a walk runs until Stop unloads the window.
    m_walk = std::make_unique<BoxWalkHost>(*Dir1, *File1, *List1, [this] { return !m_stopped; });
    connect(File1, &FileBox::pathChanged, this, &frmSearch::collectFolderFiles);
    connect(cmdStop, &QPushButton::clicked, this, [this] {
        m_stopped = true;
        unload();
    });
    Dir1->setFocus();
}

frmSearch::~frmSearch() = default;

// Once, on load, from the outer size: a and b are it as whole numbers, wide enough for any screen.
void frmSearch::looks() {
    const double W = Twips::width(this), H = Twips::height(this);
    const double a = double(std::llround(W)), b = double(std::llround(H));
    Twips::setPlace(List1, 0.01 * a, 0.01 * b, 0.5 * a, 0.8 * b);
    Twips::setPlace(Dir1, 0.55 * W, Twips::top(List1), 0.4 * W, Twips::height(List1));
    Twips::setPlace(File1, 0.6 * W, 0.4 * H, 0.3 * W, 0.5 * b);
}

void frmSearch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_started) return;
    m_started = true;
    // The outer size is known only once the window manager has framed the window, after it is shown; the
    // lists are laid out then, and only then, so they never move under the user.
    WhenFramed::call(this, [this] { looks(); });
    // After the window is up, from the event loop of its modal showing.
    QTimer::singleShot(0, this, &frmSearch::searchSequence);
}

void frmSearch::searchSequence() {
    const QString question =
        QStringLiteral("This appears to be your first time using Quorvel. ") +
        QStringLiteral("Quorvel needs a list of sound and picture files,") +
        QStringLiteral(" and will now search for these and store the names and locations.");
    if (MessageBox::show(this, question, MessageBox::OkCancel) == MessageBox::AnswerCancel) {
        App::end();
        m_stopped = true;  // only reached when a test stands in for the ending
        unload();
        return;
    }
    try {
        // Every picture and sound format the programs show and play, not only the ".bmp" and ".wav" of old.
        // The picture search's walk meets the sounds too and puts them aside for the sound search.
        const QString pictures = PictureFormat::searchPatterns().join(u';');
        const QString sounds = SoundFormat::searchPatterns().join(u';');
        m_pictures.emplace(pictures);
        m_sounds.emplace(sounds);
        File1->setPattern(pictures + u';' + sounds);
        if (!buildList()) return;
        savefile(kPicturesFile);
        setWindowTitle(QStringLiteral("Quorvel sound file search"));
        File1->setPattern(sounds);
        if (!showSounds()) return;
        savefile(kSoundsFile);
    } catch (const Failure& failure) {
        // Asking again would fail again: the user is told why, and the program ends.
        MessageBox::show(this, failure.description());
        App::end();
        m_stopped = true;
        unload();
        return;
    }
    MessageBox::show(this, QStringLiteral("Search complete"));
    unload();
}

bool frmSearch::buildList() {
    List1->clear();
    if (!Dir1->setPath(kRoot)) {
        // Searching "/" instead would walk the whole system; the user is told where c: should be.
        MessageBox::show(this,
                         QStringLiteral("Drive c:\\ cannot be searched: its folder (HOME, or DRIVE_C when "
                                        "set) is missing or cannot be opened. No lists made."));
        App::end();
        m_stopped = true;
        unload();
        return false;
    }
    // The file box reports only a move to another folder; when it already shows the root, its files are
    // collected here.
    if (File1->path() == Dir1->path()) {
        collectFolderFiles();
    } else {
        File1->setPath(Dir1->path());
    }
    WalkFolders(*m_walk);
    return !m_stopped;
}

void frmSearch::collectFolderFiles() {
    if (!m_walk->isSearching()) return;
    const int n = m_walk->fileCount();
    if (n == 0) return;
    const QString folder = m_walk->filePath();
    for (int i = 0; i < n; ++i) {
        const QStringView name = m_walk->fileItem(i);
        const QString entry = ListEntry::make(name, folder);
        if (m_sounds && m_sounds->matches(name)) m_soundEntries.append(entry);
        if (!m_pictures || m_pictures->matches(name)) m_walk->addEntry(entry);
    }
}

bool frmSearch::showSounds() {
    List1->clear();
    for (const QString& entry : std::as_const(m_soundEntries)) m_walk->addEntry(entry);
    m_soundEntries.clear();
    // The window shows the sound list, and Stop and the close box are heard, before it is saved: one whole
    // pass through the events, which a walk's yield may skip when the last was only just made.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !m_stopped;
}

void frmSearch::savefile(const QString& savename) {
    ListIO::write(savename, ListEntry::formLines(List1->items(), ListEntry::LineForm::AsShown));
}

void frmSearch::unload() {
    m_unloading = true;
    done(QDialog::Rejected);
}

void frmSearch::closeEvent(QCloseEvent* event) {
    if (m_unloading) {
        QDialog::closeEvent(event);
        return;
    }
    // Closed by the user, the search included: the program ends, keeping any list already written.
    event->accept();
    m_stopped = true;
    MessageBox::show(this, QStringLiteral("Search incomplete, no lists made"));
    App::end();
    unload();
}

// The window has no cancel button: Esc does nothing, rather than end the program as the close box does.
void frmSearch::reject() {
    if (m_unloading) QDialog::reject();
}
