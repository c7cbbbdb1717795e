#pragma once

#include <QString>

namespace plat::files {

// The file of one export (a video, a project package). It is written under a working name of its
// own in the target's folder and takes the target's name only once it is complete, so the target
// never holds a partial file and an older file there stays until the new one replaces it.
class ExportTarget
{
public:
    explicit ExportTarget(const QString &target);

    // Creates the working file, a new name that keeps the target's suffix (the writers tell the
    // container by it); false when the folder takes no new file.
    bool reserve();
    const QString &target() const { return m_target; }
    // Empty until reserved.
    const QString &workingPath() const { return m_working; }
    // Renames the working file (which its writer closed and synced) over the target; false,
    // the working file staying, when it cannot.
    bool commit();
    // Removes the working file.
    void discard();

private:
    QString m_target;
    QString m_working;
};

} // namespace plat::files
