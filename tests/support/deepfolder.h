#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <vector>

// A folder nested inside base until its path is longer than minBytes, deeper than one system call reaches
// (mkdir -p fails there): each level is made and opened relative to the one above. The levels are removed
// the same way when it goes, since a recursive removal by path cannot reach them.
class DeepFolder {
public:
    DeepFolder(const QString& base, qsizetype minBytes) : m_path(QFile::encodeName(base)) {
        const QByteArray level(200, 'd');
        int at = open(m_path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        while (at >= 0 && m_path.size() <= minBytes) {
            if (mkdirat(at, level.constData(), 0700) != 0) break;
            m_levels.push_back(at);
            at = openat(at, level.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            m_path += '/' + level;
        }
        m_bottom = at;
        EXPECT_GT(m_path.size(), minBytes) << "the deep folder could not be made";
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;
    ~DeepFolder() {
        if (m_bottom >= 0) {
            clear(m_bottom);
            close(m_bottom);
        }
        const QByteArray level(200, 'd');
        while (!m_levels.empty()) {
            unlinkat(m_levels.back(), level.constData(), AT_REMOVEDIR);
            close(m_levels.back());
            m_levels.pop_back();
        }
    }

    // The Linux path of the innermost folder.
    const QByteArray& path() const { return m_path; }
    bool isValid() const { return m_bottom >= 0 && !m_levels.empty(); }

    // Files in the innermost folder.
    bool write(const char* name, const QByteArray& bytes, mode_t mode = 0644) const {
        const int fd = openat(m_bottom, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        if (fd < 0) return false;
        const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        close(fd);
        return whole;
    }
    QByteArray read(const char* name) const {
        QFile file;
        const int fd = openat(m_bottom, name, O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0) close(fd);
            return "(cannot be read)";
        }
        return file.readAll();
    }
    QStringList names() const {
        QStringList result;
        const int fd = openat(m_bottom, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return result;
        DIR* dir = fdopendir(fd);
        while (const dirent* entry = readdir(dir)) {
            const QByteArray name = entry->d_name;
            if (name != "." && name != "..") result << QFile::decodeName(name);
        }
        closedir(dir);
        result.sort();
        return result;
    }
    bool remove(const char* name) const { return unlinkat(m_bottom, name, 0) == 0; }
    bool link(const char* name, const char* target) const { return symlinkat(target, m_bottom, name) == 0; }
    int stat(const char* name, struct stat* st) const { return fstatat(m_bottom, name, st, 0); }

private:
    // The innermost folder holds only what the tests put there: files, links, perhaps a folder of files.
    static void clear(int folder) {
        const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        DIR* dir = fdopendir(fd);
        while (const dirent* entry = readdir(dir)) {
            const QByteArray name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (unlinkat(folder, name.constData(), 0) != 0) {
                const int sub = openat(folder, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (sub >= 0) {
                    clear(sub);
                    close(sub);
                }
                unlinkat(folder, name.constData(), AT_REMOVEDIR);
            }
        }
        closedir(dir);
    }

    QByteArray m_path;
    std::vector<int> m_levels;  // each level's parent, outermost first
    int m_bottom = -1;
};
