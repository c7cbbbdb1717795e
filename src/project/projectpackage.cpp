/*
 * Reads and writes the package format described in the header through a single QFile. Writing goes
 * to an ExportTarget's working file: addFile appends one entry at a time and truncates back to the
 * entry's start on any failure, and commit syncs the file and puts it at the final path. Reading
 * checks the file header, then walks entry headers with readEntryHeader, which leaves the position
 * at the entry's data on success and unchanged on failure. Each copy uses its own heap buffer and
 * shares the atomic cancel flag and byte counter with other threads.
 */
#include "project/projectpackage.h"

#include "platform/files/atomicfile.h"
#include "platform/files/exporttarget.h"
#include "platform/files/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

// The file header is these 8 bytes followed by kPackageVersion as a little-endian int64,
// kFileHeaderSize bytes in all.
constexpr char kPackageMagic[8] = {'Q', 'P', 'K', ' ', ' ', ' ', ' ', ' '};
constexpr qint64 kPackageVersion = 0;
// Second word of every entry; any other value makes the entry header damaged.
constexpr quint32 kEntryTag = 0x55AA;
constexpr int kFileHeaderSize = 16;
// Offsets inside the L header bytes that follow the length and tag word.
constexpr int kSizeField = 0;
constexpr int kCreatedField = 8;
constexpr int kModifiedField = 16;
constexpr int kReservedField = 24;
constexpr int kNameField = 32;

void appendInt64(QByteArray &bytes, qint64 value)
{
    char le[8];
    qToLittleEndian<qint64>(value, le);
    bytes.append(le, 8);
}

qint64 int64At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint64>(bytes.constData() + offset);
}

// The writer appends this value as the header's last byte, so the XOR of a whole intact header is
// 0. Example: bytes that XOR to 0x5A get checksum 0x5A, and 0x5A ^ 0x5A = 0.
char xorOf(const char *data, qint64 size)
{
    char x = 0;
    for (qint64 i = 0; i < size; ++i)
        x ^= data[i];
    return x;
}

// An invalid time is stored as 0, which the reader turns back into the epoch rather than an
// invalid time.
qint64 msecsOf(const QDateTime &time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

QByteArray packageFileHeader()
{
    QByteArray bytes(kPackageMagic, sizeof(kPackageMagic));
    appendInt64(bytes, kPackageVersion);
    return bytes;
}

// Null instead of an exception when the allocation fails; callers then fail with "Out of memory".
std::unique_ptr<char[]> allocateCopyBuffer()
{
    return std::unique_ptr<char[]>(new (std::nothrow) char[ProjectPackage::kCopyBufferSize]);
}

} // namespace

ProjectPackage::ProjectPackage() : m_cancel(0), m_copied(0) {}

// Uses abandon, not close: a package being written that was never committed is discarded with the
// object.
ProjectPackage::~ProjectPackage()
{
    abandon();
}

// Per-package state is reset before anything can fail, so a failed open leaves no entry of an
// earlier package current. m_nameTooLong is reset only when opening for writing.
bool ProjectPackage::open(const QString &path, bool write)
{
    if (m_device && m_device->isOpen())
        return fail(QStringLiteral("A package file is already open"));

    m_copied.storeRelease(0);
    m_device.reset();
    m_writeMode = write;
    m_entrySize = 0;
    m_entryName.clear();
    m_entryCreated = QDateTime();
    m_entryModified = QDateTime();
    m_dataOffset = -1;
    m_error.clear();
    m_atEnd = false;

    // A FIFO would block the open until a writer comes.
    if (!write && plat::files::isSpecialFile(path))
        return fail(QStringLiteral("Cannot open the package file: Not a regular file"));
    if (write) {
        // An older package at the path stays whole until the new one is complete.
        m_target = std::make_unique<plat::files::ExportTarget>(path);
        m_nameTooLong = false;
        if (!m_target->reserve()) {
            m_nameTooLong = m_target->nameTooLong();
            m_target.reset();
            return fail(QStringLiteral("Cannot open the package file: Cannot create a file in its "
                                       "folder"));
        }
    }
    m_device = std::make_unique<QFile>(write ? m_target->workingPath() : path);
    // Writing bypasses QIODevice's own buffer, so each write reaches the file before the call
    // returns its count.
    const bool opened =
        write ? m_device->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
              : m_device->open(QIODevice::ReadOnly);
    if (!opened) {
        const QString reason = m_device->errorString();
        abandon();
        return fail(QStringLiteral("Cannot open the package file: ") + reason);
    }

    m_device->seek(0);
    if (write)
        return true;
    // A package with no entries fails here with isAtEnd() true; after a failed check the read
    // device stays open.
    return readFileHeader() && readEntryHeader();
}

// Flushes on the Qt side, then fsyncs the descriptor, so the bytes are on disk before commit
// renames the file.
bool ProjectPackage::sync()
{
    if (!isOpen() || !m_writeMode)
        return fail(QStringLiteral("The package is not open for writing"));
    if (!m_device->flush() || ::fsync(m_device->handle()) != 0)
        return fail(QStringLiteral("Cannot write the package: ") + m_device->errorString());
    return true;
}

// The device is closed and released before the target commits, so a close error counts and abandon
// afterwards only discards the working file.
bool ProjectPackage::commit()
{
    if (!isOpen() || !m_writeMode || !m_target)
        return fail(QStringLiteral("The package is not open for writing"));
    const bool synced = sync();
    m_device->close();
    const bool closed = m_device->error() == QFileDevice::NoError;
    m_device.reset();
    if (!synced || !closed || !m_target->commit()) {
        abandon();
        return fail(QStringLiteral("Cannot write the package: the file could not be completed"));
    }
    m_target.reset();
    return true;
}

// Commits a package being written and open; in every other case closes the device and discards any
// leftover ExportTarget.
void ProjectPackage::close()
{
    if (m_target && isOpen()) {
        commit();
        return;
    }
    abandon();
}

void ProjectPackage::abandon()
{
    if (m_device) {
        m_device->close();
        m_device.reset();
    }
    if (m_target) {
        m_target->discard();
        m_target.reset();
    }
}

bool ProjectPackage::isOpen() const
{
    return m_device && m_device->isOpen();
}

void ProjectPackage::writeFileHeader()
{
    if (isOpen() && m_writeMode)
        m_device->write(packageFileHeader());
}

// Writes the entry header, then the data, checking each step; on failure rollBack truncates to
// start, which for the first entry also removes the file header written here. m_copied keeps the
// bytes counted before a rollback.
bool ProjectPackage::addFile(const QString &sourcePath, const QString &entryName)
{
    if (!isOpen() || !m_writeMode)
        return fail(QStringLiteral("The package is not open for writing"));
    const QFileInfo info(sourcePath);
    if (!info.isFile())
        return fail(QStringLiteral("The source file does not exist: ") + sourcePath);
    if (!isValidEntryName(entryName))
        return fail(QStringLiteral("Invalid entry name: ") + entryName);

    const qint64 size = info.size();
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.metadataChangeTime();

    // Four int64 fields (32 bytes), the UTF-8 name, a terminator and the checksum: the length is
    // kMinHeaderLength plus the name's bytes, so "a.mp4" gives 34 + 5 = 39.
    QByteArray header;
    appendInt64(header, size);
    appendInt64(header, msecsOf(created));
    appendInt64(header, msecsOf(info.lastModified()));
    appendInt64(header, 0);
    header.append(entryName.toUtf8());
    header.append('\0');
    header.append(xorOf(header.constData(), header.size()));

    char word[8];
    qToLittleEndian<quint32>(quint32(header.size()), word);
    qToLittleEndian<quint32>(kEntryTag, word + 4);

    // Position 0 means nothing is written yet, so the file header goes first.
    const qint64 start = m_device->pos();
    if (start == 0) {
        const QByteArray fileHeader = packageFileHeader();
        if (m_device->write(fileHeader) != fileHeader.size()) {
            rollBack(start);
            return fail(QStringLiteral("Cannot write the package: ") + m_device->errorString());
        }
    }
    if (m_device->write(word, 8) != 8 || m_device->write(header) != header.size()) {
        rollBack(start);
        return fail(QStringLiteral("Cannot write the package: ") + m_device->errorString());
    }

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        rollBack(start);
        return fail(QStringLiteral("Cannot open the source file: ") + source.errorString());
    }
    const std::unique_ptr<char[]> buffer = allocateCopyBuffer();
    if (!buffer) {
        rollBack(start);
        return fail(QStringLiteral("Out of memory"));
    }

    // Exactly the size the header promises is copied, and a source that turns out longer or
    // shorter fails, so an entry's data never disagrees with its header.
    qint64 remaining = size;
    // Cancel is tested before every chunk, also when remaining is already 0, so a cancel stops
    // even an empty or fully copied entry; testAndSet clears the request so it stops one copy
    // only.
    for (;;) {
        if (m_cancel.testAndSetOrdered(1, 0)) {
            rollBack(start);
            return fail(QStringLiteral("Canceled"));
        }
        if (remaining == 0)
            break;
        const qint64 got = source.read(buffer.get(), std::min(remaining, kCopyBufferSize));
        if (got <= 0) {
            rollBack(start);
            return fail(QStringLiteral("Cannot read the source file: ") + sourcePath);
        }
        if (m_device->write(buffer.get(), got) != got) {
            rollBack(start);
            return fail(QStringLiteral("Cannot write the package: ") + m_device->errorString());
        }
        m_copied.fetchAndAddOrdered(got);
        remaining -= got;
    }
    // Any further readable byte means the source grew past the size promised in the header.
    char extra;
    if (source.read(&extra, 1) != 0) {
        rollBack(start);
        return fail(QStringLiteral("The source file changed while it was added: ") + sourcePath);
    }
    source.close();
    return true;
}

// Rereads the file header and the first entry header, as open does for reading.
bool ProjectPackage::rewind()
{
    if (!isOpen() || m_writeMode)
        return fail(QStringLiteral("The package is not open for reading"));
    if (!m_device->seek(0))
        return fail(QStringLiteral("Cannot seek in the package"));
    return readFileHeader() && readEntryHeader();
}

// Needs a current entry, that is a successful readEntryHeader since open. On failure the position
// returns to the current entry's data and its fields are untouched, as readEntryHeader sets them
// only on success.
bool ProjectPackage::nextEntry()
{
    if (!isOpen() || m_writeMode || m_dataOffset < 0)
        return fail(QStringLiteral("The package is not open for reading"));
    if (!m_device->seek(m_dataOffset + m_entrySize))
        return fail(QStringLiteral("Cannot seek in the package"));
    if (readEntryHeader())
        return true;
    m_device->seek(m_dataOffset);
    return false;
}

QString ProjectPackage::entryName() const
{
    return m_entryName;
}

qint64 ProjectPackage::entrySize() const
{
    return m_entrySize;
}

QDateTime ProjectPackage::entryCreated() const
{
    return m_entryCreated;
}

QDateTime ProjectPackage::entryModified() const
{
    return m_entryModified;
}

// Reads from the device's current position, limited by the end of the file rather than of the
// entry; right after an entry header is read that position is the entry's data.
QByteArray ProjectPackage::read(int n)
{
    if (!isOpen() || n <= 0)
        return QByteArray();
    // Never allocate more than the file can still give.
    const qint64 available = std::max<qint64>(0, m_device->size() - m_device->pos());
    return m_device->read(std::min<qint64>(n, available));
}

// Copies exactly entrySize bytes from the entry's data; the target is committed only once every
// byte is written, so a zero-size entry commits an empty file.
bool ProjectPackage::extractTo(const QString &targetPath)
{
    if (!isOpen() || m_writeMode || m_dataOffset < 0)
        return fail(QStringLiteral("The package is not open for reading"));
    if (!m_device->seek(m_dataOffset))
        return fail(QStringLiteral("Cannot seek in the package"));

    // A temporary file beside the target, renamed on success, removed otherwise: a failed or
    // cancelled copy leaves no partial file.
    plat::files::AtomicFile target(targetPath);
    if (!target.open())
        return fail(QStringLiteral("Cannot create the file: ") + targetPath + QStringLiteral(": ") +
                    target.errorString());
    const std::unique_ptr<char[]> buffer = allocateCopyBuffer();
    if (!buffer) {
        target.cancel();
        return fail(QStringLiteral("Out of memory"));
    }

    QString error;
    qint64 remaining = m_entrySize;
    while (remaining > 0) {
        if (m_cancel.testAndSetOrdered(1, 0)) {
            error = QStringLiteral("Canceled");
            break;
        }
        const qint64 got = m_device->read(buffer.get(), std::min(remaining, kCopyBufferSize));
        if (got <= 0) {
            error = QStringLiteral("The package ends inside the entry ") + m_entryName;
            break;
        }
        if (!target.write(buffer.get(), got)) {
            error = QStringLiteral("Cannot write the file: ") + targetPath + QStringLiteral(": ") +
                    target.errorString();
            break;
        }
        m_copied.fetchAndAddOrdered(got);
        remaining -= got;
    }

    // remaining stays above 0 only after a break that set error.
    if (remaining == 0 && !target.commit())
        error = QStringLiteral("Cannot write the file: ") + targetPath + QStringLiteral(": ") +
                target.errorString();
    if (remaining > 0 || !error.isEmpty()) {
        target.cancel();
        m_device->seek(m_dataOffset);
        return fail(error);
    }
    return true;
}

// The flag stays set until a copy loop consumes it.
void ProjectPackage::cancel()
{
    m_cancel.fetchAndStoreOrdered(1);
}

// Counts across every entry copied since open, so a caller can compare it with the sum of the
// entry sizes.
qint64 ProjectPackage::progress() const
{
    return m_copied.loadAcquire();
}

bool ProjectPackage::nameTooLong() const
{
    return m_nameTooLong;
}

QString ProjectPackage::errorString() const
{
    return m_error;
}

bool ProjectPackage::isAtEnd() const
{
    return m_atEnd;
}

// The empty name passes: the loop never runs and its UTF-8 size is 0. The limit counts bytes, so
// 2048 two-byte characters fit exactly.
bool ProjectPackage::isValidEntryName(const QString &name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F)
            return false;
    }
    return name.toUtf8().size() <= kMaxNameLength;
}

// Reads 16 bytes at the current position; the magic must match and the version must be 0.
bool ProjectPackage::readFileHeader()
{
    char header[kFileHeaderSize];
    if (m_device->read(header, kFileHeaderSize) != kFileHeaderSize)
        return fail(QStringLiteral("The package file is too short"));
    if (std::memcmp(header, kPackageMagic, sizeof(kPackageMagic)) != 0)
        return fail(QStringLiteral("Not a package file"));
    if (qFromLittleEndian<qint64>(header + 8) != kPackageVersion)
        return fail(QStringLiteral("Unsupported package version"));
    return true;
}

// Every check runs before any entry field changes, and damaged seeks back to start, so a failure
// leaves position and current entry as they were.
bool ProjectPackage::readEntryHeader()
{
    const qint64 start = m_device->pos();
    const qint64 fileSize = m_device->size();
    const auto damaged = [&](const QString &why) {
        m_device->seek(start);
        return fail(why);
    };

    char word[8];
    const qint64 got = m_device->read(word, 8);
    // Zero bytes at or past the end is the normal end of the entries; m_atEnd is set after damaged
    // because fail clears it.
    if (got == 0 && start >= fileSize) {
        damaged(QStringLiteral("No further entry in the package"));
        m_atEnd = true;
        return false;
    }
    if (got != 8)
        return damaged(QStringLiteral("The package ends inside an entry header"));
    const quint32 length = qFromLittleEndian<quint32>(word);
    if (qFromLittleEndian<quint32>(word + 4) != kEntryTag)
        return damaged(QStringLiteral("Damaged entry header: wrong tag"));
    // A header shorter than the fixed part, or with a name over kMaxNameLength bytes, is damage;
    // this also caps the read below at 34 + 4096 bytes.
    if (length < kMinHeaderLength || length > kMinHeaderLength + quint32(kMaxNameLength))
        return damaged(QStringLiteral("Damaged entry header: wrong length"));
    // Checked before reading, so a length beyond the rest of the file is rejected without
    // allocating for it.
    if (qint64(length) > fileSize - start - 8)
        return damaged(QStringLiteral("The package ends inside an entry header"));

    const QByteArray header = m_device->read(length);
    if (header.size() != int(length))
        return damaged(QStringLiteral("The package ends inside an entry header"));
    if (xorOf(header.constData(), header.size()) != 0)
        return damaged(QStringLiteral("Damaged entry header: wrong checksum"));
    if (int64At(header, kReservedField) != 0)
        return damaged(QStringLiteral("Damaged entry header: reserved field set"));

    // The first NUL after the fixed fields ends the name and must come before the checksum byte:
    // with length 39 and a 5-byte name the NUL is at 37 and the checksum at 38.
    const int nameEnd = header.indexOf('\0', kNameField);
    if (nameEnd < 0 || nameEnd >= header.size() - 1)
        return damaged(QStringLiteral("Damaged entry header: name not terminated"));
    const qint64 size = int64At(header, kSizeField);
    const qint64 dataOffset = start + 8 + length;
    // The data must fit in the file after this header; a negative size is damage too.
    if (size < 0 || size > fileSize - dataOffset)
        return damaged(QStringLiteral("Damaged entry: data size beyond the end of the package"));
    const QString name = QString::fromUtf8(header.constData() + kNameField, nameEnd - kNameField);
    if (!isValidEntryName(name))
        return damaged(QStringLiteral("Damaged entry: invalid name"));

    m_atEnd = false;
    m_entrySize = size;
    m_entryCreated = QDateTime::fromMSecsSinceEpoch(int64At(header, kCreatedField));
    m_entryModified = QDateTime::fromMSecsSinceEpoch(int64At(header, kModifiedField));
    m_entryName = name;
    m_dataOffset = dataOffset;
    return true;
}

// Truncates the file at position and continues writing there.
void ProjectPackage::rollBack(qint64 position)
{
    m_device->resize(position);
    m_device->seek(position);
}

// Every failure clears m_atEnd; only readEntryHeader's end case sets it again afterwards.
bool ProjectPackage::fail(const QString &error)
{
    m_error = error;
    m_atEnd = false;
    return false;
}
