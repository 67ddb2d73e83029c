#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

#include "common/wildcard.h"
#include "platform/app/boxwalkhost.h"
#include "platform/controls/button.h"
#include "platform/controls/dirbox.h"
#include "platform/controls/filebox.h"
#include "platform/controls/listbox.h"

// The first-run search: asks the user, then searches all of drive c: for pictures and then for sounds, and
// writes the player's two list files.
class frmSearch : public QDialog {
    Q_OBJECT
public:
    explicit frmSearch(QWidget* parent = nullptr);
    ~frmSearch() override;

    static const QString kPicturesFile;  // "c:\pictures.txt"
    static const QString kSoundsFile;    // "c:\sounds.txt"

    DirBox* Dir1;
    FileBox* File1;
    ListBox* List1;
    Button* cmdStop;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void looks();
    void searchSequence();
    // False when the search was stopped or the drive could not be searched; the lists are then not written.
    bool buildList();
    // Collects the file box's files while a search runs: pictures into List1, sounds aside for later.
    void collectFolderFiles();
    // The sound search's turn: List1 takes the sounds the walk put aside. False when stopped meanwhile.
    bool showSounds();
    void savefile(const QString& savename);
    void unload();

    std::unique_ptr<BoxWalkHost> m_walk;
    bool m_started = false;
    bool m_stopped = false;
    bool m_unloading = false;
    // One walk finds both lists: the sounds it meets while the pictures fill List1 wait here, in walk order,
    // so the drive is read once instead of twice.
    std::optional<Wildcard> m_pictures, m_sounds;
    QStringList m_soundEntries;
};
