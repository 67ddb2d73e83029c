/*
 * Builds the list maker's window and drives the search that fills List 1. The constructor sets the
 * font and client size, creates the controls, wires their events, then points the drive, folder
 * and file boxes at the current directory. A search sets Searching, clears List 1 and hands the
 * walk host to AddFolderFiles and WalkFolders. While the flag is set, File1's path changes add
 * that folder's files, and Dir1's changes no longer steer File1. A one-second timer rewrites the
 * count captions, and each caption change re-centres its label over its list.
 */
#include "corvanta/frmcorvanta.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>

#include "platform/app/app.h"
#include "platform/app/fixedwindow.h"
#include "platform/controls/fonts.h"
#include "platform/controls/frameaccessible.h"
#include "platform/controls/twips.h"
#include "platform/files/drivemap.h"

namespace {

// For list 1 with 42 items this gives "List 1 -  42 Items", with two blanks before the number.
QString countCaption(int list, int count) {
    // The number stands behind a blank, the place a minus sign would take.
    return QStringLiteral("List %1 - %2 Items").arg(list).arg(u' ' + QString::number(count));
}

}  // namespace

frmCorvanta::frmCorvanta(QWidget* parent) : QWidget(parent, FixedWindow::flags()) {
    App::setTitle(QStringLiteral("PERNOVIK"));
    FrameAccessible::expose(this);
    setFont(namedFont({QStringLiteral("MS Sans Serif")}, 7.8));
    Twips::setClientSize(this, 10620, 9108);
    createControls();
    connectEvents();

    // Start-up.
    setWindowTitle(QStringLiteral("Corvanta - %1.%2.%3").arg(kMajor).arg(kMinor).arg(kRevision));
    Searching = 0;
    File1->setPattern(QStringLiteral("*.txt"));
    // The current directory, as local bytes, is mapped to a drive path, or "c:\" when it has none.
    // For "d:\music\x" the drive becomes "d:", and if the folder box refuses the path it opens the
    // root "d:\".
    const QString here =
        DriveMap::fromLinux(QFile::encodeName(QDir::currentPath())).value_or(QStringLiteral("c:\\"));
    Drive1->setDrive(here.left(2));
    if (!Dir1->setPath(here)) Dir1->setPath(here.left(3));
    // File1 follows whichever path Dir1 actually accepted.
    File1->setPath(Dir1->path());
}

frmCorvanta::~frmCorvanta() = default;

void frmCorvanta::createControls() {
    List1 = new ListBox(this);
    Dir1 = new DirBox(this);
    File1 = new FileBox(this);
    // Created after the three boxes it holds references to. The lambda lets the walk see the
    // search flag drop when Stop is clicked.
    m_walk = std::make_unique<BoxWalkHost>(*Dir1, *File1, *List1, [this] { return Searching != 0; });
    Text1 = new TextBox(this);
    Text1->setText(QStringLiteral("*.txt"));
    Drive1 = new DriveBox(this);
    lbl1 = new Label(QStringLiteral("Double Click on file to load into list"), this);
    btnSearch = new Button(QStringLiteral("Search"), this);
    List2 = new ListBox(this);
    // A screen reader names a list by these; the count labels beside them change as the lists fill.
    List1->setAccessibleName(QStringLiteral("List 1"));
    List2->setAccessibleName(QStringLiteral("List 2"));
    // The browser's boxes have no visible label of their own.
    Text1->setAccessibleName(QStringLiteral("Pattern"));
    Text1->setToolTip(
        QStringLiteral("Files to collect, such as *.jpg; several patterns separated by \";\" "
                       "(*.jpg;*.png). Enter shows them in the file box."));
    Drive1->setAccessibleName(QStringLiteral("Drive"));
    Dir1->setAccessibleName(QStringLiteral("Folders"));
    File1->setAccessibleName(QStringLiteral("Files"));
    const QString fileKeys = QStringLiteral(
        "Double-click or Enter on a .txt file loads it into List 1; right-click or Insert adds the selected "
        "files "
        "to List 1; the Menu key or Shift+F10 offers both.");
    File1->setToolTip(fileKeys);
    lbl1->setToolTip(fileKeys);
    const QFont countFont = namedFont({QStringLiteral("MS Sans Serif")}, 9.6);
    lblList1 = new Label(QStringLiteral("List 1 0 Items"), this);
    lblList1->setFont(countFont);
    lblList2 = new Label(QStringLiteral("List 2 0 Items"), this);
    lblList2->setFont(countFont);
    btnClear1 = new Button(QStringLiteral("Clear 1"), this);
    btnClear2 = new Button(QStringLiteral("Clear 2"), this);
    btnMove = new Button(QStringLiteral("Move >>>"), this);
    btnMoveAll = new Button(QStringLiteral("Move All>>>"), this);
    btnRemove = new Button(QStringLiteral("<<< Remove"), this);
    btnRemoveall = new Button(QStringLiteral("<<< Remove All"), this);
    btnSave = new Button(QStringLiteral("Save List 2 as.."), this);
    chkSounds = new CheckBox(QStringLiteral("Play sounds"), this);
    chkSounds->setFont(namedFont({QStringLiteral("Arial")}, 9.6));
    chkSounds->adjustSize();
    Drive1->adjustSize();
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);

    // Design places of what the layout leaves alone until the first count.
    Twips::setLeft(lblList1, 960);
    Twips::setLeft(btnClear1, 1200);
    Twips::setLeft(lblList2, 5040);
    Twips::setLeft(btnClear2, 5280);

    // Chains each control to the next, so Tab visits them in this array's order.
    QWidget* order[] = {List1,      File1,   btnSave,   btnSearch,    List2,     Drive1,    Dir1,     Text1,
                        btnMoveAll, btnMove, btnRemove, btnRemoveall, btnClear1, btnClear2, chkSounds};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void frmCorvanta::connectEvents() {
    connect(Text1, &TextBox::keyPress, this, [this](int charCode) {
        // Character code 13 is Enter: the typed pattern reaches the file box only then, or when a
        // search starts.
        if (charCode == 13) File1->setPattern(Text1->text());
    });
    // A drive that cannot be opened leaves the boxes where they were.
    connect(Drive1, &DriveBox::changed, this, [this] { Dir1->setPath(Drive1->drive()); });
    connect(Dir1, &DirBox::changed, this, [this] {
        // During a search the walk moves the boxes itself, so the folder box must not reset the
        // file box's path.
        if (Searching == 0) File1->setPath(Dir1->path());
    });
    connect(File1, &FileBox::pathChanged, this, &frmCorvanta::File1_PathChange);
    connect(Timer1, &QTimer::timeout, this, &frmCorvanta::Timer1_Timer);
    connect(btnSearch, &QPushButton::clicked, this, &frmCorvanta::btnSearch_Click);
    connect(lblList1, &Label::changed, this, [this] { centreCount(lblList1, List1, btnClear1); });
    connect(lblList2, &Label::changed, this, [this] { centreCount(lblList2, List2, btnClear2); });
    connectListEvents();
    // Started last, so the first tick already finds every handler connected.
    Timer1->start();
}

void frmCorvanta::start() { FixedWindow::showMaximized(this); }

void frmCorvanta::Timer1_Timer() {
    lblList1->setCaption(countCaption(1, List1->count()));
    lblList2->setCaption(countCaption(2, List2->count()));
}

void frmCorvanta::btnSearch_Click() {
    if (Searching == 0) {
        // The flag is raised before the pattern is set and the walk begins, so File1_PathChange
        // adds the files of every folder the walk reaches. List 1 is cleared so the results start
        // afresh.
        Searching = 1;
        btnSearch->setCaption(QStringLiteral("Stop"));
        List1->clear();
        File1->setPattern(Text1->text());
        AddFolderFiles(*m_walk);
        WalkFolders(*m_walk);
    }
    // Also the stop: a click while the walk yields lands here, and the walk sees the flag drop.
    Searching = 0;
    btnSearch->setCaption(QStringLiteral("Search"));
}

void frmCorvanta::File1_PathChange() {
    // Browsing by hand outside a search adds nothing.
    if (Searching == 1) AddFolderFiles(*m_walk);
}

bool frmCorvanta::event(QEvent* e) {
    // Only the first activation puts focus in the pattern box; later ones leave the focus where
    // the user left it.
    if (e->type() == QEvent::WindowActivate && !m_activatedOnce) {
        m_activatedOnce = true;
        Text1->setFocus();
    }
    return QWidget::event(e);
}

void frmCorvanta::resizeEvent(QResizeEvent* e) {
    // The base handler runs first, then looks() re-lays out the controls for the new size.
    QWidget::resizeEvent(e);
    looks();
}

void frmCorvanta::closeEvent(QCloseEvent* e) {
    // Closing the window ends the whole application through App::end.
    e->accept();
    App::end();
}
