/*
 * Reports a typed key by the code of its first character before the line edit handles it; Enter
 * reports 13 and goes no further.
 */
#include "platform/controls/textbox.h"

#include <QKeyEvent>

void TextBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit keyPress(13);
        return;
    }
    if (!event->text().isEmpty()) emit keyPress(event->text().at(0).unicode());
    QLineEdit::keyPressEvent(event);
}
