#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "corvanta/frmsaveas.h"
#include "platform/app/boxwalkhost.h"
#include "platform/controls/button.h"
#include "platform/controls/dirbox.h"
#include "platform/controls/drivebox.h"
#include "platform/controls/filebox.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/textbox.h"
#include "version.h"

// The list maker's main window: a file browser on the right, two entry lists on the left, and the search
// that fills the first list from a folder tree.
// Its code is one file per job, so each can be read alone: frmcorvanta.cpp builds the window, routes its
// events and runs the search, frmcorvanta_looks.cpp holds the design's fixed properties (sizes, places,
// fonts), frmcorvanta_lists.cpp edits the two lists (adding, moving, previews, saving).
class frmCorvanta : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMajor = Version::kCorvantaMajor, kMinor = Version::kCorvantaMinor,
                         kRevision = Version::kCorvantaRevision;

    explicit frmCorvanta(QWidget* parent = nullptr);
    ~frmCorvanta() override;

    // Opens the window maximized, as the program starts it.
    void start();

    bool isSearching() const { return Searching != 0; }

    // Lays the controls out from the window's outer size.
    void looks();
    // Timer1's tick: the count captions.
    void Timer1_Timer();

    TextBox* Text1;
    DriveBox* Drive1;
    DirBox* Dir1;
    FileBox* File1;
    Label* lbl1;
    Button* btnSearch;
    ListBox* List1;
    ListBox* List2;
    Label* lblList1;
    Label* lblList2;
    Button* btnClear1;
    Button* btnClear2;
    Button* btnMove;
    Button* btnMoveAll;
    Button* btnRemove;
    Button* btnRemoveall;
    Button* btnSave;
    CheckBox* chkSounds;
    QTimer* Timer1;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void connectEvents();
    void btnSearch_Click();
    void File1_PathChange();
    void centreCount(Label* label, ListBox* list, Button* clear);

    // List editing and preview.
    void connectListEvents();
    void moveSelected(ListBox* from, ListBox* to);
    void moveAll(ListBox* from, ListBox* to);
    void File1_RightClick();
    void File1_DblClick();
    void File1_Menu(const QPoint& globalPos);
    void preview(ListBox* list);
    void btnSave_Click();

    int Searching = 0;
    std::unique_ptr<BoxWalkHost> m_walk;
    bool m_activatedOnce = false;
    std::unique_ptr<frmSaveAs> m_saveAs;
};
