#pragma once

class QWidget;

// Places and sizes in twips, 15 to a logical pixel. For a window, width and height are its outer size.
namespace Twips {

constexpr double kPerPixel = 15.0;

int toPixels(double twips);
double fromPixels(int pixels);

double left(const QWidget* w);
double top(const QWidget* w);
double width(const QWidget* w);
double height(const QWidget* w);

void setLeft(QWidget* w, double twips);
void setTop(QWidget* w, double twips);
void setWidth(QWidget* w, double twips);
void setHeight(QWidget* w, double twips);
void setPlace(QWidget* w, double left, double top, double width, double height);

// A window's client area of the given size, in twips.
void setClientSize(QWidget* window, double width, double height);

}  // namespace Twips
