#include "platform/files/listio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "common/failure.h"
#include "common/listcodec.h"
#include "common/utf8.h"
#include "platform/files/drivemap.h"
#include "platform/files/extendedattributes.h"
#include "platform/files/longpath.h"
#include "platform/files/savetarget.h"

namespace ListIO {

namespace {

constexpr qsizetype kPieceBytes = 1 << 20;

QByteArray linuxPath(const QString& drivePath) {
    const auto path = DriveMap::toLinux(drivePath);
    if (!path) throw Failure(Failure::PathNotFound, drivePath);
    return *path;
}

enum class Doing { Reading, Writing };

// A missing folder is "path not found" when saving; when loading, any missing piece means the file is
// missing.
[[noreturn]] void fail(const QString& drivePath, int error, Doing doing = Doing::Reading) {
    const bool missing = error == ENOENT || error == ENOTDIR;
    // A file size limit (EFBIG, once SIGXFSZ is ignored) stops a save as a full disk does.
    const bool full = error == ENOSPC || error == EDQUOT || error == EFBIG;
    const int number = missing && doing == Doing::Writing ? Failure::PathNotFound
                       : missing                          ? Failure::FileNotFound
                       : full                             ? Failure::DiskFull
                                                          : Failure::PathFileAccessError;
    throw Failure(number, QStringLiteral("%1 (%2)").arg(drivePath, qt_error_string(error)));
}

[[noreturn]] void failNotAFile(const QString& drivePath) {
    throw Failure(Failure::PathFileAccessError, QStringLiteral("%1 (not a regular file)").arg(drivePath));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now, so that a late write error (full disk on some file systems) is seen: errno when it fails.
    int close() {
        const int rc = ::close(std::exchange(m_fd, -1));
        return rc == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Opens a list file for reading. stat first, so that a device is refused without being opened (opening some
// has side effects); then the opened file itself is checked, in case the path changed in between.
int openForReading(const QString& drivePath, const QByteArray& path) {
    const LongPath::Location at(path);
    struct stat st {};
    // Only a file that is not there is "not found": the player would offer to replace it with a new search.
    if (!at.isValid() || fstatat(at.folder(), at.name(), &st, 0) != 0) {
        const int error = at.isValid() ? errno : at.error();
        if (error == ENOENT || error == ENOTDIR) throw Failure(Failure::FileNotFound, drivePath);
        fail(drivePath, error);
    }
    if (!S_ISREG(st.st_mode)) failNotAFile(drivePath);
    const int fd = openat(at.folder(), at.name(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) fail(drivePath, errno);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        failNotAFile(drivePath);
    }
    return fd;
}

// Reads the file from its start in pieces, at most limit bytes, until onPiece answers false; returns how
// many were read.
qint64 readPieces(const QString& drivePath, int fd, QByteArray& buffer, qint64 limit,
                  const std::function<bool(QByteArrayView)>& onPiece) {
    if (lseek(fd, 0, SEEK_SET) != 0) fail(drivePath, errno);
    qint64 total = 0;
    while (total < limit) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(std::min<qint64>(buffer.size(), limit - total)));
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN too: a file that would make us wait for data is not a list file.
        if (n < 0) fail(drivePath, errno);
        if (n == 0) break;
        total += n;
        if (!onPiece(QByteArrayView(buffer.constData(), n))) break;
    }
    return total;
}

}  // namespace

void forEachLine(const QString& drivePath, const std::function<void(QByteArrayView utf8Line)>& onLine,
                 const std::function<void(qint64 bytes)>& beforeLines, std::stop_token stop) {
    const Descriptor fd(openForReading(drivePath, linuxPath(drivePath)));
    QByteArray buffer(kPieceBytes, Qt::Uninitialized);
    // Two passes: the encoding is chosen for the file as a whole before its first line is handed on. The
    // second reads no further than the first did, so a file that grows meanwhile is read as it was checked.
    // The first also stops at a line too long to be a list's, so such a file costs at most the bound to read
    // and to hold; the lines before it are handed on, as before any other bad line.
    ListCodec::Utf8Check check;
    ListCodec::LongLineCheck lengths(ListCodec::kLongestLine);
    qint64 checked = 0;
    bool tooLong = false;
    readPieces(drivePath, fd.get(), buffer, std::numeric_limits<qint64>::max(), [&](QByteArrayView piece) {
        const qsizetype past = lengths.feed(piece);
        tooLong = past >= 0;
        if (tooLong) piece = piece.first(past);
        check.feed(piece);
        checked += piece.size();
        return !tooLong && !stop.stop_requested();
    });
    if (stop.stop_requested()) return;
    ListCodec::LineSplitter splitter(
        check.finish() ? ListCodec::Encoding::Utf8 : ListCodec::Encoding::Windows1252, onLine);
    if (beforeLines) beforeLines(checked);
    readPieces(drivePath, fd.get(), buffer, checked, [&](QByteArrayView piece) {
        splitter.feed(piece);
        return !stop.stop_requested();
    });
    if (stop.stop_requested()) return;
    if (tooLong) {
        throw Failure(Failure::InvalidArgument, QStringLiteral("%1, line %2 is longer than %3 bytes")
                                                    .arg(drivePath)
                                                    .arg(splitter.lines() + 1)
                                                    .arg(ListCodec::kLongestLine));
    }
    splitter.finish();
}

bool present(const QString& drivePath) {
    try {
        const Descriptor fd(openForReading(drivePath, linuxPath(drivePath)));
    } catch (const Failure& failure) {
        if (failure.number() == Failure::FileNotFound) return false;
        throw;
    }
    return true;
}

QStringList read(const QString& drivePath) {
    QStringList lines;
    forEachLine(drivePath, [&](QByteArrayView line) { lines.append(utf8ToText(line)); });
    return lines;
}

void write(const QString& drivePath, const QByteArray& encoded) {
    const SaveTarget target(linuxPath(drivePath));
    if (!target.isValid()) fail(drivePath, target.error(), Doing::Writing);
    // The file replaced, held by itself: its attributes are copied from what was checked. A link still there
    // leads nowhere (SaveTarget followed the others) and is replaced itself.
    const Descriptor old(openat(target.folder(), target.name(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat existing {};
    const bool exists = old.get() >= 0 && fstat(old.get(), &existing) == 0 && !S_ISLNK(existing.st_mode);
    // Replacing a device or a FIFO with a regular file is never what a save means.
    if (exists && !S_ISREG(existing.st_mode)) failNotAFile(drivePath);

    // The temporary file sits beside the target, so the rename that replaces it stays on one file system.
    // Over an old file it starts as its creator's alone, never more open than the file it becomes; a new list
    // takes the usual mode (the umask, or the folder's default ACL) from the start.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = ".corvanta-save-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        fd = openat(target.folder(), temporary.constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) fail(drivePath, errno, Doing::Writing);
    Descriptor file(fd);
    auto abandon = [&](int error) {
        if (file.get() >= 0) file.close();
        unlinkat(target.folder(), temporary.constData(), 0);
        fail(drivePath, error, Doing::Writing);
    };
    if (exists) {
        // The replaced file stays its owner's and its group's where we may set them (root may; others keep at
        // least the group when they belong to it): a list saved by root over a user's file stays that user's.
        if (fchown(file.get(), existing.st_uid, existing.st_gid) != 0)
            (void)!fchown(file.get(), uid_t(-1), existing.st_gid);
        struct stat made {};
        const bool groupKept = fstat(file.get(), &made) == 0 && made.st_gid == existing.st_gid;
        // Its ACL and other attributes go across; where its ACL cannot, fewer rights replace it, not its
        // mask. After the owner, as changing the owner drops file capabilities and the set-id bits.
        mode_t mode = ExtendedAttributes::carry(old.get(), file.get(), existing.st_mode & 07777);
        // In the saver's own group (a list of a group the saver is not in), the old group's rights would go
        // to people the old list never let in.
        if (!groupKept) mode &= ~mode_t(S_IRWXG);
        // A list its owner could not read back would fail at every load after: the owner keeps both rights.
        if (fchmod(file.get(), mode | S_IRUSR | S_IWUSR) != 0) abandon(errno);
    }
    const char* p = encoded.constData();
    qint64 left = encoded.size();
    while (left > 0) {
        const ssize_t n = ::write(file.get(), p, size_t(std::min<qint64>(left, 1 << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) abandon(n < 0 ? errno : EIO);
        p += n;
        left -= n;
    }
    if (fsync(file.get()) != 0) abandon(errno);
    if (const int error = file.close()) abandon(error);
    if (renameat(target.folder(), temporary.constData(), target.folder(), target.name()) != 0) abandon(errno);
}

void write(const QString& drivePath, const QStringList& lines) { write(drivePath, ListCodec::encode(lines)); }

}  // namespace ListIO
