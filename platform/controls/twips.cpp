#include "platform/controls/twips.h"

#include <QWidget>
#include <QWindow>
#include <cmath>

namespace Twips {

namespace {

// A window's outer rectangle from the platform's frame margins: the widget's own copy of them lags a frame
// that comes back after full screen, and a layout made from it would go unframed.
QRect outer(const QWidget* w) {
    if (!w->isWindow()) return w->geometry();
    if (const QWindow* handle = w->windowHandle()) return w->geometry().marginsAdded(handle->frameMargins());
    return w->frameGeometry();
}

}  // namespace

int toPixels(double twips) { return static_cast<int>(std::lround(twips / kPerPixel)); }
double fromPixels(int pixels) { return pixels * kPerPixel; }

double left(const QWidget* w) { return fromPixels(outer(w).x()); }
double top(const QWidget* w) { return fromPixels(outer(w).y()); }
double width(const QWidget* w) { return fromPixels(outer(w).width()); }
double height(const QWidget* w) { return fromPixels(outer(w).height()); }

void setLeft(QWidget* w, double twips) { w->move(toPixels(twips), w->y()); }
void setTop(QWidget* w, double twips) { w->move(w->x(), toPixels(twips)); }
// Negative sizes from a formula on a tiny window would be invalid; the control then just vanishes.
void setWidth(QWidget* w, double twips) { w->resize(std::max(0, toPixels(twips)), w->height()); }
void setHeight(QWidget* w, double twips) { w->resize(w->width(), std::max(0, toPixels(twips))); }

void setPlace(QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(toPixels(left), toPixels(top), std::max(0, toPixels(width)),
                   std::max(0, toPixels(height)));
}

void setClientSize(QWidget* window, double width, double height) {
    window->resize(toPixels(width), toPixels(height));
}

}  // namespace Twips
