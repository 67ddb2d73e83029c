#include <cmath>

#include "platform/controls/twips.h"
#include "quorvel/frmquorvel.h"

// The stage fills the window; the three buttons, each a fifth of the window wide with a tenth of a button
// between them, stand in a row near the bottom, in a font size chosen from the window's width. Whole numbers
// are wide: a screen wider than 32,767 twips (about 2,184 pixels) is common now.
void frmQuorvel::looks() {
    const double W = Twips::width(this), H = Twips::height(this);
    const qint64 a = std::llround(W), b = std::llround(H);
    lbl->setFontSize(fontSizeFor(a));
    const qint64 c = std::llround(Twips::height(lbl));
    Twips::setPlace(pictDest, 0, 0, W, H);

    btnLast->setFont(lbl->font());
    Twips::setWidth(btnLast, 0.2 * double(a));
    Twips::setHeight(btnLast, 2.0 * double(c));
    Twips::setLeft(btnLast, 0.2 * W);
    Twips::setTop(btnLast, double(b) - 2 * Twips::height(btnLast));

    Button* previous = btnLast;
    for (Button* button : {btnLoop, btnPlay}) {
        button->setFont(previous->font());
        Twips::setPlace(button, Twips::left(previous) + 1.1 * Twips::width(previous), Twips::top(btnLast),
                        Twips::width(btnLast), Twips::height(btnLast));
        previous = button;
    }
}
