#pragma once

#include <QString>

class QWidget;

// What a screen reader should say of a change it cannot see: it speaks a change of the focused object's name
// or description, so the text becomes the widget's accessible description and the change is told on the
// accessibility bus.
namespace Announce {

void describe(QWidget* widget, const QString& text);

}  // namespace Announce
