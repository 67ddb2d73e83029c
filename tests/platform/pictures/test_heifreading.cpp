#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <cstdio>

#include "heiffiles.h"
#include "platform/pictures/heifboxes.h"
#include "platform/pictures/picturedecode.h"
#include "testutils.h"

namespace {

// A 64 x 32 photo as a phone makes it.
QByteArray photo() {
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    return makeHeif(picture, HeifKind::Heic);
}

// Bytes this process has read through read(2) and its kin, by any thread, sparse holes included.
qint64 bytesRead() {
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Counts the opens of one file, by anyone, from the kernel's file events: each open and close is an event,
// and alternating they are never merged into one.
class OpenCount {
public:
    explicit OpenCount(const QString& path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE);
    }
    ~OpenCount() { ::close(m_fd); }
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;

    // The opens since the last call.
    int take() {
        int opens = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(m_fd, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                opens += (event->mask & IN_OPEN) != 0;
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return opens;
    }

private:
    int m_fd;
};

PictureDecode::Decoded read(const QString& path) {
    return PictureDecode::read(QFile::encodeName(path), {}, 1.0);
}

constexpr qint64 kHundredsOfMiB = qint64(250) << 20;

}  // namespace

// The size comes from the meta box, walked to within a window at the file's start; a meta box past the
// window, or none, gives none.
TEST(HeifReading, TheMetaBoxDeclaresTheSize) {
    SandBox box;
    const QByteArray heic = photo();
    ASSERT_FALSE(heic.isEmpty()) << "no encoder for the fixture";
    writeFile(box.file("photo.heic"), heic);
    writeFile(box.file("declares-huge.heic"), withDeclaredSize(heic, 40000, 30000));
    writeFile(box.file("header-only.heic"), heic.left(40));
    ASSERT_TRUE(writeSpreadHeif(box.file("meta-last.heic"), heic, 4096, true));
    const struct {
        const char* name;
        qint64 window;
        QSize size;
    } cases[] = {
        {"photo.heic", 1 << 20, {64, 32}}, {"declares-huge.heic", 1 << 20, {40000, 30000}},
        {"header-only.heic", 1 << 20, {}}, {"meta-last.heic", 1 << 20, {64, 32}},
        {"meta-last.heic", 4096, {}},  // the meta box lies past the window
        {"photo.heic", 100, {}},       // the meta box ends past it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.window));
        QFile file(box.file(c.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(HeifBoxes::primarySize(file, c.window), c.size);
    }
}

// A file that starts like a HEIC is refused having read no more than a picture of unknown size may cost,
// however large it is: its meta box must lie within those first bytes, and the size it declares is checked
// before anything else is read. Spread out less, the same files are photos that show.
TEST(HeifReading, AHostileHeifIsRefusedWithinTheBytesOfAnUnknownSize) {
    SandBox box;
    const QByteArray heic = photo();
    ASSERT_FALSE(heic.isEmpty()) << "no encoder for the fixture";
    writeFile(box.file("zeros-after-ftyp.heic"), heic.left(40));
    ASSERT_TRUE(QFile::resize(box.file("zeros-after-ftyp.heic"), kHundredsOfMiB));
    ASSERT_TRUE(writeSpreadHeif(box.file("meta-after-mdat.heic"), heic, kHundredsOfMiB, true));
    ASSERT_TRUE(writeSpreadHeif(box.file("declares-huge.heic"), withDeclaredSize(heic, 40000, 30000),
                                kHundredsOfMiB, false));
    ASSERT_TRUE(writeSpreadHeif(box.file("meta-after-small-mdat.heic"), heic, 4096, true));
    ASSERT_TRUE(writeSpreadHeif(box.file("large-mdat.heic"), heic, kHundredsOfMiB, false));
    const struct {
        const char* name;
        bool shown;
    } cases[] = {
        {"zeros-after-ftyp.heic", false},     {"meta-after-mdat.heic", false}, {"declares-huge.heic", false},
        {"meta-after-small-mdat.heic", true}, {"large-mdat.heic", true},  // the zeros are never asked for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = bytesRead();
        const PictureDecode::Decoded decoded = read(box.file(c.name));
        const qint64 cost = bytesRead() - before;
        ASSERT_GE(before, 0);
        EXPECT_EQ(!decoded.screen.isNull(), c.shown);
        if (c.shown) {
            EXPECT_EQ(decoded.screen.size(), QSize(64, 32));
        }
        EXPECT_LE(cost, PictureDecode::kHeaderBytes + (1 << 20));
    }
}

// A file refused once, too large or broken, is not even opened at the next asks (a slide show comes back to
// it at every step), until it changes: then it is read again, and shows if it was mended.
TEST(HeifReading, ARefusedFileIsReadOnceUntilItChanges) {
    SandBox box;
    const QByteArray heic = photo();
    ASSERT_FALSE(heic.isEmpty()) << "no encoder for the fixture";
    QByteArray jpeg;
    {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPEG"));
    }
    const struct {
        const char* name;
        QByteArray refused;
        qint64 size;  // made this long with zeros
        QByteArray mended;
    } cases[] = {
        {"cut.heic", heic.left(heic.size() / 2), 0, heic},
        {"declares-huge.heic", withDeclaredSize(heic, 40000, 30000), 0, heic},
        {"zeros.jpg", "\xFF\xD8\xFF\xE0", qint64(64) << 20, jpeg},  // read to the budget, then refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = box.file(c.name);
        writeFile(path, c.refused);
        if (c.size) {
            ASSERT_TRUE(QFile::resize(path, c.size));
        }
        {
            OpenCount opens(path);
            EXPECT_TRUE(read(path).screen.isNull());
            EXPECT_TRUE(read(path).screen.isNull());
            EXPECT_EQ(opens.take(), 1);
        }
        // Saved over as programs save, by a rename: a rewrite in place could keep the size and, within the
        // kernel's clock tick, the modification time.
        writeFile(path + ".new", c.mended);
        ASSERT_EQ(
            std::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()),
            0);
        OpenCount opens(path);
        EXPECT_FALSE(read(path).screen.isNull());
        EXPECT_EQ(opens.take(), 1);
    }
}
