#include "platform/files/namedpath.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <climits>
#include <cstdlib>

#include "platform/files/drivemap.h"
#include "platform/files/longpath.h"

namespace NamedPath {

std::optional<Resolved> resolve(const std::string& argument) {
    if (argument.empty()) return std::nullopt;
    const QByteArray given = QByteArray::fromStdString(argument);
    // Relative to the working folder, and with "." and ".." gone, which a drive path cannot hold.
    QByteArray absolute =
        given.startsWith('/') ? given : QFile::encodeName(QDir::currentPath()) + '/' + given;
    absolute = QFile::encodeName(QDir::cleanPath(QFile::decodeName(absolute)));
    // The drives' folders are known by their real paths: a folder reached through a link is matched by its.
    if (char* real = realpath(absolute.constData(), nullptr)) {
        absolute = real;
        std::free(real);
    }
    struct stat st {};
    if (!LongPath::stat(absolute, &st)) return std::nullopt;
    const auto drivePath = DriveMap::fromLinux(absolute);
    if (!drivePath) return std::nullopt;
    const Kind kind = S_ISDIR(st.st_mode) ? Kind::Folder : S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
    return Resolved{*drivePath, kind};
}

}  // namespace NamedPath
