#include "platform/files/extendedattributes.h"

#include <sys/xattr.h>

#include <QByteArray>
#include <QList>
#include <cerrno>
#include <optional>

#include "platform/files/accessacl.h"

namespace ExtendedAttributes {

namespace {

// Calls read(buffer, size) until the whole value fits: once for its size, then for its bytes, again when it
// grew in between (ERANGE). nullopt with errno on failure.
template <class Read>
std::optional<QByteArray> readWhole(Read read) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) return std::nullopt;
        if (size == 0) return QByteArray("");
        QByteArray bytes(size, Qt::Uninitialized);
        const ssize_t n = read(bytes.data(), size_t(size));
        if (n >= 0) {
            bytes.truncate(n);
            return bytes;
        }
        if (errno != ERANGE) return std::nullopt;
    }
    return std::nullopt;
}

// The attributes of a file by its descriptor, or, for a path-only one, which the f* calls refuse (EBADF),
// through its link in /proc: the file itself, whatever its path is now.
class Source {
public:
    explicit Source(int fd) : m_fd(fd), m_proc("/proc/self/fd/" + QByteArray::number(fd)) {}

    std::optional<QByteArray> names() const {
        return readWhole([this](char* buffer, size_t size) {
            const ssize_t n = flistxattr(m_fd, buffer, size);
            return n < 0 && errno == EBADF ? listxattr(m_proc.constData(), buffer, size) : n;
        });
    }
    std::optional<QByteArray> value(const char* name) const {
        return readWhole([this, name](char* buffer, size_t size) {
            const ssize_t n = fgetxattr(m_fd, name, buffer, size);
            return n < 0 && errno == EBADF ? getxattr(m_proc.constData(), name, buffer, size) : n;
        });
    }

private:
    int m_fd;
    QByteArray m_proc;
};

}  // namespace

mode_t carry(int from, int to, mode_t mode) {
    const mode_t ownerOnly = mode & 07700;
    const Source source(from);
    const std::optional<QByteArray> names = source.names();
    // A file system without extended attributes has no ACL either; any other failure may hide one.
    if (!names) return errno == ENOTSUP ? mode : ownerOnly;

    mode_t allowed = mode;
    bool aclCarried = false;
    for (const QByteArray& name : names->split('\0')) {
        if (name.isEmpty()) continue;
        const std::optional<QByteArray> value = source.value(name.constData());
        // Gone since the list was read: nothing to carry.
        if (!value && errno == ENODATA) continue;
        const bool copied =
            value && fsetxattr(to, name.constData(), value->constData(), size_t(value->size()), 0) == 0;
        if (name == AccessAcl::kName) {
            aclCarried = copied;
            if (!copied) allowed &= value ? AccessAcl::modeWithout(*value, mode) : ownerOnly;
        } else if (!copied && name.startsWith("system.")) {
            // Other access rules (an NFSv4 ACL) that we cannot read: the owner alone is sure to have been
            // allowed.
            allowed &= ownerOnly;
        }
    }
    // A new file takes its folder's default ACL; the replaced file did not have it, or had one of its own.
    if (!aclCarried && fremovexattr(to, AccessAcl::kName) != 0 && errno != ENODATA && errno != ENOTSUP)
        allowed &= ownerOnly;
    return allowed;
}

}  // namespace ExtendedAttributes
