#pragma once

#include <QByteArray>
#include <QObject>

// A growable first-in-first-out byte buffer for one user at a time. Grows by doubling up to
// MaxCapacity; refuses data beyond that.
class blobqueue : public QObject
{
public:
    static constexpr int MaxCapacity = 104857600; // 100 MiB

    explicit blobqueue(QObject *parent = nullptr);
    ~blobqueue() override;

    bool push(const void *bytes, int length);
    bool pop(void *destination, int length);
    // Appends the popped bytes to destination; -1 takes everything queued.
    bool pop(QByteArray &destination, int length = -1);

    int bytesAvailable() const { return writePos - readPos; }
    int capacity() const { return m_capacity; }
    void clear();

private:
    void compactIfHalfRead();

    char *m_buffer = nullptr;
    int m_capacity = 0;
    int readPos = 0;
    int writePos = 0;
};
