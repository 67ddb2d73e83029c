#include "platform/app/messagebox.h"

#include <QMessageBox>

#include "platform/app/app.h"

namespace MessageBox {

int show(QWidget* parent, const QString& text, int buttons) {
    QMessageBox box(parent);
    // A title and a close box: window managers otherwise add minimize and maximize boxes that crowd the
    // title.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    box.setWindowTitle(App::title());
    box.setText(text);
    switch (buttons) {
        case OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            break;
        case YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return AnswerOk;
        case QMessageBox::Yes:
            return AnswerYes;
        case QMessageBox::No:
            return AnswerNo;
        default:
            // Esc or the close box: the safe answer of each kind of box.
            return buttons == YesNo ? AnswerNo : buttons == OkCancel ? AnswerCancel : AnswerOk;
    }
}

}  // namespace MessageBox
