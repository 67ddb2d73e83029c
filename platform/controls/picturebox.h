#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <future>

#include "platform/pictures/picturedecode.h"

class PictureDecoder;

// A box that shows a picture loaded from a file at its top-left corner, over a background colour, and a
// drawing surface on top of both. Child controls lie above the drawing. What is drawn stays through repaints
// only while persistent drawing is on; with it off, a repaint of a part of the box for any other reason than
// showing a new drawing (an expose, a refresh, a new background colour) puts the background and picture back
// there.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Loads a picture file by drive path through Qt's image readers (BMP, PNG, JPEG, GIF, and WebP and TIFF
    // where their plugins are installed), going by content rather than by extension. A picture wider or
    // taller than fitInto (in the box's own pixels; invalid: no bound) is scaled down into it, keeping its
    // proportions. False, and the old picture stays, when the path names no regular file or it cannot be
    // decoded or is too big to hold.
    bool loadPicture(const QString& drivePath, const QSize& fitInto = QSize());
    // The same, decoded on a thread of its own so the window goes on meanwhile: false at once when the path
    // names no regular file; otherwise done(shown) comes later from the event loop, unless another request
    // or cancelPicture() comes first.
    bool requestPicture(const QString& drivePath, const QSize& fitInto, std::function<void(bool shown)> done);
    void cancelPicture();
    // Reads a picture ahead for the requestPicture expected next with the same path and room.
    void readAhead(const QString& drivePath, const QSize& fitInto);
    // The picture as shown, one pixel per pixel of the box, in a 32-bit format (RGB32 or, with transparency,
    // ARGB32_Premultiplied).
    const QImage& picture() const { return m_picture; }

    // On: the box takes its picture's size whenever the picture changes.
    void setAutoSize(bool on);
    bool autoSize() const { return m_autoSize; }
    // Colour as 0x00BBGGRR; setting it clears what was drawn and repaints the box.
    void setBackColor(quint32 bgr);
    quint32 backColor() const { return m_backColor; }
    // Persistent drawing: on, what is drawn stays through repaints; off, it is lost on the next repaint.
    void setAutoRedraw(bool on);
    bool autoRedraw() const { return m_autoRedraw; }
    // Repaints the whole box now.
    void refresh() { repaint(); }
    // A stage holds other controls and is named for itself; other boxes are named by their picture.
    void setStage(bool on) { m_stage = on; }
    bool isStage() const { return m_stage; }

    // The drawing surface: Format_RGB32, one pixel per pixel of the box, holding exactly what the box shows
    // (background, picture at 0,0 and what was drawn since). Draw on it, then update() to show it. The whole
    // box counts as drawn on; drawingSurface() names the part that will change.
    QImage& surface() { return drawingSurface(rect()); }
    QImage& drawingSurface(const QRect& area);
    // Whether drawing waits for the next paint to be shown.
    bool drawingToShow() const { return !m_pending.isEmpty(); }
    // Makes the surface's memory ready before the first drawing needs it (its first touch is what costs), on
    // a thread, so the window answers meanwhile; nothing shown changes.
    void prepareSurface();
    // What the box shows now, for reading: a shared copy of the surface (hold it only briefly, or the next
    // drawing copies the surface) or, when nothing was drawn, the background and picture.
    QImage image() const;

signals:
    // A left click over the box, or Space or Enter while it has the focus.
    void click();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool showDecoded(PictureDecode::Decoded decoded);
    void paintContent(QPainter& painter, QPaintEvent* event);
    void paintFocusMark(QPainter& painter) const;
    void paintBase(QPainter& painter) const;
    void clearDrawing();
    void adoptPreparedSurface();

    PictureDecoder* m_decoder = nullptr;  // made with the first request
    QImage m_picture;
    // The scaled-down picture at the screen's own pixels, when the desktop is scaled; what is painted.
    QImage m_screenPicture;
    QImage m_surface;
    std::future<QImage> m_preparedSurface;  // made and touched on a thread, taken when first drawn on
    // The surface holds the background and picture plus m_drawn; stale after the background, the picture or
    // the size changes, and then built again when it is next asked for.
    bool m_surfaceValid = false;
    QRegion m_drawn;    // drawn on since the background and picture were last put there
    QRegion m_pending;  // drawn on and not painted yet: the next paint there shows the drawing
    quint32 m_backColor = 0xFFFFFF;
    bool m_autoSize = false;
    bool m_autoRedraw = false;
    bool m_leftPressed = false;  // a left press here that no release or double-click has ended yet
    bool m_stage = false;
};
