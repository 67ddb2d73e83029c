/*
 * Reaches a path of any length by opening the folder that holds its last name, a piece at a time,
 * and keeping that name for the *at calls. Each free function builds a Location, checks it, and
 * makes one such call. The Location owns any folder descriptor it opened and closes it when
 * destroyed.
 */
#include "platform/files/longpath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringEncoder>
#include <cerrno>
#include <climits>
#include <cstring>

namespace LongPath {

namespace {

// Opens a folder path of any length as an O_PATH descriptor, a piece of under PATH_MAX bytes at a time.
int openFolderPiecewise(const QByteArray& path) {
    int at = AT_FDCWD;
    qsizetype start = 0;
    // Each piece ends at the last slash within PATH_MAX - 1 bytes of start, so the piece and its
    // terminating NUL fit one call.
    while (path.size() - start >= PATH_MAX) {
        const qsizetype cut = path.lastIndexOf('/', start + PATH_MAX - 1);
        if (cut < start) {
            // One name longer than PATH_MAX: no file system holds it.
            if (at != AT_FDCWD) close(at);
            errno = ENAMETOOLONG;
            return -1;
        }
        // A cut at 0 is the leading slash, so that piece is the root.
        const QByteArray piece = cut == 0 ? QByteArray("/") : path.mid(start, cut - start);
        const int next = openat(at, piece.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // errno is kept before close, which could change it.
        const int saved = errno;
        if (at != AT_FDCWD) close(at);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        at = next;
        start = cut + 1;
    }
    // A path ending in a slash leaves nothing after the last cut; "." opens that folder itself.
    const char* rest = start < path.size() ? path.constData() + start : ".";
    const int fd = openat(at, rest, O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int saved = errno;
    if (at != AT_FDCWD) close(at);
    errno = saved;
    return fd;
}

}  // namespace

Location::Location(const QByteArray& path) : m_folder(AT_FDCWD), m_name(path) {
    if (path.size() < PATH_MAX) return;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        m_error = errno = ENAMETOOLONG;
        return;
    }
    m_name = path.mid(slash + 1);
    // "/a/b/" leaves an empty name; "." names the folder b itself.
    if (m_name.isEmpty()) m_name = ".";
    m_folder = openFolderPiecewise(slash == 0 ? QByteArray("/") : path.left(slash));
    if (m_folder < 0) m_error = errno;
}

Location::~Location() {
    if (m_folder >= 0) close(m_folder);
}

QByteArray child(const QByteArray& folder, QStringView name, qsizetype* nameAt) {
    const qsizetype at = folder.size() + (folder.endsWith('/') ? 0 : 1);
    // Each UTF-16 unit needs at most three UTF-8 bytes; the truncate keeps only what the encoder
    // wrote.
    QByteArray path(at + name.size() * 3, Qt::Uninitialized);
    std::memcpy(path.data(), folder.constData(), size_t(folder.size()));
    // With folder "/", at is 1 and this rewrites the same slash; with "/x", at is 3 and the slash
    // is added.
    path[at - 1] = '/';
    path.truncate(QStringEncoder(QStringEncoder::Utf8).appendToBuffer(path.data() + at, name) -
                  path.constData());
    *nameAt = at;
    return path;
}

int open(const QByteArray& path, int flags, mode_t mode) {
    const Location at(path);
    if (!at.isValid()) return -1;
    return openat(at.folder(), at.name(), flags, mode);
}

bool stat(const QByteArray& path, struct stat* st) {
    const Location at(path);
    return at.isValid() && fstatat(at.folder(), at.name(), st, 0) == 0;
}

bool rename(const QByteArray& from, const QByteArray& to) {
    const Location source(from);
    if (!source.isValid()) return false;
    const Location target(to);
    return target.isValid() && renameat(source.folder(), source.name(), target.folder(), target.name()) == 0;
}

bool unlink(const QByteArray& path) {
    const Location at(path);
    return at.isValid() && unlinkat(at.folder(), at.name(), 0) == 0;
}

QByteArray readLink(const QByteArray& path) {
    const Location at(path);
    if (!at.isValid()) return {};
    // A link's text is shorter than PATH_MAX on Linux; a full buffer would mean it was cut.
    char text[PATH_MAX];
    const ssize_t n = readlinkat(at.folder(), at.name(), text, sizeof text);
    if (n < 0) return {};
    // A full buffer could hold a cut text, so it is refused.
    if (n == ssize_t(sizeof text)) {
        errno = ENAMETOOLONG;
        return {};
    }
    return QByteArray(text, n);
}

}  // namespace LongPath
