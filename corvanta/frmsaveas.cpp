/*
 * A modal dialog that saves a list box's entries to a text file in one of four line forms, chosen
 * with option buttons. The constructor builds the controls at fixed twip places and wires Save and
 * Cancel. showModal sets the geometry, checks the first option when none is checked, and runs
 * exec. Save asks for a file name through the save dialog, turns the checked option into a line
 * form, writes the lines and hides the window. Cancel, Esc and the close box instead mark the
 * window unloaded.
 */
#include "corvanta/frmsaveas.h"

#include <QCloseEvent>

#include "common/failure.h"
#include "common/listentry.h"
#include "platform/app/messagebox.h"
#include "platform/controls/fonts.h"
#include "platform/controls/frameaccessible.h"
#include "platform/controls/listbox.h"
#include "platform/controls/twips.h"
#include "platform/files/listio.h"

frmSaveAs::frmSaveAs(ListBox& list, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_list(list),
      m_main(mainWindow) {
    setWindowTitle(QStringLiteral("Options"));
    FrameAccessible::expose(this);
    setFont(namedFont({QStringLiteral("MS Sans Serif")}, 7.8));
    setModal(true);

    static const char* const captions[4] = {
        "Save file names only", "Save regular path - c:\\windows\\test.txt",
        "Save file name first - test.txt@c:\\windows", "Save as shown in list box"};
    // Each row holds left, top, width and height in twips for the option with the same index; the
    // fourth option sits at the top (480), above the other three.
    static const double places[4][4] = {
        {600, 1200, 4210, 610}, {600, 1920, 4090, 610}, {600, 2640, 4210, 610}, {600, 480, 4210, 610}};
    for (int i = 0; i < 4; ++i) {
        Option1[i] = new OptionButton(QString::fromUtf8(captions[i]), this);
        Twips::setPlace(Option1[i], places[i][0], places[i][1], places[i][2], places[i][3]);
    }
    btnSave = new Button(QStringLiteral("Save.."), this);
    Twips::setPlace(btnSave, 1080, 3480, 850, 370);
    // Enter presses the button that has the focus, and Save from anywhere else.
    btnSave->setDefault(true);
    btnSave->setAutoDefault(true);
    btnCancel = new Button(QStringLiteral("Cancel"), this);
    Twips::setPlace(btnCancel, 2760, 3480, 850, 370);
    btnCancel->setAutoDefault(true);

    QWidget* order[] = {Option1[0], Option1[1], Option1[2], btnSave, Option1[3], btnCancel};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    CMDialog1.setDefaultExt(QStringLiteral("txt"));
    CMDialog1.setFilter(QStringLiteral("Text (*.txt)|*.txt|All Files (*.*)|*.*"));

    connect(btnSave, &QPushButton::clicked, this, &frmSaveAs::btnSave_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmSaveAs::unload);
}

void frmSaveAs::showModal() {
    // The client area (not the frame) stands at the same place and size at every opening; a window's
    // geometry is its client area.
    setGeometry(Twips::toPixels(1716), Twips::toPixels(1620), Twips::toPixels(4860), Twips::toPixels(4200));
    // The first option is checked only when no option is, so a window reopened after a hide keeps
    // the earlier choice.
    if (!Option1[0]->isChecked() && !Option1[1]->isChecked() && !Option1[2]->isChecked() &&
        !Option1[3]->isChecked()) {
        Option1[0]->setFocus();
        Option1[0]->setChecked(true);
    }
    exec();
}

void frmSaveAs::btnSave_Click() {
    try {
        CMDialog1.setFlags(SaveDialog::OverwritePrompt);
        CMDialog1.showSave(this);
        const QString name = CMDialog1.fileName();
        // An empty name writes nothing and leaves the window open.
        if (name.isEmpty()) return;
        // NameFirst is the fallback, so Option1[2] needs no test of its own; the fourth option is
        // tested first and wins if more than one reports a value.
        ListEntry::LineForm form = ListEntry::LineForm::NameFirst;
        if (Option1[3]->value()) {
            form = ListEntry::LineForm::AsShown;
        } else if (Option1[0]->value()) {
            form = ListEntry::LineForm::NamesOnly;
        } else if (Option1[1]->value()) {
            form = ListEntry::LineForm::RegularPath;
        }
        ListIO::write(name, ListEntry::formLines(m_list.items(), form));
        hideAndShowMain();
    } catch (const Failure& failure) {
        // A Failure numbered InvalidArgument is reported as a list without its '@' separator, and
        // any other failure shows its own description; either way the window then hides, as it
        // does after a save.
        MessageBox::show(this, failure.number() == Failure::InvalidArgument
                                   ? QStringLiteral("Not a valid search list - No '@' character")
                                   : failure.description());
        hideAndShowMain();
    }
}

void frmSaveAs::hideAndShowMain() {
    hide();
    // This ends the exec in showModal with Accepted; m_unloaded is left as it was, so the choice
    // survives.
    done(QDialog::Accepted);
    m_main->raise();
    m_main->activateWindow();
}

void frmSaveAs::unload() {
    // Marks the window to start fresh at its next opening, then ends the exec with Rejected.
    m_unloaded = true;
    done(QDialog::Rejected);
}

// Esc, like Cancel, unloads.
void frmSaveAs::reject() { unload(); }

void frmSaveAs::closeEvent(QCloseEvent* event) {
    m_unloaded = true;
    QDialog::closeEvent(event);
}
