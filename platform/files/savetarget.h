#pragma once

#include <QByteArray>

// The file a save replaces, found by walking its path a name at a time: each folder is opened relative to
// the one before and held, never through a path again, so a link swapped after its check is not followed,
// and a path of any length is reached. Links are followed as the kernel follows them, with one rule more,
// the one fs.protected_symlinks gives for the last name only and only where the machine turns it on: in a
// sticky folder anyone may write to (like /tmp), a link, for a folder on the way as for the file, is followed
// only when it belongs to the user or to the folder's owner. Another user's link there would otherwise aim
// the save at any file of the user's.
//
// Like QSaveFile, a link as the last name is followed, and the file it names is the one replaced; a link to
// nothing, a loop of links or one that cannot be read is replaced itself.
class SaveTarget {
public:
    explicit SaveTarget(const QByteArray& linuxPath);
    ~SaveTarget();
    SaveTarget(const SaveTarget&) = delete;
    SaveTarget& operator=(const SaveTarget&) = delete;

    // False when a folder on the way is missing, not a folder or cannot be reached; error() says why, EACCES
    // for a link the rule refuses.
    bool isValid() const { return m_folder >= 0; }
    int error() const { return m_error; }
    // The folder that holds the file, opened as a path only (O_PATH), for the *at calls.
    int folder() const { return m_folder; }
    const char* name() const { return m_name.constData(); }

private:
    int m_folder = -1;
    QByteArray m_name;
    int m_error = 0;
};
