#include "platform/controls/picturebox.h"

#include <QAccessible>
#include <QBackingStore>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <system_error>

#include "platform/controls/focusmark.h"
#include "platform/controls/pictureboxaccessible.h"
#include "platform/controls/surfaceimage.h"
#include "platform/files/drivemap.h"
#include "platform/pictures/picturedecoder.h"

namespace {

QColor fromBgr(quint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    PictureBoxAccessible::install();
    // Every pixel is painted here; nothing of the parent needs painting beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool PictureBox::loadPicture(const QString& drivePath, const QSize& fitInto) {
    const auto path = DriveMap::toLinux(drivePath);
    return path && showDecoded(PictureDecode::read(*path, fitInto, devicePixelRatioF()));
}

bool PictureBox::requestPicture(const QString& drivePath, const QSize& fitInto,
                                std::function<void(bool shown)> done) {
    const auto path = DriveMap::toLinux(drivePath);
    if (!path || !PictureDecode::isRegularFile(*path)) {
        cancelPicture();
        return false;
    }
    if (!m_decoder) m_decoder = new PictureDecoder(this);
    m_decoder->request(*path, fitInto, devicePixelRatioF(),
                       [this, done = std::move(done)](PictureDecode::Decoded decoded) {
                           const bool shown = showDecoded(std::move(decoded));
                           if (done) done(shown);
                       });
    return true;
}

void PictureBox::readAhead(const QString& drivePath, const QSize& fitInto) {
    const auto path = DriveMap::toLinux(drivePath);
    if (!path || !PictureDecode::isRegularFile(*path)) return;
    if (!m_decoder) m_decoder = new PictureDecoder(this);
    m_decoder->readAhead(*path, fitInto, devicePixelRatioF());
}

void PictureBox::cancelPicture() {
    if (m_decoder) m_decoder->cancel();
}

bool PictureBox::showDecoded(PictureDecode::Decoded decoded) {
    if (decoded.screen.isNull()) return false;
    if (decoded.screen.size() == decoded.shown) {
        m_picture = std::move(decoded.screen);
        m_screenPicture = QImage();
    } else {
        // Scaled down at the screen's own pixels, so it stays sharp on a scaled desktop; drawing on the box
        // works in the box's pixels.
        m_screenPicture = std::move(decoded.screen);
        m_picture = m_screenPicture.scaled(decoded.shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    clearDrawing();
    if (m_autoSize) resize(m_picture.size());
    update();
    return true;
}

void PictureBox::setAutoSize(bool on) {
    m_autoSize = on;
    if (on && !m_picture.isNull()) resize(m_picture.size());
}

void PictureBox::setBackColor(quint32 bgr) {
    m_backColor = bgr & 0xFFFFFF;
    clearDrawing();
    repaint();
}

void PictureBox::setAutoRedraw(bool on) {
    m_autoRedraw = on;
    m_pending = QRegion();
}

QImage& PictureBox::drawingSurface(const QRect& area) {
    if (!m_surfaceValid || m_surface.size() != size()) {
        adoptPreparedSurface();
        if (m_surface.size() != size()) m_surface = SurfaceImage::make(size(), QImage::Format_RGB32);
        if (!m_surface.isNull()) {
            QPainter painter(&m_surface);
            paintBase(painter);
        }
        m_surfaceValid = true;
        m_drawn = m_pending = QRegion();
    }
    const QRegion changed = QRegion(area) & rect();
    m_drawn += changed;
    m_pending += changed;
    return m_surface;
}

void PictureBox::prepareSurface() {
    if (m_surfaceValid || size().isEmpty() || m_surface.size() == size() || m_preparedSurface.valid()) return;
    // Touching a screenful of memory takes milliseconds, and more while other threads map libraries: a key
    // pressed meanwhile would wait for it.
    try {
        m_preparedSurface = std::async(std::launch::async, [size = size()] {
            QImage surface = SurfaceImage::make(size, QImage::Format_RGB32);
            if (!surface.isNull()) surface.fill(0u);
            return surface;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the surface is made when first drawn on.
    }
}

// The prepared surface, once it is needed; one made for another size is dropped.
void PictureBox::adoptPreparedSurface() {
    if (!m_preparedSurface.valid()) return;
    QImage prepared = m_preparedSurface.get();
    if (prepared.size() == size()) m_surface = std::move(prepared);
}

QImage PictureBox::image() const {
    if (m_surfaceValid && m_surface.size() == size()) return m_surface;
    QImage shown(size(), QImage::Format_RGB32);
    if (!shown.isNull()) {
        QPainter painter(&shown);
        paintBase(painter);
    }
    return shown;
}

void PictureBox::paintBase(QPainter& painter) const {
    painter.fillRect(rect(), fromBgr(m_backColor));
    if (!m_screenPicture.isNull()) {
        painter.drawImage(QRect(QPoint(0, 0), m_picture.size()), m_screenPicture);
    } else if (!m_picture.isNull()) {
        painter.drawImage(0, 0, m_picture);
    }
}

void PictureBox::clearDrawing() {
    // The surface keeps its memory for the next drawing; it is rebuilt when next asked for.
    m_surfaceValid = false;
    m_drawn = m_pending = QRegion();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintContent(painter, event);
    if (hasFocus()) paintFocusMark(painter);
}

// Painted over what the box shows; no part of its drawing surface.
void PictureBox::paintFocusMark(QPainter& painter) const { FocusMark::paint(painter, rect()); }

void PictureBox::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void PictureBox::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void PictureBox::paintContent(QPainter& painter, QPaintEvent* event) {
    if (!m_surfaceValid || m_surface.size() != size()) {
        paintBase(painter);
        return;
    }
    // Only a paint onto the screen is a repaint; grab() and render() paint a copy and change nothing.
    QBackingStore* store = window()->backingStore();
    const bool toScreen = store && store->paintDevice() == painter.paintEngine()->paintDevice();
    if (toScreen && !m_autoRedraw) {
        // Drawing shown before is lost where this paint goes over it; drawing not shown yet appears now. What
        // a paint misses of it (under an opaque child) counts as shown, as it would on the screen.
        const QRegion lost = (event->region() - m_pending) & m_drawn;
        if (!lost.isEmpty()) {
            QPainter restore(&m_surface);
            restore.setClipRegion(lost);
            paintBase(restore);
            m_drawn -= lost;
        }
        m_pending = QRegion();
    }
    painter.drawImage(0, 0, m_surface);
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_surfaceValid && m_autoRedraw && !m_surface.isNull() && !size().isEmpty()) {
        // Kept drawing stays where it was; new room shows the background.
        const QImage old = std::exchange(m_surface, SurfaceImage::make(size(), QImage::Format_RGB32));
        QPainter painter(&m_surface);
        paintBase(painter);
        painter.drawImage(0, 0, old);
        m_drawn &= rect();
        m_pending = QRegion();
        return;
    }
    clearDrawing();
}

bool PictureBox::event(QEvent* event) {
    // A box that is no stage is named by its tooltip (the picture shown): a screen reader hears the change.
    if (event->type() == QEvent::ToolTipChange && !m_stage && QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    return QWidget::event(event);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    // Taken here: passed on, a press on a box inside another box would click both. The release then comes
    // here too, wherever the pointer is by then.
    event->accept();
    if (event->button() == Qt::LeftButton) m_leftPressed = true;
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    // A click is a press and a release over the box: a user who presses and then slides off takes it back.
    event->accept();
    if (event->button() != Qt::LeftButton || !std::exchange(m_leftPressed, false)) return;
    // Over the box as the user sees it: a box larger than what holds it ends at the holder's edge.
    QPoint at = event->position().toPoint();
    for (const QWidget* w = this; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (!w->rect().contains(at)) return;
        at = w->mapToParent(at);
    }
    emit click();
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    // Space and Enter on a focused box do what a click does, as on a button.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event->key();
    if (plain && !event->isAutoRepeat() &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        emit click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double-click is no second click, and neither is the release after it.
    event->accept();
    m_leftPressed = false;
}
