#include <QMenu>
#include <QPointer>

#include "common/drivepath.h"
#include "common/failure.h"
#include "common/listentry.h"
#include "corvanta/frmcorvanta.h"
#include "corvanta/modsound.h"
#include "platform/app/messagebox.h"
#include "platform/controls/keycodes.h"
#include "platform/files/listio.h"
#include "platform/sound/sound.h"
#include "platform/sound/soundformat.h"

void frmCorvanta::connectListEvents() {
    connect(btnMove, &QPushButton::clicked, this, [this] { moveSelected(List1, List2); });
    connect(btnMoveAll, &QPushButton::clicked, this, [this] { moveAll(List1, List2); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { moveSelected(List2, List1); });
    connect(btnRemoveall, &QPushButton::clicked, this, [this] { moveAll(List2, List1); });
    connect(btnClear1, &QPushButton::clicked, List1, &ListBox::clear);
    connect(btnClear2, &QPushButton::clicked, List2, &ListBox::clear);
    for (ListBox* list : {List1, List2}) {
        connect(list, &ListBox::keyDown, this, [list](int keyCode) {
            if (keyCode == KeyCodes::Delete) list->takeSelected();
        });
        connect(list, &ListBox::click, this, [this, list] { preview(list); });
    }
    connect(File1, &FileBox::mouseDown, this, [this](int button) {
        if (button == 2) File1_RightClick();
    });
    connect(File1, &FileBox::doubleClick, this, &frmCorvanta::File1_DblClick);
    // The keyboard reaches what the mouse does: Insert adds as a right click, Enter loads as a double-click,
    // and the menu key offers both.
    connect(File1, &FileBox::keyDown, this, [this](int keyCode) {
        if (keyCode == KeyCodes::Insert) File1_RightClick();
        if (keyCode == KeyCodes::Return) File1_DblClick();
    });
    connect(File1, &FileBox::menuKey, this, &frmCorvanta::File1_Menu);
    connect(btnSave, &QPushButton::clicked, this, &frmCorvanta::btnSave_Click);
}

// Selected items change lists in one batch; the target places each by its text.
void frmCorvanta::moveSelected(ListBox* from, ListBox* to) { to->addAll(from->takeSelected()); }

void frmCorvanta::moveAll(ListBox* from, ListBox* to) { to->addAll(from->takeAll()); }

void frmCorvanta::File1_RightClick() {
    for (int i = File1->count() - 1; i >= 0; --i) {
        if (File1->isSelected(i)) List1->addItem(ListEntry::make(File1->item(i), File1->path()));
    }
}

void frmCorvanta::File1_Menu(const QPoint& globalPos) {
    auto* menu = new QMenu(File1);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Files"));
    menu->addAction(QStringLiteral("&Add selected files to List 1\tInsert"), this,
                    &frmCorvanta::File1_RightClick);
    menu->addAction(QStringLiteral("&Load list file into List 1\tEnter"), this, &frmCorvanta::File1_DblClick);
    menu->popup(globalPos);
}

void frmCorvanta::File1_DblClick() {
    const QString name = File1->fileName();
    if (name.right(4).toLower() != u".txt") return;
    if (MessageBox::show(this, QStringLiteral("Load ") + name + QStringLiteral(" into list?"),
                         MessageBox::YesNo) != MessageBox::AnswerYes) {
        return;
    }
    const QString folder = File1->path();
    const QString path = DrivePath::join(folder, name);
    // Read before clearing: a file that cannot be read must not cost the user the list they had. The lines go
    // straight into the packed store, so a large file costs little more than its own size.
    SortedStrings loaded;
    try {
        ListIO::forEachLine(path, [&](QByteArrayView line) { loaded.insertUtf8(line); });
    } catch (const Failure& failure) {
        MessageBox::show(this, failure.description());
        return;
    }
    List1->clear();
    List1->addAll(std::move(loaded));
}

void frmCorvanta::preview(ListBox* list) {
    if (chkSounds->value() == 0) return;
    // Failing steps are skipped: an entry without "@" keeps an empty name and plays as the entry and "\".
    const QString entry = list->item(list->focusedIndex());
    QString fullPath;
    try {
        fullPath = ListEntry::fullPath(entry);
    } catch (const Failure&) {
        fullPath = ListEntry::folderPiece(entry) + u'\\';
    }
    // Any sound format the programs play counts as the wave files did: a song is never played synchronously,
    // which would hold the window for its whole length.
    if (SoundFormat::hasSoundEnding(fullPath)) modSound::SoundFlags = 3;
    Sound::play(fullPath, modSound::SoundFlags);
}

void frmCorvanta::btnSave_Click() {
    // The focus goes back where it was before the Options window: a Space meant for the button pressed
    // must not land in the pattern box.
    const QPointer<QWidget> before = focusWidget();
    if (!m_saveAs) m_saveAs = std::make_unique<frmSaveAs>(*List2, this);
    m_saveAs->showModal();
    if (m_saveAs->isUnloaded()) m_saveAs.reset();
    if (before) {
        before->setFocus();
    } else {
        Text1->setFocus();
    }
}
