#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace plat::files {

// Writes whole files on a thread of its own, so that whoever hands the bytes over never waits
// for the disk: a busy disk takes a second and more for the syncs of one small file. Each file
// is written as AtomicFile writes it (the previous whole file stays until the new one is whole
// on disk). The files are written in the order they were handed over; a newer snapshot of a
// file that still waits replaces the older one, so the latest state is the one that lands.
class DiskWriter : public QObject
{
    Q_OBJECT

public:
    // The one writer of the process; made by the first caller, it writes what is left at exit.
    static DiskWriter *instance();
    ~DiskWriter() override;

    // Queues the whole new content of the file at path and returns its number, which written()
    // carries.
    quint64 write(const QString &path, const QByteArray &bytes);
    // The content handed over for path that is not on disk yet: what a read of the file means to
    // see. False when nothing for path waits.
    bool pendingContent(const QString &path, QByteArray *bytes = nullptr) const;
    // Waits until everything handed over so far is written or has failed; false when the time
    // ran out first (negative: no limit).
    bool flush(int timeoutMs = -1);

    // Waits until nothing for path waits to be written; false with the reason when its last
    // write failed. For workers that go on with the file.
    bool waitFor(const QString &path, QString *error = nullptr);
    // Whether the file's last write failed and nothing newer for it waits, without waiting: the
    // disk then holds an older file than what was handed over, and the next snapshot has to
    // carry everything again.
    bool lastWriteFailed(const QString &path) const;
    // Drops what waits to be written to path, for a file about to be removed; a write of it under
    // way ends first.
    void discard(const QString &path);

    // Holds the writes back until released, as a disk that does not answer would: for the tests
    // of the callers that must not wait for it.
    void setHeld(bool held);

signals:
    // Sent from the writing thread once the file is on disk or could not be written whole.
    void written(const QString &path, quint64 number, bool ok, const QString &error);

private:
    DiskWriter();
    void run();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace plat::files
