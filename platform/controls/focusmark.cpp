#include "platform/controls/focusmark.h"

#include <QPainter>

namespace FocusMark {

void paint(QPainter& painter, const QRect& area) {
    painter.save();
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    const QColor rings[] = {Qt::black, Qt::white, Qt::black};
    for (int i = 0; i < 3; ++i) {
        painter.setPen(QPen(rings[i], 1));
        painter.drawRect(area.adjusted(i, i, -1 - i, -1 - i));
    }
    painter.restore();
}

}  // namespace FocusMark
