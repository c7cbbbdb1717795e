/*
 * Implements the byte queue over one malloc'd buffer. push appends at writePos, the pop overloads
 * copy out from readPos, and compactIfHalfRead slides unread bytes to the front once half the
 * capacity has been consumed. The buffer is allocated on the first non-empty push and freed only
 * by the destructor.
 */
#include "shared/blobqueue.h"

#include <cstdlib>
#include <cstring>

blobqueue::blobqueue(QObject *parent) : QObject(parent) {}

blobqueue::~blobqueue()
{
    std::free(m_buffer);
}

bool blobqueue::push(const void *bytes, int length)
{
    // A negative length, or a null source with data, is refused; an empty push succeeds without
    // allocating.
    if (length < 0 || (length > 0 && !bytes))
        return false;
    if (length == 0)
        return true;

    if (!m_buffer) {
        // Room for ten such pushes, but never above the cap.
        const qint64 initial = qMin<qint64>(qint64(length) * 10, MaxCapacity);
        // Refuses a first push that would fill the whole cap: at 100 MiB or more, ten times the
        // length is capped to MaxCapacity, which is then not above the length.
        if (initial <= length)
            return false;
        m_buffer = static_cast<char *>(std::malloc(size_t(initial)));
        if (!m_buffer)
            return false;
        m_capacity = int(initial);
        readPos = 0;
        writePos = 0;
    }

    // Growth is needed unless the room is strictly above the length. For example, with capacity
    // 100, writePos 80 and a 50-byte push, the buffer doubles to 200, leaving 120.
    if (qint64(m_capacity) - writePos <= length) {
        // Double until the data fits: a single doubling may not be enough for a large push.
        qint64 grown = m_capacity;
        while (grown - writePos <= length) {
            grown *= 2;
            if (grown > MaxCapacity)
                return false;
        }
        char *bigger = static_cast<char *>(std::malloc(size_t(grown)));
        if (!bigger)
            return false;
        // Copies everything up to writePos, read bytes included, so readPos stays valid in the new
        // buffer.
        std::memcpy(bigger, m_buffer, size_t(writePos));
        std::free(m_buffer);
        m_buffer = bigger;
        m_capacity = int(grown);
    }

    std::memcpy(m_buffer + writePos, bytes, size_t(length));
    writePos += length;
    return true;
}

bool blobqueue::pop(void *destination, int length)
{
    if (length < 0 || length > bytesAvailable())
        return false;
    if (length > 0) {
        if (!destination)
            return false;
        std::memcpy(destination, m_buffer + readPos, size_t(length));
        readPos += length;
    }
    // Runs after every successful pop, even one of zero bytes.
    compactIfHalfRead();
    return true;
}

bool blobqueue::pop(QByteArray &destination, int length)
{
    if (length == -1)
        length = bytesAvailable();
    if (length < 0 || length > bytesAvailable())
        return false;
    if (length > 0) {
        destination.append(m_buffer + readPos, length);
        readPos += length;
    }
    compactIfHalfRead();
    return true;
}

void blobqueue::clear()
{
    // Keeps the buffer and its capacity for reuse.
    readPos = 0;
    writePos = 0;
}

void blobqueue::compactIfHalfRead()
{
    // Compacts once readPos reaches half the capacity. With capacity 1000 and readPos 500, the
    // unread bytes move to offset 0.
    if (!m_buffer || 2 * qint64(readPos) < m_capacity)
        return;
    const int unread = writePos - readPos;
    std::memmove(m_buffer, m_buffer + readPos, size_t(unread));
    writePos = unread;
    readPos = 0;
}
