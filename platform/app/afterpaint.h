#pragma once

#include <functional>

class QWidget;

namespace AfterPaint {

// Calls then from the event loop once the widget's next paint is done (and so on its way to the screen),
// for work that should not hold that paint back. Not at all when the widget goes first.
void call(QWidget* watched, std::function<void()> then);

}  // namespace AfterPaint
