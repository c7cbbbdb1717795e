#pragma once

#include <QByteArray>
#include <QString>

// Files named from outside the program (media, project files, favourites, definitions) are opened
// only when they are regular files: a FIFO blocks the open until a writer comes, a link to a device
// such as /dev/zero never ends, and neither may stall the program or fill its memory.
namespace plat::files {

// The path names a regular file once links are followed. Resource paths (":/...") count as
// regular when they exist.
bool isRegularFile(const QString &path);

// Something exists at the path (links followed) that is not a regular file: a FIFO, a device, a
// socket or a folder. A missing path is not special, so callers keep their own "not found" road.
bool isSpecialFile(const QString &path);

// The whole content of a regular file of at most maxBytes. Never blocks on a special file, which
// fails like a file over the limit: nothing is read and the error says why.
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes,
                     QString *error = nullptr);

} // namespace plat::files
