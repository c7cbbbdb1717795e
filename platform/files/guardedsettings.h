#pragma once

#include <QSettings>
#include <memory>

namespace plat::files {

// Settings that never make their caller wait for the disk, and whose file is whole or as it
// was. The values live in a copy of the file in memory (a memory file system), which Qt's own
// save writes at once; its bytes then go to DiskWriter, which replaces the file on disk from
// another thread. Objects of the same file in one process share that copy, as they share
// Qt's parsed file, so each sees the others' changes at once.
//
// Qt's save renames a cut file into place when there is no room, so every save of the copy
// first keeps the previous copy under a second name (a hard link, which takes no room), reads
// the new one back, and brings the previous one back when the new one does not hold every
// value. The values stay in memory either way and reach the file with the next save that has
// room.
class GuardedSettings : public QSettings
{
    Q_OBJECT

public:
    // The user's settings file of the organisation and program names, as QSettings() finds it.
    explicit GuardedSettings(QObject *parent = nullptr);
    GuardedSettings(const QString &fileName, QSettings::Format format, QObject *parent = nullptr);
    ~GuardedSettings() override;

    // Hides QSettings::fileName: the file on disk, not its copy in memory.
    QString fileName() const;
    // Hides QSettings::isWritable: whether the file on disk takes a save.
    bool isWritable() const;
    // Hides QSettings::sync: callers holding this type get the guarded save, which hands the
    // file over to be written and returns without waiting for the disk.
    void sync();
    // The last save could not write a whole file and the previous one was kept; the result of
    // the disk write comes back through the event loop.
    bool lastSaveFailed() const;

signals:
    // A save kept the previous file after the last one had succeeded: once per run of failed
    // saves, so a full disk is told once and not at every key that changes meanwhile.
    void saveFailed();

protected:
    bool event(QEvent *event) override;

private:
    // Saves the file Qt writes (the copy); false when it kept the previous one.
    bool guardedSync();
    bool fileHoldsEveryValue() const;
    void handOver();
    void noteResult(bool ok);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace plat::files
