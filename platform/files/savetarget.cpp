#include "platform/files/savetarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>
#include <cerrno>
#include <climits>
#include <utility>

namespace {

// The kernel gives up after as many links in one path.
constexpr int kMostLinks = 40;

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd = -1) {
        if (m_fd >= 0) {
            const int saved = errno;
            ::close(m_fd);
            errno = saved;
        }
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// The names of a path, last first, so that the next one is taken from the end.
void pushNames(QList<QByteArray>& pending, const QByteArray& path) {
    const QList<QByteArray> names = path.split('/');
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        if (!it->isEmpty() && *it != ".") pending.append(*it);
    }
}

// Splits a path into the folder that holds its last name, and that name ("." when it ends in "/").
std::pair<QByteArray, QByteArray> splitLast(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    QByteArray name = path.mid(slash + 1);
    if (name.isEmpty()) name = ".";
    if (slash < 0) return {QByteArray(), name};
    return {slash == 0 ? QByteArray("/") : path.left(slash), name};
}

class Walk {
public:
    // Opens the folder path names, relative to from unless it starts with "/": -1 with errno on failure.
    int openFolder(int from, const QByteArray& path) {
        Fd current(path.startsWith('/') ? openat(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                        : openat(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        QList<QByteArray> pending;
        pushNames(pending, path);
        while (current.isOpen() && !pending.isEmpty()) {
            const QByteArray name = pending.takeLast();
            // ".." is taken from the folder held, as the kernel takes it: the folder a link led into.
            const int next =
                openat(current.get(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next >= 0) {
                current.reset(next);
                continue;
            }
            if (errno != ENOTDIR && errno != ELOOP) return -1;
            QByteArray text;
            if (!followLink(current.get(), name, &text)) {
                if (errno == EINVAL) errno = ENOTDIR;
                return -1;
            }
            if (text.startsWith('/')) current.reset(openat(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            pushNames(pending, text);
        }
        return current.release();
    }

    // The text of the link name in folder, when it is a link the rule lets us follow. False with errno
    // otherwise: EINVAL when it is no link, EACCES when refused, ELOOP after too many links.
    bool followLink(int folder, const QByteArray& name, QByteArray* text) {
        // The link is opened itself, so its owner and its text are those of one link, whatever replaces it.
        const Fd link(openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat own {};
        if (!link.isOpen() || fstat(link.get(), &own) != 0) return false;
        if (!S_ISLNK(own.st_mode)) {
            errno = EINVAL;
            return false;
        }
        if (++m_links > kMostLinks) {
            errno = ELOOP;
            return false;
        }
        if (!mayFollow(folder, own)) {
            m_refused = true;
            errno = EACCES;
            return false;
        }
        char buffer[PATH_MAX];
        const ssize_t n = readlinkat(link.get(), "", buffer, sizeof buffer);
        if (n < 0) return false;
        // A link's text is shorter than PATH_MAX on Linux; a full buffer would mean it was cut.
        if (n == ssize_t(sizeof buffer) || n == 0) {
            errno = n == 0 ? ENOENT : ENAMETOOLONG;
            return false;
        }
        *text = QByteArray(buffer, n);
        return true;
    }

    bool refused() const { return m_refused; }

private:
    static bool mayFollow(int folder, const struct stat& link) {
        struct stat held {};
        if (fstat(folder, &held) != 0) return false;
        if (!(held.st_mode & S_ISVTX) || !(held.st_mode & S_IWOTH)) return true;
        return link.st_uid == geteuid() || link.st_uid == held.st_uid;
    }

    int m_links = 0;
    bool m_refused = false;
};

}  // namespace

SaveTarget::SaveTarget(const QByteArray& linuxPath) {
    Walk walk;
    auto [folderPath, name] = splitLast(linuxPath);
    Fd given(walk.openFolder(AT_FDCWD, folderPath));
    if (!given.isOpen()) {
        m_error = errno;
        return;
    }
    // The last name's links, as far as they lead; any failure but a refusal leaves the given name to replace.
    Fd reached;
    QByteArray reachedName = name;
    for (;;) {
        const int folder = reached.isOpen() ? reached.get() : given.get();
        QByteArray text;
        if (!walk.followLink(folder, reachedName, &text)) {
            if (walk.refused()) {
                m_error = EACCES;
                return;
            }
            if (errno != EINVAL) reached.reset();
            break;
        }
        auto [textFolder, textName] = splitLast(text);
        Fd next(walk.openFolder(folder, textFolder));
        if (!next.isOpen()) {
            if (walk.refused()) {
                m_error = EACCES;
                return;
            }
            reached.reset();
            break;
        }
        reached.reset(next.release());
        reachedName = textName;
    }
    if (reached.isOpen()) {
        m_folder = reached.release();
        m_name = reachedName;
    } else {
        m_folder = given.release();
        m_name = name;
    }
}

SaveTarget::~SaveTarget() {
    if (m_folder >= 0) ::close(m_folder);
}
