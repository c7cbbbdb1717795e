#pragma once

#include <QSettings>

namespace plat::files {

// Settings whose file is whole or as it was: Qt's own save renames a cut file into place when
// the disk fills up, so every save here first keeps the previous file under a second name (a
// hard link, which takes no room), reads the new file back, and brings the previous one back
// when the new one does not hold every value. The values stay in memory either way and reach
// the file with the next save that has room.
class GuardedSettings : public QSettings
{
    Q_OBJECT

public:
    using QSettings::QSettings;
    ~GuardedSettings() override;

    // Hides QSettings::sync: callers holding this type get the guarded save.
    void sync();
    // The last save could not write a whole file and the previous one was kept.
    bool lastSaveFailed() const { return m_failed; }

signals:
    // A save kept the previous file after the last one had succeeded: once per run of failed
    // saves, so a full disk is told once and not at every key that changes meanwhile.
    void saveFailed();

protected:
    bool event(QEvent *event) override;

private:
    void guardedSync();
    bool fileHoldsEveryValue() const;

    bool m_failed = false;
    bool m_skipUpdate = false;
    bool m_closing = false;
};

} // namespace plat::files
