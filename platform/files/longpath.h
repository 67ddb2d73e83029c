#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QStringView>

// Files by Linux paths of any length. The kernel takes at most PATH_MAX bytes in one call, and folders nest
// deeper than that; a longer path is reached a piece at a time, each piece opened relative to the folder
// before it, as find does.
namespace LongPath {

// The folder that holds a path and the path's last name in it, for the *at calls (openat, fstatat,
// renameat, unlinkat). A path short enough for one call keeps its folder as the working directory
// (AT_FDCWD) and its whole text as the name, at no cost.
class Location {
public:
    explicit Location(const QByteArray& path);
    ~Location();
    Location(const Location&) = delete;
    Location& operator=(const Location&) = delete;

    // False when the holding folder could not be opened; errno was then set, and error() keeps it.
    bool isValid() const { return m_error == 0; }
    int error() const { return m_error; }
    int folder() const { return m_folder; }
    const char* name() const { return m_name.constData(); }

private:
    int m_folder;
    QByteArray m_name;
    int m_error = 0;
};

// A folder's path and a name in it, joined in one allocation (a walk makes one for every folder of the
// tree); *nameAt is set to where the name starts. "/" and "a" give "/a".
QByteArray child(const QByteArray& folder, QStringView name, qsizetype* nameAt);

// open(2) and stat(2) for a path of any length; on failure -1 or false, with errno set.
int open(const QByteArray& path, int flags, mode_t mode = 0);
bool stat(const QByteArray& path, struct stat* st);

// rename(2) and unlink(2) for paths of any length; false on failure, with errno set.
bool rename(const QByteArray& from, const QByteArray& to);
bool unlink(const QByteArray& path);
// The text of a symbolic link (readlink(2)); a null array on failure, with errno set (EINVAL: not a link).
QByteArray readLink(const QByteArray& path);

}  // namespace LongPath
