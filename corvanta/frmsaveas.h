#pragma once

#include <QDialog>

#include "platform/app/savedialog.h"
#include "platform/controls/button.h"
#include "platform/controls/optionbutton.h"

class ListBox;

// The "Options" window: picks one of the four line forms and saves the main window's second list.
class frmSaveAs : public QDialog {
    Q_OBJECT
public:
    frmSaveAs(ListBox& list, QWidget* mainWindow);

    // Shows the window modally; returns once it is hidden (after a save) or unloaded (Cancel, close box).
    void showModal();
    // Unloaded windows start fresh at their next opening; hidden ones keep their choice.
    bool isUnloaded() const { return m_unloaded; }

    OptionButton* Option1[4];
    Button* btnSave;
    Button* btnCancel;
    SaveDialog CMDialog1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void btnSave_Click();
    void unload();
    void hideAndShowMain();

    ListBox& m_list;
    QWidget* m_main;
    bool m_unloaded = false;
};
