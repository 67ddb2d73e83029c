#pragma once

#include <QByteArray>
#include <QIODevice>

// Reads a device at any offset through one block of it held in memory: libheif and the box walk ask for a
// few bytes at a time, and each ask would otherwise be a read of its own.
class BlockReader {
public:
    explicit BlockReader(QIODevice& device) : m_device(device) {}

    qint64 size() const { return m_device.size(); }
    // Copies `bytes` bytes at offset into data; false when the device does not give them all.
    bool read(qint64 offset, char* data, qint64 bytes);
    // The same into an array; null when they cannot all be read.
    QByteArray read(qint64 offset, qint64 bytes);

    static constexpr qint64 kBlockBytes = 64 << 10;

private:
    bool readDevice(qint64 offset, char* data, qint64 bytes);

    QIODevice& m_device;
    QByteArray m_block;
    qint64 m_blockAt = 0;
};
