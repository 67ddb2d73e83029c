/*
 * PictureBox paints its background colour, then the loaded picture, then the drawing surface, all
 * from the top-left corner. The surface is made on demand at the widget's size. Without
 * autoRedraw, drawing on the surface appears in one paint and is cleared straight after.
 */
#include "platform/picturebox.h"

#include "platform/drivemap.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The colour is 0x00BBGGRR, so red is the low byte. Example: 0x000000FF gives red 255, green 0,
// blue 0.
QColor fromBgr(quint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

bool PictureBox::loadPicture(const QString& drivePath) {
    const auto path = DriveMap::toLinux(drivePath);
    if (!path) return false;
    // Only regular files: a reader waiting on a FIFO would freeze the window.
    const QString name = QFile::decodeName(*path);
    if (!QFileInfo(name).isFile()) return false;
    QImageReader reader(name);
    // The format comes from the file's bytes, not from its extension.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) return false;
    m_picture = std::move(image);
    if (m_autoSize) resize(m_picture.size());
    update();
    return true;
}

void PictureBox::setAutoSize(bool on) {
    m_autoSize = on;
    if (on && !m_picture.isNull()) resize(m_picture.size());
}

void PictureBox::setBackColor(quint32 bgr) {
    // Any top byte is masked off, so only the three colour bytes are kept.
    m_backColor = bgr & 0xFFFFFF;
    // A new background clears what was drawn unless drawing is kept.
    if (!m_autoRedraw) m_surfaceShown = false;
    repaint();
}

QImage& PictureBox::surface() {
    // A surface of the wrong size is replaced by a transparent one, losing whatever was drawn on
    // it.
    if (m_surface.size() != size()) {
        m_surface = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_surface.fill(Qt::transparent);
    }
    m_surfaceShown = true;
    return m_surface;
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), fromBgr(m_backColor));
    if (!m_picture.isNull()) painter.drawImage(0, 0, m_picture);
    if (m_surfaceShown && !m_surface.isNull()) painter.drawImage(0, 0, m_surface);
    // Drawing that is not kept is gone after the next repaint.
    if (!m_autoRedraw && m_surfaceShown) {
        m_surface.fill(Qt::transparent);
        m_surfaceShown = false;
    }
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The surface is dropped on resize, and the next surface() call makes a new one at the new
    // size.
    if (!m_surface.isNull() && m_surface.size() != size()) m_surface = QImage();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // Only the left button emits click().
    if (event->button() == Qt::LeftButton) emit click();
}
