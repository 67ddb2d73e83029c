/*
 * Lays out the main window's controls in twips, using the window's own width and height and one
 * unit, the height of lblList1. looks() sets the controls in an order where each placement reads
 * positions already set: the clear buttons and labels on top, the two lists side by side, a column
 * of text, drive, folder and file boxes to their right, then rows of buttons below the lists.
 * centreCount centres a label and its clear button together over a list.
 */
#include "corvanta/frmcorvanta.h"
#include "platform/controls/twips.h"

namespace {

// Left, top, width and height in twips, as the layout formulas name them.
double L(const QWidget* w) { return Twips::left(w); }
double T(const QWidget* w) { return Twips::top(w); }
double Wd(const QWidget* w) { return Twips::width(w); }
double Ht(const QWidget* w) { return Twips::height(w); }
using Twips::setHeight;
using Twips::setLeft;
using Twips::setPlace;
using Twips::setTop;
using Twips::setWidth;

}  // namespace

void frmCorvanta::looks() {
    const double W = Wd(this), H = Ht(this);
    // Every gap and button size is a multiple of u, so the layout follows the label's height: with
    // u = 240 twips, btnClear1 is 360 high and 960 wide.
    const double u = Ht(lblList1);

    setTop(btnClear1, 0);
    setHeight(btnClear1, 1.5 * u);
    setWidth(btnClear1, 4 * u);
    setTop(btnClear2, 0);
    setHeight(btnClear2, Ht(btnClear1));
    setWidth(btnClear2, Wd(btnClear1));
    setTop(lblList1, T(btnClear1));
    setTop(lblList2, T(lblList1));

    // List1 starts one u from the left edge, just under the clear buttons, and takes 35% of the
    // window's width and 78% of its height; List2 copies its top and size one u to its right.
    setPlace(List1, u, Ht(btnClear1), 0.35 * W, 0.78 * H);
    setPlace(List2, L(List1) + Wd(List1) + u, T(List1), Wd(List1), Ht(List1));

    setPlace(Text1, L(List2) + Wd(List2) + 0.5 * u, T(List1), 0.25 * W, u);
    setLeft(Drive1, L(Text1));
    setTop(Drive1, T(Text1) + Ht(Text1) + 0.5 * u);
    setWidth(Drive1, Wd(Text1));
    setPlace(Dir1, L(Text1), T(Drive1) + Ht(Drive1) + 0.5 * u, Wd(Text1), 0.25 * H);
    setLeft(File1, L(Text1));
    setTop(File1, T(Dir1) + Ht(Dir1) + 0.5 * u);
    setWidth(File1, Wd(Text1));
    // File1 reaches half a u below List1's bottom: with u = 240, List1 at top 360 with height
    // 3000, and File1 at top 2500, its height is 360 + 3000 - 2500 + 120 = 980.
    setHeight(File1, T(List1) + Ht(List1) - T(File1) + 0.5 * u);

    setTop(lbl1, T(File1) + Ht(File1) + 0.5 * u);
    setLeft(lbl1, L(File1) + (Wd(File1) - Wd(lbl1)) / 2);
    setLeft(btnSearch, L(File1) + (Wd(File1) - Wd(btnSearch)) / 2);
    setTop(btnSearch, T(lbl1) + Ht(lbl1) + 0.5 * u);
    setHeight(btnSearch, Ht(btnClear1));
    setWidth(btnSearch, Wd(btnClear1));

    setHeight(btnMove, Ht(btnClear1));
    setWidth(btnMove, 2 * Wd(btnSearch));
    // The pair btnMove and btnMoveAll is centred under List1, each twice btnSearch's width with
    // one u between them; the remove pair is centred the same way under List2.
    setLeft(btnMove, L(List1) + (Wd(List1) - (u + 2 * Wd(btnMove))) / 2);
    setTop(btnMove, T(List1) + Ht(List1) + u);
    setPlace(btnMoveAll, L(btnMove) + Wd(btnMove) + u, T(btnMove), Wd(btnMove), Ht(btnMove));
    setPlace(btnRemove, L(List2) + (Wd(List2) - (u + 2 * Wd(btnMove))) / 2, T(btnMove), Wd(btnMove),
             Ht(btnMove));
    setPlace(btnRemoveall, L(btnRemove) + Wd(btnRemove) + u, T(btnMove), Wd(btnMove), Ht(btnMove));

    setTop(btnSave, T(btnMove) + Ht(btnMove) + u);
    setLeft(btnSave, L(List2) + (Wd(List2) - Wd(btnMove)) / 2);
    setHeight(btnSave, Ht(btnMove));
    setWidth(btnSave, Wd(btnMove));
    setLeft(chkSounds, L(List1));
    setTop(chkSounds, T(btnMove) + Ht(btnMove) + u);
    setWidth(chkSounds, Wd(btnMove));
}

void frmCorvanta::centreCount(Label* label, ListBox* list, Button* clear) {
    const double v = Ht(lbl1);
    // The label and the clear button are centred as one block, with a gap of twice lbl1's height
    // between them; the label is placed first because the button's left is read from it.
    setLeft(label, L(list) + (Wd(list) - (Wd(label) + Wd(clear) + 2 * v)) / 2);
    setLeft(clear, L(label) + Wd(label) + 2 * v);
}
