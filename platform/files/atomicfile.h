#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace plat::files {

// A file that replaces another only once it is complete on disk: the bytes go to a new file
// beside the target, every write, the sync and the close are checked, and the new file is renamed
// over the target only after all of them succeeded. Until then, and after any failure, the old
// file is untouched and the new one is removed. A full disk, a file-size limit or an I/O error
// therefore never leaves an empty or cut file where a complete one was.
class AtomicFile
{
public:
    // A symbolic link at the path is kept: its target is the file replaced.
    explicit AtomicFile(const QString &path);
    // Abandons an uncommitted file.
    ~AtomicFile();

    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Off for files that are made again when missing or unreadable (caches): commit then
    // renames without waiting for the disk. A crash of the program still never leaves the target
    // half written; a power cut may leave it empty or cut. On by default.
    void setDurable(bool durable);

    // Creates the new file; false with errorString() when the folder does not take it.
    bool open();
    // All of the bytes or a failure; after one failure every later write and the commit fail.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Syncs, closes and renames the new file over the target.
    bool commit();
    // Removes the new file and leaves the target as it was.
    void cancel();

    QString errorString() const;

    // The whole file in one call: open, write, commit.
    static bool writeAll(const QString &path, const QByteArray &bytes, QString *error = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace plat::files
