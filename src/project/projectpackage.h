#pragma once

#include <QAtomicInt>
#include <QAtomicInteger>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <memory>

class QFile;

// One file that carries any number of named files ("qpk").
//
// Layout, all integers little-endian:
//   "QPK     " (8 bytes), version 0 (int64), then entries back to back up to the end of file.
//   Entry: header length L (uint32) and tag 0x55AA (uint32), then L header bytes:
//   data size S (int64), created and modified (int64 ms since epoch), reserved 0 (int64),
//   UTF-8 name, 0, checksum (XOR of the header bytes before it), then S data bytes.
//
// Sequential access: a writer appends one file after the other (open(path, true), addFile...,
// close), a reader walks the entries from the first to the last (open(path, false), nextEntry...,
// rewind, read / extractTo, close). The file operations of one package run on one thread; cancel()
// and progress() may be called from any thread while a copy runs. Nothing is logged here: the
// callers log, errorString() says why the last operation failed.
//
// The reader trusts nothing in the file: every length is checked against the file size before
// use, and an entry whose name could act as a path (separators, "." or "..") counts as damaged.
// Entry names are never used as file paths here; extractTo() writes only the target it is given,
// through a temporary file in the target's folder that is renamed on success and removed on
// failure or cancel.
namespace plat::files {
class ExportTarget;
}

class ProjectPackage
{
public:
    static constexpr const char kFileSuffix[] = "qpk";
    static constexpr qint64 kCopyBufferSize = 1024 * 1024;
    // Fixed header fields, the name's terminator and the checksum.
    static constexpr quint32 kMinHeaderLength = 34;
    // Entry names are file names or uuids; anything longer than this is damage.
    static constexpr int kMaxNameLength = 4096;

    ProjectPackage();
    ~ProjectPackage();
    ProjectPackage(const ProjectPackage &) = delete;
    ProjectPackage &operator=(const ProjectPackage &) = delete;

    // Opens the package: for writing (a new working file beside the path, nothing written yet; a
    // file already at the path stays until commit) or for reading (checks the file header and
    // reads the first entry's header). False when a package is already open, the file cannot be
    // opened or the reading checks fail.
    bool open(const QString &path, bool write);
    // A written package's bytes to disk (the slow half of commit, for a worker thread).
    bool sync();
    // A written package: syncs it and renames it over the path. False, nothing at the path
    // changed and the working file removed, when that fails.
    bool commit();
    // Closes the file; a written package is committed. The current entry's fields keep their
    // values.
    void close();
    // Closes the file; a written package is removed and the path stays as it was.
    void abandon();
    bool isOpen() const;

    // Appends the source file as the entry entryName. On any failure (write error, source read
    // error, cancel) the package is truncated back to where the entry began.
    bool addFile(const QString &sourcePath, const QString &entryName);
    // Writes the magic and version 0 at the current position (addFile does this itself).
    void writeFileHeader();

    // Back to the first entry (checks the file header again).
    bool rewind();
    // Moves to the following entry; false at the end of the package or on a damaged header, the
    // current entry then stays current.
    bool nextEntry();

    QString entryName() const;
    qint64 entrySize() const;
    QDateTime entryCreated() const;
    QDateTime entryModified() const;

    // Up to n bytes from the current position; empty without a device.
    QByteArray read(int n);
    // Copies the current entry's data into targetPath. False on a short copy, a write error or a
    // cancel; the target is then left as it was and the position is back at the entry's data.
    bool extractTo(const QString &targetPath);

    // Asks the running copy (addFile or extractTo) to stop. Any thread.
    void cancel();
    // Data bytes copied by addFile and extractTo since the last open. Any thread.
    qint64 progress() const;

    // Why the last failing operation failed (empty before any failure).
    QString errorString() const;
    // The last open for writing failed because the file's name is longer than its folder's file
    // system takes.
    bool nameTooLong() const;
    // The last entry header read found the end of the package rather than a header: the entries
    // were walked to the end, none is damaged.
    bool isAtEnd() const;

    // A name the writer accepts and the reader takes: empty, or one path component without
    // separators or control characters, not "." or "..", at most kMaxNameLength UTF-8 bytes.
    static bool isValidEntryName(const QString &name);

private:
    bool readFileHeader();
    bool readEntryHeader();
    void rollBack(qint64 position);
    bool fail(const QString &error);

    QAtomicInt m_cancel;
    QAtomicInteger<qint64> m_copied;
    std::unique_ptr<QFile> m_device;
    std::unique_ptr<plat::files::ExportTarget> m_target;
    bool m_nameTooLong = false;
    bool m_writeMode = false;
    QDateTime m_entryModified;
    QDateTime m_entryCreated;
    qint64 m_entrySize = 0;
    QString m_entryName;
    qint64 m_dataOffset = -1;
    QString m_error;
    bool m_atEnd = false;
};
