#pragma once

#include <QString>
#include <functional>

namespace plat::files {

// The file of one export (a video, a project package). It is written under a working name of its
// own in the target's folder and takes the target's name only once it is complete, so the target
// never holds a partial file and an older file there stays until the new one replaces it.
class ExportTarget
{
public:
    explicit ExportTarget(const QString &target);

    // Creates the working file, a new name that keeps the target's suffix (the writers tell the
    // container by it) and fits the folder's file system whenever the target's name does; false
    // when the folder takes no new file or the target's name is too long for it.
    bool reserve();
    // After a failed reserve: the target's own name is longer than its file system takes.
    bool nameTooLong() const { return m_nameTooLong; }
    const QString &target() const { return m_target; }
    // Empty until reserved.
    const QString &workingPath() const { return m_working; }
    // Syncs the working file (which its writer closed), renames it over the target and syncs the
    // folder, so that after a power cut the target holds the old file or the whole new one;
    // false, the working file staying, when it cannot. `mayReplace`, asked after the sync and
    // just before the rename, can still refuse it.
    bool commit(const std::function<bool()> &mayReplace = {});
    // Removes the working file.
    void discard();

private:
    QString m_target;
    QString m_working;
    bool m_nameTooLong = false;
};

} // namespace plat::files
