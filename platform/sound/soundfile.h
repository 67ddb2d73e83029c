#pragma once

#include <QByteArray>
#include <utility>

// A sound file opened once and read only through its descriptor, so what was checked is what plays. With
// O_NONBLOCK a file that stat calls regular but that waits for data (a link to /proc/kmsg) fails its read
// instead of hanging; FIFOs and devices are refused outright.
class SoundFile {
public:
    explicit SoundFile(const QByteArray& path);
    ~SoundFile() { reset(); }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    qint64 size() const { return m_size; }
    const QByteArray& head() const { return m_head; }
    int fd() const { return m_fd; }
    // Hands the descriptor over to a reader that closes it.
    int release() { return std::exchange(m_fd, -1); }

private:
    void reset();
    int m_fd = -1;
    qint64 m_size = 0;
    QByteArray m_head;
};
