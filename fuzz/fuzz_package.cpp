// Feeds arbitrary bytes to the package reader as a package file: walks every entry, extracts each
// into a scratch folder and checks that nothing but the asked-for targets appears there and that
// each target holds exactly the entry's size. Then writes the input as one entry and reads it back.
#include "project/projectpackage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// One scratch folder serves every input. Without it nothing can be written, so the process aborts.
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir;
}

// A failed condition traps at once, and the fuzzer records it as a crash for this input.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void writeAll(const QString &path, const char *data, size_t size)
{
    QFile file(path);
    // Truncating means no tail of a longer, earlier input is left behind.
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(data, qint64(size)) == qint64(size));
}

void fuzzReader(const QString &path, const QString &outDir)
{
    ProjectPackage package;
    // A package that fails to open must report why.
    if (!package.open(path, false)) {
        check(!package.errorString().isEmpty());
        return;
    }
    const qint64 fileSize = QFileInfo(path).size();
    qint64 total = 0;
    int count = 0;
    // The first entry is current right after open. Each entry's size must fit in the file, and at
    // most 10000 entries are walked.
    do {
        check(package.entrySize() >= 0 && package.entrySize() <= fileSize);
        check(ProjectPackage::isValidEntryName(package.entryName()));
        total += package.entrySize();
        ++count;
    } while (package.nextEntry() && count < 10000);
    // The entry sizes added together cannot exceed the file size.
    check(total <= fileSize);

    check(package.rewind());
    const QByteArray first = package.read(int(package.entrySize()));
    check(first.size() == package.entrySize());
    // Only the entries after the first are extracted, to files named 0, 1, 2 and so on.
    int index = 0;
    while (package.nextEntry()) {
        const QString target = outDir + QStringLiteral("/%1").arg(index++);
        check(package.extractTo(target));
        check(QFileInfo(target).size() == package.entrySize());
    }
    // The folder must hold exactly the targets written, and nothing named after an entry.
    check(QDir(outDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() ==
          index);
    // Emptied so that the next pass starts from an empty folder.
    for (int i = 0; i < index; ++i)
        QFile::remove(outDir + QStringLiteral("/%1").arg(i));
    package.close();
}

// Recomputes every reachable entry checksum so that the fuzzer gets past it to the fields behind.
QByteArray withFixedChecksums(QByteArray bytes)
{
    // Records start after a 16-byte head. Each has a 32-bit little-endian length at pos, then four
    // bytes this loop skips, then length bytes whose first eight give the data size and whose last
    // one is the XOR of the bytes before it, then the data. A length of 20 at offset 16 puts the
    // checksum at 43 and, with a data size of 100, the next record at 16+8+20+100 = 144.
    qint64 pos = 16;
    while (pos + 8 <= bytes.size()) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + pos);
        // Stops when the length is too short to hold the data size or runs past the end.
        if (length < 8 || qint64(length) > bytes.size() - pos - 8)
            break;
        char x = 0;
        for (qint64 i = pos + 8; i < pos + 8 + length - 1; ++i)
            x ^= bytes.at(int(i));
        bytes[int(pos + 8 + length - 1)] = x;
        const qint64 dataSize = qFromLittleEndian<qint64>(bytes.constData() + pos + 8);
        if (dataSize < 0 || dataSize > bytes.size())
            break;
        pos += 8 + length + dataSize;
    }
    return bytes;
}

void fuzzRoundTrip(const char *data, size_t size, const QString &dir)
{
    // The entry name is the first 40 bytes or fewer, decoded as UTF-8.
    const size_t nameLength = size < 40 ? size : 40;
    const QString name = QString::fromUtf8(data, int(nameLength));
    const QString source = dir + QStringLiteral("/source");
    writeAll(source, data, size);
    const QString path = dir + QStringLiteral("/written.qpk");
    ProjectPackage writer;
    check(writer.open(path, true));
    const bool added = writer.addFile(source, name);
    // Adding must succeed exactly when the name is valid.
    check(added == ProjectPackage::isValidEntryName(name));
    writer.close();
    if (!added) {
        // A refused add leaves an empty package file.
        check(QFileInfo(path).size() == 0);
        return;
    }
    ProjectPackage reader;
    check(reader.open(path, false));
    check(reader.entryName() == name);
    // The single entry reads back byte for byte and is followed by no other.
    check(reader.read(int(size)) == QByteArray(data, int(size)));
    check(!reader.nextEntry());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir &dir = scratch();
    const QString path = dir.filePath(QStringLiteral("input.qpk"));
    const QString outDir = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);
    writeAll(path, reinterpret_cast<const char *>(data), size);
    fuzzReader(path, outDir);
    // A second pass reads the same path with checksums repaired; then the round trip runs on the
    // raw bytes.
    const QByteArray fixed =
        withFixedChecksums(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    writeAll(path, fixed.constData(), size_t(fixed.size()));
    fuzzReader(path, outDir);
    fuzzRoundTrip(reinterpret_cast<const char *>(data), size, dir.path());
    return 0;
}
