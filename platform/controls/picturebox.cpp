#include "platform/controls/picturebox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QBackingStore>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>

#include "platform/controls/pictureboxaccessible.h"
#include "platform/controls/pictureformat.h"
#include "platform/controls/surfaceimage.h"
#include "platform/files/drivemap.h"
#include "platform/files/longpath.h"

namespace {

QColor fromBgr(quint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Room for the largest allowed picture decoded at 16 bits a channel (64-bit pixels) before it becomes 32-bit.
constexpr int allocationLimitMiB = 1024;
// For a reader that cannot tell the size before decoding: the largest allowed picture at 32 bits.
constexpr int blindAllocationLimitMiB = 512;

// The size a picture of `size` is shown at in a box of at most `fit` (both in the box's own pixels): its own,
// or scaled down into fit keeping its proportions. An invalid fit bounds nothing.
QSize shownSize(const QSize& size, const QSize& fit) {
    if (!fit.isValid() || (size.width() <= fit.width() && size.height() <= fit.height())) return size;
    return size.scaled(fit.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

struct Decoded {
    QImage screen;  // at the screen's own pixels
    QSize shown;    // in the box's own pixels
};

Decoded readPicture(const QByteArray& linuxPath, const QSize& fit, qreal screenRatio) {
    // Devices and FIFOs are not even opened (opening some has effects of its own); the check is made again on
    // what was opened, non-blocking so that a FIFO put in the file's place does not wait for a writer. /proc
    // and /sys files call themselves empty, and so does a file that holds no picture.
    struct stat named {};
    if (!LongPath::stat(linuxPath, &named) || !S_ISREG(named.st_mode)) return {};
    const int fd = LongPath::open(linuxPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }

    // By content: lists hold ".bmp" names for files of any format. The signature names the reader where it
    // can; a file it does not name is put to every reader.
    char head[PictureFormat::kHeadBytes];
    const ssize_t headBytes = ::pread(fd, head, sizeof head, 0);
    const QByteArray format = PictureFormat::readerFor(QByteArrayView(head, headBytes > 0 ? headBytes : 0));
    QImageReader reader(&file, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    // Named, it is the one reader asked: Qt would otherwise open other plugins to ask them about the format.
    reader.setAutoDetectImageFormat(format.isEmpty());
    reader.setAutoTransform(true);  // photos stand the way the camera held them
    // A small file can declare an enormous picture; its header says so before any pixel is decoded.
    const QSize declared = reader.size();
    Decoded result;
    // The shown picture's size in the screen's own pixels, from a source of the given size: never scaled up.
    const auto onScreen = [&](const QSize& source) {
        return result.shown == source ? source
                                      : (QSizeF(result.shown) * screenRatio).toSize().boundedTo(source);
    };
    if (declared.isValid()) {
        if (declared.isEmpty() ||
            qint64(declared.width()) * declared.height() > PictureBox::maxPicturePixels) {
            return {};
        }
        reader.setAllocationLimit(allocationLimitMiB);
        // A photo bigger than the box is decoded at the size it is shown at, where the reader can (JPEG
        // scales as it decodes): a camera's picture then costs a fraction of its full size, every step.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = turned ? declared.transposed() : declared;
        result.shown = shownSize(upright, fit);
        if (result.shown != upright) {
            const QSize screen = onScreen(upright);
            reader.setScaledSize(turned ? screen.transposed() : screen);
        }
    } else {
        reader.setAllocationLimit(blindAllocationLimitMiB);
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    // One 32-bit form, so that drawing it needs no conversion on every step.
    switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;
        default:
            image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                    : QImage::Format_RGB32);
            break;
    }
    image.setDevicePixelRatio(1.0);
    if (!declared.isValid()) result.shown = shownSize(image.size(), fit);
    // What the reader could not scale is scaled here, smoothly; never up.
    const QSize screen = onScreen(image.size());
    if (image.size() != screen) image = image.scaled(screen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.screen = std::move(image);
    return result;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    PictureBoxAccessible::install();
    // Every pixel is painted here; nothing of the parent needs painting beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool PictureBox::loadPicture(const QString& drivePath, const QSize& fitInto) {
    const auto path = DriveMap::toLinux(drivePath);
    if (!path) return false;
    Decoded decoded = readPicture(*path, fitInto, devicePixelRatioF());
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
    if (m_surfaceValid || size().isEmpty()) return;
    if (m_surface.size() != size()) m_surface = SurfaceImage::make(size(), QImage::Format_RGB32);
    if (!m_surface.isNull()) m_surface.fill(0u);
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

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double-click is no second click, and neither is the release after it.
    event->accept();
    m_leftPressed = false;
}
