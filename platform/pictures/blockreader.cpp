/*
 * BlockReader keeps one block, of at most kBlockBytes, read from the offset of the last read it
 * could not serve. Small reads inside that block are copied from memory, small reads outside it
 * load a new block, and reads of a whole block or more go straight to the device.
 */
#include "platform/pictures/blockreader.h"

#include <algorithm>
#include <cstring>

bool BlockReader::read(qint64 offset, char* data, qint64 bytes) {
    // The check is written as bytes > size() - offset so that offset + bytes cannot overflow.
    if (offset < 0 || bytes < 0 || bytes > size() - offset) return false;
    if (bytes == 0) return true;
    if (offset >= m_blockAt && offset + bytes <= m_blockAt + m_block.size()) {
        std::memcpy(data, m_block.constData() + (offset - m_blockAt), size_t(bytes));
        return true;
    }
    // Reads this large bypass the block and leave it as it was.
    if (bytes >= kBlockBytes) return readDevice(offset, data, bytes);
    // The block is cut at the end of the device. Example: size 100000 and offset 90000 load 10000
    // bytes, which is still no fewer than the bytes checked above.
    const qint64 block = std::min(kBlockBytes, size() - offset);
    m_block.resize(block);
    if (!readDevice(offset, m_block.data(), block)) {
        // A failed load leaves an empty block; with zero-byte reads answered earlier, an empty
        // block never matches a request.
        m_block.clear();
        return false;
    }
    m_blockAt = offset;
    std::memcpy(data, m_block.constData(), size_t(bytes));
    return true;
}

QByteArray BlockReader::read(qint64 offset, qint64 bytes) {
    if (offset < 0 || bytes < 0 || bytes > size() - offset) return {};
    QByteArray out(bytes, Qt::Uninitialized);
    return read(offset, out.data(), bytes) ? out : QByteArray();
}

bool BlockReader::readDevice(qint64 offset, char* data, qint64 bytes) {
    if (!m_device.seek(offset)) return false;
    // An unbuffered device may give less than asked at a time.
    for (qint64 given = 0; given < bytes;) {
        const qint64 n = m_device.read(data + given, bytes - given);
        // A read of zero or less, at end of data or on error, fails the whole request.
        if (n <= 0) return false;
        given += n;
    }
    return true;
}
