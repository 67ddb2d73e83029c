#pragma once

#include <QRect>

class QPainter;

// The focus drawn as rings of black and white just inside a control's edge: it shows on any colour behind it
// and in any palette, where a control has no focused row or item of its own to show it by.
namespace FocusMark {

void paint(QPainter& painter, const QRect& area);

}  // namespace FocusMark
