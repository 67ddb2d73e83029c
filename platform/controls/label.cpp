/*
 * A QLabel that shows plain text, resizes to fit after construction, after setCaption and after
 * any font change, and raises changed on each setCaption.
 */
#include "platform/controls/label.h"

#include <QEvent>

Label::Label(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    // Plain text, so a caption containing markup shows as typed.
    setTextFormat(Qt::PlainText);
    adjustSize();
}

void Label::setCaption(const QString& caption) {
    setText(caption);
    adjustSize();
    emit changed();
}

void Label::setFontSize(double points) {
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A font change also comes from setFontSize, so that call resizes the label too.
    if (event->type() == QEvent::FontChange) adjustSize();
}
