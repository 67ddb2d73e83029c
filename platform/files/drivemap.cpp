#include "platform/files/drivemap.h"

#include <pthread.h>

#include <QFile>
#include <cstdlib>
#include <optional>

#include "common/drivepath.h"
#include "common/utf8.h"

namespace DriveMap {

namespace {

QByteArray resolveFolder(QByteArray folder) {
    // Relative folders would move with the working directory; links are resolved so fromLinux can match. A
    // folder realpath cannot resolve (one deeper than PATH_MAX) is kept as given.
    if (char* resolved = realpath(folder.constData(), nullptr)) {
        folder = resolved;
        std::free(resolved);
    }
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    return folder;
}

// Paths are mapped once per folder during a walk, so the resolved folder is kept until its setting changes.
struct Cached {
    QByteArray setting;
    QByteArray folder;
    bool valid = false;
};

// One set per thread: the player reads its lists on a thread of its own while the window comes up. Held
// through a thread key, not thread_local: a thread_local with a destructor takes the dynamic loader's lock on
// its first use in a thread, and the player's first step waited there for the sound libraries being loaded.
Cached* threadCache() {
    static const std::optional<pthread_key_t> key = []() -> std::optional<pthread_key_t> {
        pthread_key_t made;
        if (pthread_key_create(&made, [](void* cache) { delete[] static_cast<Cached*>(cache); }) != 0)
            return std::nullopt;
        return made;
    }();
    if (!key) return nullptr;
    auto* cache = static_cast<Cached*>(pthread_getspecific(*key));
    if (!cache) {
        cache = new Cached[26];
        if (pthread_setspecific(*key, cache) != 0) {
            delete[] cache;
            return nullptr;
        }
    }
    return cache;
}

QByteArray folderOf(char letter) {
    static const char* names[26] = {
        "DRIVE_A", "DRIVE_B", "DRIVE_C", "DRIVE_D", "DRIVE_E", "DRIVE_F", "DRIVE_G", "DRIVE_H", "DRIVE_I",
        "DRIVE_J", "DRIVE_K", "DRIVE_L", "DRIVE_M", "DRIVE_N", "DRIVE_O", "DRIVE_P", "DRIVE_Q", "DRIVE_R",
        "DRIVE_S", "DRIVE_T", "DRIVE_U", "DRIVE_V", "DRIVE_W", "DRIVE_X", "DRIVE_Y", "DRIVE_Z"};
    const int index = letter - 'a';
    // Read in place: this runs several times per folder of a walk, and a copy of the setting each time
    // shows.
    const char* raw = std::getenv(names[index]);
    QByteArrayView setting(raw ? raw : "");
    if (setting.isEmpty()) {
        // HOME itself: Qt's home path falls back to "/", and a whole-drive search would then walk the system.
        if (letter == 'c') {
            const char* home = std::getenv("HOME");
            setting = QByteArrayView(home ? home : "");
        }
        if (letter == 'z') setting = "/";
    }
    Cached* cache = threadCache();
    // No thread key to be had: resolved each time.
    if (!cache) return setting.isEmpty() ? QByteArray() : resolveFolder(setting.toByteArray());
    Cached& entry = cache[index];
    if (!entry.valid || entry.setting != setting) {
        entry.setting = setting.toByteArray();
        entry.folder = setting.isEmpty() ? QByteArray() : resolveFolder(entry.setting);
        entry.valid = true;
    }
    return entry.folder;
}

}  // namespace

QStringList drives() {
    QStringList result;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (!folderOf(letter).isEmpty()) result << QString(QChar(letter)) + u':';
    }
    return result;
}

std::optional<QByteArray> toLinux(const QString& drivePath) {
    const auto normal = DrivePath::normalize(drivePath);
    if (!normal) return std::nullopt;
    QByteArray folder = folderOf(char(normal->at(0).unicode()));
    if (folder.isEmpty()) return std::nullopt;
    if (normal->size() == 3) return folder;
    QByteArray rest = QStringView(*normal).mid(3).toUtf8();
    rest.replace('\\', '/');
    return (folder == "/" ? QByteArray() : folder) + '/' + rest;
}

std::optional<QString> fromLinux(const QByteArray& linuxPath) {
    QByteArray path = linuxPath;
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    char best = 0;
    qsizetype bestLength = -1;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const QByteArray folder = folderOf(letter);
        if (folder.isEmpty()) continue;
        const bool holds =
            path == folder || folder == "/" || (path.startsWith(folder) && path.at(folder.size()) == '/');
        // The deepest folder wins; among equals the first letter, so "c:" beats "z:" only by depth.
        if (holds && folder.size() > bestLength) {
            best = letter;
            bestLength = folder.size();
        }
    }
    if (!best) return std::nullopt;
    const QByteArray rest = bestLength == 1 ? path.mid(1) : path.mid(bestLength + 1);
    QString result = QString(QChar(best)) + QStringLiteral(":\\");
    bool first = true;
    for (const QByteArray& name : rest.split('/')) {
        if (name.isEmpty()) continue;
        // "." and ".." would be resolved against the drive path later, not the Linux one, and so name another
        // file than the one chosen; callers clean their paths first.
        if (!isWritableName(name) || name == "." || name == "..") return std::nullopt;
        if (!first) result += u'\\';
        result += utf8ToText(name);
        first = false;
    }
    return result;
}

bool isWritableName(QByteArrayView name) {
    // One pass for the ASCII names most are; the others are checked as UTF-8 too.
    bool ascii = true;
    for (char c : name) {
        if (c == '\\' || c == '\n' || c == '\r') return false;
        ascii &= (c & 0x80) == 0;
    }
    return ascii || isValidUtf8(name);
}

}  // namespace DriveMap
