#include "platform/pictures/picturedecode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QIODevice>
#include <QImageReader>
#include <algorithm>
#include <cerrno>

#include "platform/files/longpath.h"
#include "platform/pictures/pictureformat.h"
#include "platform/pictures/refusedpictures.h"

namespace PictureDecode {

namespace {

// Room for the largest allowed picture decoded at 16 bits a channel (64-bit pixels) before it becomes 32-bit.
constexpr int allocationLimitMiB = 1024;
// For a reader that cannot tell the size before decoding: the largest allowed picture at 32 bits.
constexpr int blindAllocationLimitMiB = 512;

// An open picture file that gives at most a budget of bytes, and none once told to stop: a reader that would
// read a huge file to its end (a JPEG reader looking for its next marker through gigabytes of zeros) gets an
// error instead, and so does one whose picture is no longer wanted. Seeking costs nothing from the budget.
class BoundedFile : public QIODevice {
public:
    BoundedFile(int fd, qint64 size, const std::atomic<bool>* stop) : m_fd(fd), m_size(size), m_stop(stop) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~BoundedFile() override { ::close(m_fd); }
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    // The bytes it may give in all, counting those given already.
    void setBudget(qint64 bytes) { m_budget = bytes; }
    // A read was refused for the budget: what the reader made of the bytes before is no whole picture.
    bool overBudget() const { return m_overBudget; }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override {
        if (!QIODevice::seek(pos)) return false;
        m_offset = pos;
        return true;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_stop && m_stop->load(std::memory_order_relaxed)) return -1;
        const qint64 allowed = std::min(maxSize, m_budget - m_given);
        if (allowed <= 0) {
            m_overBudget = maxSize > 0;
            return m_overBudget ? -1 : 0;
        }
        // Cut short by the budget with more of the file to come: a reader that takes a short read for the
        // file's end (BMP's) asks no more, and would hand back the rows it had as the whole picture.
        if (allowed < maxSize && m_offset + allowed < m_size) m_overBudget = true;
        ssize_t n;
        do {
            n = ::pread(m_fd, data, size_t(allowed), m_offset);
        } while (n < 0 && errno == EINTR);
        if (n < 0) return -1;
        m_offset += n;
        m_given += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int m_fd;
    qint64 m_size;
    const std::atomic<bool>* m_stop;
    qint64 m_offset = 0;
    qint64 m_given = 0;
    qint64 m_budget = kHeaderBytes;
    bool m_overBudget = false;
};

// The size a picture of `size` is shown at in a box of at most `fit` (both in the box's own pixels): its own,
// or scaled down into fit keeping its proportions. An invalid fit bounds nothing.
QSize shownSize(const QSize& size, const QSize& fit) {
    if (!fit.isValid() || (size.width() <= fit.width() && size.height() <= fit.height())) return size;
    return size.scaled(fit.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// One 32-bit form, so that drawing it needs no conversion on every step, shown at `shown` (invalid: from the
// picture's own size and fit) and scaled smoothly to the screen's pixels where the reader could not; never
// up.
Decoded finish(QImage image, QSize shown, const QSize& fit, qreal screenRatio) {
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
    if (!shown.isValid()) shown = shownSize(image.size(), fit);
    const QSize screen =
        shown == image.size() ? shown : (QSizeF(shown) * screenRatio).toSize().boundedTo(image.size());
    if (image.size() != screen) image = image.scaled(screen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {std::move(image), shown};
}

// A format a library decodes (HEIC, AVIF): the size the file declares is read first, within the bytes of a
// picture whose size is not known yet; only then is the decoder handed the file, within the pixels' budget.
// libheif, for one, reads the coded pixels as it opens a file, so it cannot be asked the size first itself.
Decoded readByLibrary(BoundedFile& file, const PictureFormat::LibraryDecoder& decoder, const QSize& fit,
                      qreal screenRatio, const std::atomic<bool>* stop) {
    const QSize declared = decoder.declaredSize(file, kHeaderBytes);
    if (declared.isEmpty() || file.overBudget() || (stop && stop->load())) return {};
    const qint64 pixels = qint64(declared.width()) * declared.height();
    if (pixels > kMaxPixels) return {};
    file.setBudget(kHeaderBytes + kBytesPerPixel * pixels);
    QImage image = decoder.decode(file, kMaxPixels);
    if (image.isNull() || file.overBudget() || (stop && stop->load())) return {};
    return finish(std::move(image), QSize(), fit, screenRatio);
}

// Through Qt's reader of the format (nullptr: every reader is asked), whose first bytes are head.
Decoded readByQt(BoundedFile& file, const PictureFormat::Format* format, QByteArrayView head,
                 const QSize& fit, qreal screenRatio, const std::atomic<bool>* stop) {
    QImageReader reader(&file, format ? QByteArray(format->name) : QByteArray());
    reader.setDecideFormatFromContent(!format);
    // Named, it is the one reader asked: Qt would otherwise open other plugins to ask them about the format.
    reader.setAutoDetectImageFormat(!format);
    reader.setAutoTransform(true);  // photos stand the way the camera held them
    // A small file can declare an enormous picture; its header says so before any pixel is decoded, in the
    // first bytes already for a format whose reader would read the whole file to tell.
    QSize declared = format && format->sizeInHead ? format->sizeInHead(head) : QSize();
    if (!declared.isValid()) declared = reader.size();
    if (file.overBudget() || (stop && stop->load())) return {};
    Decoded result;
    // The shown picture's size in the screen's own pixels, from a source of the given size: never scaled up.
    const auto onScreen = [&](const QSize& source) {
        return result.shown == source ? source
                                      : (QSizeF(result.shown) * screenRatio).toSize().boundedTo(source);
    };
    if (declared.isValid()) {
        const qint64 pixels = qint64(declared.width()) * declared.height();
        if (declared.isEmpty() || pixels > kMaxPixels) return {};
        file.setBudget(kHeaderBytes + kBytesPerPixel * pixels);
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
        file.setBudget(kBlindBytes);
        reader.setAllocationLimit(blindAllocationLimitMiB);
    }
    QImage image = reader.read();
    // A read cut short by the stop or the budget may still hand back the part it had.
    if (image.isNull() || file.overBudget() || (stop && stop->load())) return {};
    return finish(std::move(image), declared.isValid() ? result.shown : QSize(), fit, screenRatio);
}

// The picture in a regular file opened as fd (closed when read), of the given size.
Decoded readOpened(int fd, qint64 size, const QSize& fit, qreal screenRatio, const std::atomic<bool>* stop) {
    BoundedFile file(fd, size, stop);
    // By content: lists hold ".bmp" names for files of any format. The signature names the format where it
    // can; a file it does not name is put to every Qt reader.
    char head[PictureFormat::kHeadBytes];
    const ssize_t headBytes = ::pread(fd, head, sizeof head, 0);
    const QByteArrayView headView(head, headBytes > 0 ? headBytes : 0);
    const PictureFormat::Format* format = PictureFormat::formatFor(headView);
    if (format && format->decoder) return readByLibrary(file, *format->decoder, fit, screenRatio, stop);
    return readByQt(file, format, headView, fit, screenRatio, stop);
}

// The files refused so far in this process. Never destroyed: a decode may still run on another thread at
// exit.
RefusedPictures& refused() {
    static RefusedPictures* const files = new RefusedPictures;
    return *files;
}

}  // namespace

bool isRegularFile(const QByteArray& linuxPath) {
    struct stat named {};
    return LongPath::stat(linuxPath, &named) && S_ISREG(named.st_mode);
}

Decoded read(const QByteArray& linuxPath, const QSize& fit, qreal screenRatio,
             const std::atomic<bool>* stop) {
    // Devices and FIFOs are not even opened (opening some has effects of its own); the check is made again on
    // what was opened, non-blocking so that a FIFO put in the file's place does not wait for a writer. /proc
    // and /sys files call themselves empty, and so does a file that holds no picture. A file refused before
    // is not read again until it changes: a slide show comes back to it at every step.
    struct stat named {};
    if (!LongPath::stat(linuxPath, &named) || !S_ISREG(named.st_mode) || refused().contains(named)) return {};
    const int fd = LongPath::open(linuxPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return {};
    }
    Decoded decoded = readOpened(fd, info.st_size, fit, screenRatio, stop);
    // A read stopped is no refusal: the picture was only no longer wanted.
    if (decoded.screen.isNull() && !(stop && stop->load())) refused().add(info);
    return decoded;
}

}  // namespace PictureDecode
