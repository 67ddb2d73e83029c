/*
 * Opens a regular sound file read-only, keeps its size and its first kHeadBytes bytes for
 * sniffing; on any failure the descriptor stays at -1.
 */
#include "platform/sound/soundfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/longpath.h"
#include "platform/sound/soundformat.h"

SoundFile::SoundFile(const QByteArray& path) {
    // stat first, so that a device is never opened (opening some has side effects).
    struct stat st {};
    if (path.isEmpty() || !LongPath::stat(path, &st) || !S_ISREG(st.st_mode)) return;
    m_fd = LongPath::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // Checked again on the descriptor, since the path may name something else by now than at the
    // stat.
    if (m_fd < 0 || fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reset();
        return;
    }
    m_size = st.st_size;
    char head[SoundFormat::kHeadBytes];
    const ssize_t n = pread(m_fd, head, sizeof head, 0);
    m_head = QByteArray(head, n > 0 ? int(n) : 0);
}

void SoundFile::reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}
