/*
 * Drives ProjectPackage through writing, reading and damage, with init giving every test a fresh
 * temporary folder. A package is a 16-byte file header (eight magic bytes and a 64-bit version)
 * followed by entries. Each entry is an 8-byte word of header length and tag, then a header of
 * data size, two times, a reserved field, a NUL-terminated name and an XOR checksum byte, then the
 * raw data. rawEntry rebuilds this layout byte by byte, so the reader can be fed entries the
 * writer would refuse. Writer tests check that the target path keeps its older content until
 * commit or close, that refused, canceled or failed entries leave no trace, and that progress
 * counts copied data bytes. Reader tests walk with nextEntry, read and extractTo, and check that
 * damage stops the walk at the last good entry with isAtEnd false.
 */
#include "filesizelimit.h"
#include "project/projectpackage.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <atomic>
#include <limits>
#include <memory>
#include <thread>

namespace {

using PackageEntries = QList<QPair<QString, QByteArray>>;

// Deterministic, so each row reproduces: the seed is spread by one multiply, then a linear
// congruential step runs once per byte. Only the top byte is kept, since the low bits of such a
// generator repeat quickly.
QByteArray patternBytes(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1u;
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate makes sure a rewritten path keeps no tail of its older, longer content.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray le64(qint64 value)
{
    char b[8];
    qToLittleEndian<qint64>(value, b);
    return QByteArray(b, 8);
}

QByteArray fileHeader(qint64 version = 0)
{
    // Eight space-padded magic bytes, then a 64-bit little-endian version. The writer uses 0, and
    // the damaged rows show the reader refusing 1 and -1.
    return QByteArray("QPK     ", 8) + le64(version);
}

// An entry built byte by byte, independent of the writer, so the reader can be fed entries
// that the writer refuses to produce.
constexpr qint64 kDataSize = std::numeric_limits<qint64>::min();

struct RawEntry
{
    QByteArray name;
    QByteArray data;
    // kDataSize, the lowest qint64, means the size is taken from data. Any other value, even a
    // negative one, is written into the header as it is.
    qint64 size = kDataSize;
    qint64 reserved = 0;
    // Matches the tag the writer puts in every entry word; any other value makes the reader refuse
    // the entry.
    quint32 tag = 0x55AA;
    // false writes 'x' where the name's NUL terminator belongs.
    bool terminate = true;
};

QByteArray rawEntry(const RawEntry &e)
{
    // Fields in order: data size, two time fields, reserved, then the name. exactLayout reads the
    // field at file offset 40, here the 2000, as the modification time.
    QByteArray header = le64(e.size == kDataSize ? e.data.size() : e.size) + le64(1000) +
                        le64(2000) + le64(e.reserved) + e.name;
    header.append(e.terminate ? '\0' : 'x');
    // The XOR of all header bytes is appended as the last byte, so the XOR over the whole header,
    // checksum included, is zero. Any single flipped bit breaks that.
    char x = 0;
    for (const char c : header)
        x ^= c;
    header.append(x);
    char word[8];
    // The word counts the header with its terminator and checksum, but neither itself nor the
    // data. For "document.json": 32 + 13 + 2 = 47.
    qToLittleEndian<quint32>(quint32(header.size()), word);
    qToLittleEndian<quint32>(e.tag, word + 4);
    return QByteArray(word, 8) + header + e.data;
}

qint64 expectedEntryLength(const QString &name, qint64 size)
{
    // The 8-byte word plus a 34-byte header for an empty name (four 64-bit fields, terminator and
    // checksum), then the UTF-8 name and the data. Non-ASCII names take more bytes than QString
    // characters.
    return 8 + 34 + name.toUtf8().size() + size;
}

// Files in the folder other than the expected ones (temporary leftovers).
QStringList folderEntries(const QString &folder)
{
    // Hidden files are listed too, so working files with dot names left in the folder are caught.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TestProjectPackage : public QObject
{
    Q_OBJECT

private:
    // Returns an empty path on any failure. The file at fileName holds the entries only after
    // close, as olderFileStaysUntilCommit shows.
    QString writePackage(const PackageEntries &entries, const QString &fileName = "p.qpk")
    {
        const QString path = m_dir->filePath(fileName);
        ProjectPackage package;
        if (!package.open(path, true))
            return QString();
        int i = 0;
        for (const auto &entry : entries) {
            const QString source = m_dir->filePath(QStringLiteral("src%1.bin").arg(i++));
            if (!writeBytes(source, entry.second) || !package.addFile(source, entry.first))
                return QString();
        }
        package.close();
        return path;
    }

    QString writeRaw(const QByteArray &bytes, const QString &fileName = "raw.qpk")
    {
        const QString path = m_dir->filePath(fileName);
        return writeBytes(path, bytes) ? path : QString();
    }

    // init replaces it before each test, and the previous folder is removed with the old object,
    // so every test starts empty.
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void roundTrip_data()
    {
        QTest::addColumn<PackageEntries>("entries");
        QTest::newRow("one entry") << PackageEntries{{"document.json", patternBytes(1234, 1)}};
        QTest::newRow("several entries")
            << PackageEntries{{"document.json", patternBytes(500, 2)},
                              {"{5f181365-5301-4242-bbef-cdbcc8b25da2}", patternBytes(70000, 3)},
                              {"{0b1c2d3e-0000-4000-8000-000000000001}", patternBytes(1, 4)}};
        QTest::newRow("empty file")
            << PackageEntries{{"document.json", QByteArray()}, {"after", patternBytes(10, 5)}};
        QTest::newRow("empty name") << PackageEntries{{QString(), patternBytes(33, 6)}};
        // 3 MiB + 17 leaves a partial megabyte at the end, while the next row is exactly 1 MiB.
        QTest::newRow("large-ish, crosses chunks")
            << PackageEntries{{"document.json", patternBytes(100, 7)},
                              {"big.mp4", patternBytes(3 * 1024 * 1024 + 17, 8)},
                              {"tail", patternBytes(64, 9)}};
        QTest::newRow("exactly one chunk")
            << PackageEntries{{"chunk", patternBytes(1024 * 1024, 10)}};
        // Non-ASCII names, one outside the Basic Multilingual Plane, check that the stored length
        // is the UTF-8 byte count.
        QTest::newRow("unicode names") << PackageEntries{
            {QStringLiteral(u"Urlaub \u00e4\u00f6\u00fc \u65e5\u672c.json"), patternBytes(20, 11)},
            {QStringLiteral(u"\U0001F3AC clip \u00df.mp4"), patternBytes(40, 12)}};
    }

    void roundTrip()
    {
        QFETCH(PackageEntries, entries);
        const QString path = m_dir->filePath("p.qpk");

        ProjectPackage writer;
        QVERIFY(writer.open(path, true));
        QVERIFY(writer.isOpen());
        // progress counts only data bytes copied, never headers. It starts at 0, and after each
        // addFile it equals the running total of source sizes.
        QCOMPARE(writer.progress(), qint64(0));
        // 16 bytes for the file header; each entry then adds its word, header, name and data.
        qint64 expectedLength = 16;
        qint64 dataTotal = 0;
        int i = 0;
        for (const auto &entry : entries) {
            const QString source = m_dir->filePath(QStringLiteral("src%1.bin").arg(i++));
            QVERIFY(writeBytes(source, entry.second));
            QVERIFY2(writer.addFile(source, entry.first), qPrintable(writer.errorString()));
            expectedLength += expectedEntryLength(entry.first, entry.second.size());
            dataTotal += entry.second.size();
            QCOMPARE(writer.progress(), dataTotal);
        }
        writer.close();
        QVERIFY(!writer.isOpen());
        QCOMPARE(QFileInfo(path).size(), expectedLength);

        // First pass: sizes, as the importer adds them up.
        ProjectPackage reader;
        QVERIFY2(reader.open(path, false), qPrintable(reader.errorString()));
        qint64 sizes = 0;
        int count = 0;
        // open already stands on the first entry, hence do/while: the first entry is counted
        // before any nextEntry.
        do {
            sizes += reader.entrySize();
            ++count;
            QVERIFY(!reader.isAtEnd());
        } while (reader.nextEntry());
        // The walk ended at the end of the package, not at damage.
        QVERIFY(reader.isAtEnd());
        QCOMPARE(count, entries.size());
        QCOMPARE(sizes, dataTotal);
        // A failed nextEntry leaves the last entry current instead of clearing it.
        QCOMPARE(reader.entryName(), entries.last().first); // the last entry stays current

        // Second pass: read the first entry whole, extract the others.
        QVERIFY(reader.rewind());
        QCOMPARE(reader.entryName(), entries.first().first);
        // read takes a byte count, so the whole first entry is requested by its size.
        QCOMPARE(reader.read(int(reader.entrySize())), entries.first().second);
        const QString outDir = m_dir->filePath("out");
        QVERIFY(QDir().mkpath(outDir));
        for (int k = 1; k < entries.size(); ++k) {
            QVERIFY(reader.nextEntry());
            QCOMPARE(reader.entryName(), entries.at(k).first);
            QCOMPARE(reader.entrySize(), qint64(entries.at(k).second.size()));
            // Targets are named by index, zero-padded to five digits, e.g. k = 1 gives 00001.
            const QString target = outDir + QStringLiteral("/%1").arg(k, 5, 10, QLatin1Char('0'));
            QVERIFY2(reader.extractTo(target), qPrintable(reader.errorString()));
            QCOMPARE(readBytes(target), entries.at(k).second);
            QVERIFY(QFileInfo(target).isFile());
        }
        QVERIFY(!reader.nextEntry());
        // Progress counts only bytes extracted since open. read and the first pass add nothing, so
        // the first entry's size is missing from the total.
        QCOMPARE(reader.progress(), dataTotal - entries.first().second.size());
        QCOMPARE(folderEntries(outDir).size(), entries.size() - 1);

        // Extracting the current entry again, in place of a read, gives the same bytes.
        QVERIFY(reader.rewind());
        // After rewind the first entry is current again, and extractTo writes the same bytes
        // read() returned.
        QVERIFY(reader.extractTo(outDir + "/first"));
        QCOMPARE(readBytes(outDir + "/first"), entries.first().second);
        reader.close();
        QVERIFY(!reader.isOpen());
    }

    void exactLayout()
    {
        const QString source = m_dir->filePath("document.json");
        const QByteArray data = patternBytes(1234, 20);
        QVERIFY(writeBytes(source, data));
        // The time ends in 123 milliseconds, so the stored time must keep milliseconds to compare
        // equal.
        const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1600000000123LL);
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
        }

        const QString path = m_dir->filePath("p.qpk");
        ProjectPackage package;
        QVERIFY(package.open(path, true));
        QVERIFY(package.addFile(source, "document.json"));
        package.close();

        const QByteArray bytes = readBytes(path);
        // 16-byte file header, 8-byte entry word, 47-byte header for the 13-byte name, then the
        // data.
        QCOMPARE(bytes.size(), 16 + 8 + 47 + 1234);
        QCOMPARE(bytes.left(16), QByteArray("QPK     \0\0\0\0\0\0\0\0", 16));
        // The word, little-endian: header length 47 (0x2f), then tag 0x55AA.
        QCOMPARE(bytes.mid(16, 8), QByteArray::fromHex("2f000000aa550000"));
        // File offsets: size at 24, modification time at 40, reserved at 48, and the name with its
        // NUL at 56.
        QCOMPARE(qFromLittleEndian<qint64>(bytes.constData() + 24), qint64(1234));
        QCOMPARE(qFromLittleEndian<qint64>(bytes.constData() + 40), modified.toMSecsSinceEpoch());
        QCOMPARE(qFromLittleEndian<qint64>(bytes.constData() + 48), qint64(0));
        QCOMPARE(bytes.mid(56, 14), QByteArray("document.json\0", 14));
        // XOR over the 47 header bytes, checksum included, must come out zero.
        char x = 0;
        for (int i = 24; i < 24 + 47; ++i)
            x ^= bytes.at(i);
        QCOMPARE(int(x), 0);
        QCOMPARE(bytes.mid(16 + 8 + 47), data);

        // The test's independent encoder agrees with the writer (apart from the two times).
        RawEntry raw;
        raw.name = "document.json";
        raw.data = data;
        const QByteArray encoded = rawEntry(raw);
        // Only the word and the size field, 16 bytes, are compared, because the time fields
        // differ.
        QCOMPARE(encoded.size(), bytes.size() - 16);
        QCOMPARE(encoded.left(16), bytes.mid(16, 16));

        // The same object, once closed, reopens in read mode.
        QVERIFY(package.open(path, false));
        QCOMPARE(package.entryName(), QStringLiteral("document.json"));
        QCOMPARE(package.entrySize(), qint64(1234));
        QCOMPARE(package.entryModified(), modified);
        // The test never sets a creation time, so only its presence is checked.
        QVERIFY(package.entryCreated().isValid());
    }

    void emptyNameHeaderLength()
    {
        const QString path = writePackage({{QString(), QByteArray("abc")}});
        QVERIFY(!path.isEmpty());
        const QByteArray bytes = readBytes(path);
        // An empty name gives the minimum header length, 34.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 16), quint32(34));
        ProjectPackage package;
        QVERIFY(package.open(path, false));
        QCOMPARE(package.entryName(), QString());
        QCOMPARE(package.read(3), QByteArray("abc"));
    }

    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("entriesReached"); // 0: open fails
        QTest::addColumn<QString>("error");

        const RawEntry first{"document.json", patternBytes(50, 30)};
        const RawEntry second{"{a}", patternBytes(70, 31)};
        const QByteArray good = fileHeader() + rawEntry(first) + rawEntry(second);
        // Even a clean walk leaves a message in errorString once nextEntry runs past the last
        // entry.
        QTest::newRow("intact") << good << 2 << QString("No further entry");

        // open fails on fewer than 16 bytes; 11 bytes cut into the version.
        QTest::newRow("empty file") << QByteArray() << 0 << QString("too short");
        QTest::newRow("truncated file header") << good.left(11) << 0 << QString("too short");
        // A package with no entry cannot be opened, and the message is the same as for the end of
        // a walk.
        QTest::newRow("file header only") << fileHeader() << 0 << QString("No further entry");
        QByteArray badMagic = good;
        // Byte 2 lies inside the magic.
        badMagic[2] = 'X';
        QTest::newRow("bad magic") << badMagic << 0 << QString("Not a package");
        QTest::newRow("version 1")
            << QByteArray(fileHeader(1) + rawEntry(first)) << 0 << QString("version");
        QTest::newRow("version -1")
            << QByteArray(fileHeader(-1) + rawEntry(first)) << 0 << QString("version");
        RawEntry e = first;
        e.tag = 0x55AB;
        QTest::newRow("bad tag") << QByteArray(fileHeader() + rawEntry(e)) << 0 << QString("tag");
        QByteArray badSum = good;
        // Offset 57 is the second byte of the name, which starts at 56. The checksum no longer
        // matches.
        badSum[16 + 8 + 33] = char(badSum[16 + 8 + 33] ^ 0x04); // a bit of the name
        QTest::newRow("bad checksum") << badSum << 0 << QString("checksum");
        e = first;
        e.reserved = 7;
        QTest::newRow("reserved set")
            << QByteArray(fileHeader() + rawEntry(e)) << 0 << QString("reserved");
        QTest::newRow("truncated entry word") << good.left(16 + 5) << 0 << QString("ends inside");
        QTest::newRow("truncated entry header")
            << good.left(16 + 8 + 20) << 0 << QString("ends inside");
        // Overwrites the header length in the entry word at offset 16.
        QByteArray shortLength = fileHeader() + rawEntry(first);
        qToLittleEndian<quint32>(10, shortLength.data() + 16);
        // 10 is below the 34-byte minimum header.
        QTest::newRow("header length below minimum") << shortLength << 0 << QString("length");
        QByteArray hugeLength = fileHeader() + rawEntry(first);
        qToLittleEndian<quint32>(0xFFFFFFF0u, hugeLength.data() + 16);
        QTest::newRow("header length huge") << hugeLength << 0 << QString("length");
        QByteArray pastEnd = fileHeader() + rawEntry(first);
        // A header length equal to the whole file size runs the header past the end.
        qToLittleEndian<quint32>(quint32(pastEnd.size()), pastEnd.data() + 16);
        QTest::newRow("header length past the end") << pastEnd << 0 << QString("ends inside");
        e = first;
        // One byte more than the 50 data bytes present.
        e.size = 51;
        QTest::newRow("size beyond file")
            << QByteArray(fileHeader() + rawEntry(e)) << 0 << QString("beyond");
        // Both the largest and a negative size are expected to be refused as beyond the file.
        e.size = std::numeric_limits<qint64>::max();
        QTest::newRow("size huge")
            << QByteArray(fileHeader() + rawEntry(e)) << 0 << QString("beyond");
        e.size = -32768;
        QTest::newRow("size negative")
            << QByteArray(fileHeader() + rawEntry(e)) << 0 << QString("beyond");
        e = first;
        e.terminate = false;
        QTest::newRow("name not terminated")
            << QByteArray(fileHeader() + rawEntry(e)) << 0 << QString("terminated");
        // Names that climb out of a folder, are absolute, carry a drive, use a backslash or hold a
        // control character. Each makes open fail on the first entry.
        const QList<QByteArray> badNames{"..",        ".",         "/etc/passwd", "../x",
                                         "a/../../b", "..\\..\\x", "C:\\x",       "a\nb"};
        for (const QByteArray &name : badNames) {
            e = first;
            e.name = name;
            // The newline is escaped so the row tag stays on one line.
            QTest::addRow("name %s", QByteArray(name).replace('\n', "\\n").constData())
                << QByteArray(fileHeader() + rawEntry(e)) << 0 << QString("invalid name");
        }

        // Damage after the first entry: it stays usable, nextEntry reports the end.
        QByteArray secondBadSum = good;
        // Start of the second entry's header: file header, the whole first entry, then the second
        // word.
        const int secondHeader = 16 + rawEntry(first).size() + 8;
        // Flips the top bit of the header's third byte, inside the size field.
        secondBadSum[secondHeader + 2] = char(secondBadSum[secondHeader + 2] ^ 0x80);
        QTest::newRow("second entry bad checksum") << secondBadSum << 1 << QString("checksum");
        // Dropping the last byte leaves the second entry one byte short of its declared size.
        QTest::newRow("second entry data truncated")
            << good.left(good.size() - 1) << 1 << QString("beyond");
        e = second;
        e.name = "../../evil";
        QTest::newRow("second entry climbs out")
            << QByteArray(fileHeader() + rawEntry(first) + rawEntry(e)) << 1
            << QString("invalid name");
        // Three trailing bytes are too few for an entry word. Both entries are still reached, but
        // isAtEnd stays false.
        QTest::newRow("trailing garbage")
            << QByteArray(good + "xyz") << 2 << QString("ends inside");
    }

    // The fuzzers start from whole packages, so they reach the entries behind the first.
    void fuzzSeedsAreWholePackages()
    {
        int seeds = 0;
        // The folder under VVE_FUZZ_CORPUS has one subfolder per fuzz target, and each seed must
        // open and walk to a clean end.
        for (const char *target : {"fuzz_package", "fuzz_projectimport"}) {
            const QDir dir(QString::fromUtf8(VVE_FUZZ_CORPUS) + QLatin1Char('/') +
                           QLatin1String(target));
            const QStringList files = dir.entryList(QDir::Files);
            QVERIFY2(!files.isEmpty(), target);
            for (const QString &file : files) {
                ProjectPackage package;
                QVERIFY2(package.open(dir.filePath(file), false), qPrintable(file));
                while (package.nextEntry()) {
                }
                QVERIFY2(package.isAtEnd(), qPrintable(file));
                ++seeds;
            }
        }
        // At least four seeds across both folders together.
        QVERIFY(seeds >= 4);
    }

    void damaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, entriesReached);
        QFETCH(QString, error);
        const QString path = writeRaw(bytes);
        QVERIFY(!path.isEmpty());
        const QString outDir = m_dir->filePath("out");
        QVERIFY(QDir().mkpath(outDir));

        ProjectPackage package;
        const bool opened = package.open(path, false);
        // open succeeds exactly when at least one entry is reachable.
        QCOMPARE(opened, entriesReached > 0);
        if (!opened) {
            QVERIFY2(package.errorString().contains(error, Qt::CaseInsensitive),
                     qPrintable(package.errorString()));
            // After a failed open every call fails and nothing is written to the output folder.
            QVERIFY(!package.rewind());
            QVERIFY(!package.nextEntry());
            QVERIFY(!package.extractTo(outDir + "/x"));
            QVERIFY(folderEntries(outDir).isEmpty());
            return;
        }
        // Counting starts at 1 for the entry open already stands on.
        int reached = 1;
        QStringList names{package.entryName()};
        while (package.nextEntry()) {
            ++reached;
            names << package.entryName();
        }
        QCOMPARE(reached, entriesReached);
        QVERIFY2(package.errorString().contains(error, Qt::CaseInsensitive),
                 qPrintable(package.errorString()));
        // Damage is told from the end by the status, whatever the message says.
        QCOMPARE(package.isAtEnd(), QByteArray(QTest::currentDataTag()) == "intact");
        // The last good entry is still current and its data still extracts whole.
        QCOMPARE(package.entryName(), names.last());
        QVERIFY(package.extractTo(outDir + "/last"));
        // The extracted size equals entrySize, so the last good entry comes out whole. Only the
        // target is left in the folder.
        QCOMPARE(QFileInfo(outDir + "/last").size(), package.entrySize());
        QCOMPARE(folderEntries(outDir), QStringList{"last"});
    }

    void everyHeaderBitFlipIsDetected()
    {
        const QString path = writePackage({{"document.json", patternBytes(16, 40)}});
        QVERIFY(!path.isEmpty());
        const QByteArray good = readBytes(path);
        // The header under test follows the 16-byte file header and 8-byte word: 47 bytes for
        // "document.json".
        const int headerStart = 16 + 8;
        const int headerLength = 47;
        // 47 * 8 = 376 single-bit flips, each of which must make open fail. The entry word lies
        // outside this range.
        for (int byte = headerStart; byte < headerStart + headerLength; ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray bad = good;
                bad[byte] = char(bad[byte] ^ (1 << bit));
                QVERIFY(writeBytes(path, bad));
                ProjectPackage package;
                QVERIFY2(!package.open(path, false),
                         qPrintable(QStringLiteral("byte %1 bit %2").arg(byte).arg(bit)));
            }
        }
        // A flipped data bit goes unnoticed.
        QByteArray bad = good;
        // The data carries no checksum, so a flip in its last byte opens fine.
        bad[good.size() - 1] = char(bad[good.size() - 1] ^ 1);
        QVERIFY(writeBytes(path, bad));
        ProjectPackage package;
        QVERIFY(package.open(path, false));
        // The data is the last 16 bytes of the file, flipped bit included.
        QCOMPARE(package.read(16), bad.right(16));
    }

    void addFileRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sourceExists");
        QTest::newRow("missing source") << "document.json" << false;
        QTest::newRow("dot dot") << ".." << true;
        QTest::newRow("dot") << "." << true;
        QTest::newRow("absolute") << "/tmp/x" << true;
        QTest::newRow("slash") << "a/b" << true;
        QTest::newRow("backslash") << "..\\x" << true;
        QTest::newRow("control character") << "a\tb" << true;
        QTest::newRow("nul") << QString(QChar(0)) << true;
        // One character over kMaxNameLength; longestNameRoundTrips checks the limit itself.
        QTest::newRow("too long") << QString(ProjectPackage::kMaxNameLength + 1, 'n') << true;
    }

    void addFileRefuses()
    {
        QFETCH(QString, name);
        QFETCH(bool, sourceExists);
        const QString source = m_dir->filePath("source.bin");
        if (sourceExists)
            QVERIFY(writeBytes(source, "data"));
        const QString path = m_dir->filePath("p.qpk");

        ProjectPackage package;
        QVERIFY(package.open(path, true));
        QVERIFY(!package.addFile(source, name));
        QVERIFY(!package.errorString().isEmpty());
        // A refused entry leaves the package path empty. QFileInfo also reports 0 when no file
        // exists there.
        QCOMPARE(QFileInfo(path).size(), qint64(0));
        // The package is still usable.
        QVERIFY(writeBytes(source, "data"));
        QVERIFY(package.addFile(source, "ok"));
        package.close();
        QVERIFY(package.open(path, false));
        QCOMPARE(package.entryName(), QStringLiteral("ok"));
        QVERIFY(!package.nextEntry());
    }

    // A source longer than its reported size (here a file of /proc, size 0) would leave data that
    // the header does not account for; the entry is refused and the package stays readable.
    void sourceLongerThanItsSizeIsRefused()
    {
        const QString proc = QStringLiteral("/proc/self/status");
        // Skipped where /proc/self/status is absent or reports a nonzero size.
        if (!QFileInfo(proc).isFile() || QFileInfo(proc).size() != 0)
            QSKIP("needs a /proc file that reports size 0");
        const QString path = m_dir->filePath("p.qpk");
        const QString small = m_dir->filePath("small");
        QVERIFY(writeBytes(small, "document"));
        ProjectPackage package;
        QVERIFY(package.open(path, true));
        QVERIFY(package.addFile(small, "document.json"));
        // Measured after a successful entry, so it shows the refused one leaves the path as it
        // was.
        const qint64 before = QFileInfo(path).size();
        QVERIFY(!package.addFile(proc, "status"));
        QVERIFY(package.errorString().contains("changed"));
        QCOMPARE(QFileInfo(path).size(), before);
        QVERIFY(package.addFile(small, "after"));
        package.close();
        QVERIFY(package.open(path, false));
        // The refused entry leaves no trace: the entry after document.json is the next one added.
        QVERIFY(package.nextEntry());
        QCOMPARE(package.entryName(), QStringLiteral("after"));
        // read(100) returns only the 8 bytes of "document".
        QCOMPARE(package.read(100), QByteArray("document"));
    }

    void longestNameRoundTrips()
    {
        const QString name(ProjectPackage::kMaxNameLength, QLatin1Char('n'));
        const QString path = writePackage({{name, QByteArray("x")}});
        QVERIFY(!path.isEmpty());
        ProjectPackage package;
        QVERIFY(package.open(path, false));
        QCOMPARE(package.entryName(), name);
    }

    void wrongModeAndState()
    {
        const QString path = writePackage({{"a", QByteArray("1")}});
        QVERIFY(!path.isEmpty());
        ProjectPackage package;
        // A never-opened package: every call fails or returns empty.
        QCOMPARE(package.read(10), QByteArray());
        QVERIFY(!package.nextEntry());
        QVERIFY(!package.rewind());
        QVERIFY(!package.addFile(path, "x"));
        QVERIFY(!package.isOpen());

        QVERIFY(package.open(path, false));
        QVERIFY(!package.open(path, false)); // already open: nothing changes
        QCOMPARE(package.entryName(), QStringLiteral("a"));
        QVERIFY(!package.addFile(path, "x"));
        // A negative count gives nothing; 1000 is clamped to the entry's single byte.
        QCOMPARE(package.read(-1), QByteArray());
        QCOMPARE(package.read(1000), QByteArray("1"));
        package.close();

        QVERIFY(!package.open(m_dir->filePath("missing.qpk"), false));
        QVERIFY(!package.errorString().isEmpty());
        // Write mode needs an existing folder and creates none.
        QVERIFY(!package.open(m_dir->filePath("no/such/folder.qpk"), true));
    }

    void cancelAddFileRollsBack_data()
    {
        QTest::addColumn<bool>("firstEntry");
        QTest::newRow("after an entry") << false;
        QTest::newRow("first entry") << true;
    }

    void cancelAddFileRollsBack()
    {
        QFETCH(bool, firstEntry);
        const QString small = m_dir->filePath("small");
        const QString big = m_dir->filePath("big");
        QVERIFY(writeBytes(small, "document"));
        QVERIFY(writeBytes(big, patternBytes(3 * 1024 * 1024, 50)));
        const QString path = m_dir->filePath("p.qpk");

        ProjectPackage package;
        QVERIFY(package.open(path, true));
        if (!firstEntry)
            QVERIFY(package.addFile(small, "document.json"));
        const qint64 before = QFileInfo(path).size();
        package.cancel();
        // The cancel was set before the call, so it stops this copy, and the path keeps the size
        // measured before.
        QVERIFY(!package.addFile(big, "big"));
        QCOMPARE(QFileInfo(path).size(), before);
        // One cancel stops one copy.
        QVERIFY(package.addFile(small, "after"));
        package.close();

        QVERIFY(package.open(path, false));
        QStringList names{package.entryName()};
        while (package.nextEntry())
            names << package.entryName();
        // With the first entry canceled, "after" becomes the only entry.
        const QStringList expected =
            firstEntry ? QStringList{"after"} : QStringList{"document.json", "after"};
        QCOMPARE(names, expected);
    }

    void cancelExtractLeavesNothing_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("new target") << false;
        QTest::newRow("existing target kept") << true;
    }

    void cancelExtractLeavesNothing()
    {
        QFETCH(bool, targetExists);
        const QByteArray big = patternBytes(3 * 1024 * 1024 + 5, 60);
        const QString path = writePackage({{"document.json", "{}"}, {"big", big}, {"c", "ccc"}});
        QVERIFY(!path.isEmpty());
        const QString outDir = m_dir->filePath("out");
        QVERIFY(QDir().mkpath(outDir));
        const QString target = outDir + "/00001 big.mp4";
        if (targetExists)
            QVERIFY(writeBytes(target, "old"));

        ProjectPackage package;
        QVERIFY(package.open(path, false));
        // Moves to "big", so the cancel hits the 3 MiB entry.
        QVERIFY(package.nextEntry());
        package.cancel();
        // A canceled extraction reports "Canceled", adds nothing to progress, creates no file and
        // keeps an existing target unchanged.
        QVERIFY(!package.extractTo(target));
        QCOMPARE(package.errorString(), QStringLiteral("Canceled"));
        QCOMPARE(package.progress(), qint64(0));
        const QStringList left = targetExists ? QStringList{"00001 big.mp4"} : QStringList();
        QCOMPARE(folderEntries(outDir), left);
        if (targetExists)
            QCOMPARE(readBytes(target), QByteArray("old"));

        // The position is back at the entry's data: a second try and the next entry work.
        QVERIFY(package.extractTo(target));
        QCOMPARE(readBytes(target), big);
        // Progress now counts only the successful copy.
        QCOMPARE(package.progress(), qint64(big.size()));
        QVERIFY(package.nextEntry());
        QCOMPARE(package.entryName(), QStringLiteral("c"));
    }

    void extractOfPackageTruncatedMidway()
    {
        const QByteArray big = patternBytes(3 * 1024 * 1024, 70);
        const QString path = writePackage({{"document.json", "{}"}, {"big", big}});
        QVERIFY(!path.isEmpty());
        const QString outDir = m_dir->filePath("out");
        QVERIFY(QDir().mkpath(outDir));

        ProjectPackage package;
        QVERIFY(package.open(path, false));
        QVERIFY(package.nextEntry());
        // The file shrinks behind the reader's back: the copy fails in its second chunk.
        {
            QFile f(path);
            // Keeps 1.5 MiB of big's data: the file size, minus its 3 MiB of data, plus 1 MiB and
            // 512 KiB.
            QVERIFY(f.resize(QFileInfo(path).size() - big.size() + 1024 * 1024 + 512 * 1024));
        }
        QVERIFY(!package.extractTo(outDir + "/big"));
        QVERIFY(package.errorString().contains("ends inside"));
        // 2 MiB - 512 KiB = 1.5 MiB: progress counts every byte copied before the data ran out. No
        // partial target is left.
        QCOMPARE(package.progress(), qint64(2 * 1024 * 1024 - 512 * 1024));
        QCOMPARE(folderEntries(outDir), QStringList{});
    }

    // A disk that fills up while a file is taken out of a package: the extraction fails and the
    // file already at the target stays as it was.
    void extractOnFullDiskKeepsOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("room"); // -1: half of the file
        QTest::newRow("0 bytes free") << 10000 << 0;
        QTest::newRow("4 KB free") << 10000 << 4096;
        QTest::newRow("half the file free") << 10000 << -1;
        QTest::newRow("large file, half free") << 3 * 1024 * 1024 << -1;
    }
    void extractOnFullDiskKeepsOldFile()
    {
        QFETCH(int, size);
        QFETCH(int, room);
        const QByteArray data = patternBytes(size, 80);
        const QString path = writePackage({{"document.json", data}});
        QVERIFY(!path.isEmpty());
        const QString outDir = m_dir->filePath("out");
        QVERIFY(QDir().mkpath(outDir));
        const QString target = outDir + "/document.json";
        QVERIFY(writeBytes(target, "old"));

        ProjectPackage package;
        QVERIFY(package.open(path, false));
        bool ok = true;
        {
            // FileSizeLimit lives only for this block, allowing room bytes, or size / 2 (5000 of
            // 10000) when room is -1. The retry below runs without it.
            FileSizeLimit limit{rlim_t(room < 0 ? size / 2 : room)};
            QVERIFY(limit.isValid());
            ok = package.extractTo(target);
        }
        QVERIFY(!ok);
        QVERIFY(package.errorString().contains("Cannot write"));
        // The old content survives, since the target is never replaced before the new data is
        // complete.
        QCOMPARE(readBytes(target), QByteArray("old"));
        QCOMPARE(folderEntries(outDir), QStringList{"document.json"});
        // With the limit gone, the same object extracts fine, since the failure left the position
        // at the entry's data.
        QVERIFY(package.extractTo(target));
        QCOMPARE(readBytes(target), data);
    }

    void extractToUncreatableTarget()
    {
        const QString path = writePackage({{"document.json", "{}"}});
        QVERIFY(!path.isEmpty());
        ProjectPackage package;
        QVERIFY(package.open(path, false));
        QVERIFY(!package.extractTo(m_dir->filePath("missing/folder/x")));
        QVERIFY(package.errorString().contains("Cannot create"));
        // Missing parent folders are not created.
        QVERIFY(!QFileInfo::exists(m_dir->filePath("missing")));
    }

    void progressResetsOnOpen()
    {
        const QString path =
            writePackage({{"a", patternBytes(100, 80)}, {"b", patternBytes(50, 81)}});
        QVERIFY(!path.isEmpty());
        ProjectPackage package;
        QVERIFY(package.open(path, false));
        QVERIFY(package.nextEntry());
        QVERIFY(package.extractTo(m_dir->filePath("b")));
        // b's 50 bytes. rewind does not reset progress, so extracting a then adds 100, for 150.
        QCOMPARE(package.progress(), qint64(50));
        QVERIFY(package.rewind());
        QVERIFY(package.extractTo(m_dir->filePath("a")));
        QCOMPARE(package.progress(), qint64(150));
        package.close();
        // close keeps the count; only open resets it.
        QCOMPARE(package.progress(), qint64(150));
        QVERIFY(package.open(path, false));
        QCOMPARE(package.progress(), qint64(0));
    }

    void olderFileStaysUntilCommit_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("commit") << "commit";
        QTest::newRow("close commits") << "close";
        QTest::newRow("abandon") << "abandon";
        QTest::newRow("destroyed open") << "destroy";
    }

    void olderFileStaysUntilCommit()
    {
        QFETCH(QString, ending);
        const QString source = m_dir->filePath("document.json");
        QVERIFY(writeBytes(source, patternBytes(5000, 70)));
        const QString path = m_dir->filePath("older.qpk");
        const QByteArray older("the user's older package");
        QVERIFY(writeBytes(path, older));
        // Snapshot of the folder, later compared to show no working file is left.
        const QStringList before = folderEntries(m_dir->path());
        {
            ProjectPackage package;
            QVERIFY(package.open(path, true));
            QVERIFY(package.addFile(source, "document.json"));
            // While writing, the target path keeps its older content.
            QCOMPARE(readBytes(path), older);
            if (ending == QLatin1String("commit"))
                QVERIFY(package.commit());
            else if (ending == QLatin1String("close"))
                package.close();
            else if (ending == QLatin1String("abandon"))
                package.abandon();
            // Every ending except destruction closes the package.
            QVERIFY(ending == QLatin1String("destroy") || !package.isOpen());
        }
        const bool replaced = ending == QLatin1String("commit") || ending == QLatin1String("close");
        // 16 + 8 + 34 + 13 + 5000 = 5071 bytes.
        if (replaced)
            QCOMPARE(QFileInfo(path).size(), 16 + expectedEntryLength("document.json", 5000));
        else
            QCOMPARE(readBytes(path), older);
        // No working file stays behind.
        QCOMPARE(folderEntries(m_dir->path()), before);
    }

    // Whatever moment a cancel from another thread hits, the package ends with complete entries.
    void cancelFromOtherThreadKeepsPackageWhole()
    {
        const QString big = m_dir->filePath("big");
        const QByteArray bigData = patternBytes(8 * 1024 * 1024, 90);
        QVERIFY(writeBytes(big, bigData));
        const QString path = m_dir->filePath("p.qpk");
        ProjectPackage package;
        QVERIFY(package.open(path, true));
        QVERIFY(package.addFile(big, "first"));
        // The package takes its name only when closed.
        const qint64 before = 16 + expectedEntryLength("first", bigData.size());
        // After the first add, progress equals its 8 MiB of data.
        const qint64 firstCopied = package.progress();

        std::atomic<bool> done{false};
        bool added = false;
        // added is written by the worker and read only after join.
        std::thread worker([&] {
            added = package.addFile(big, "second");
            done = true;
        });
        // Waits until the second copy has moved progress past the first, or has finished, so the
        // cancel lands during the copy or after it.
        while (!done && package.progress() <= firstCopied)
            std::this_thread::yield();
        package.cancel();
        worker.join();
        package.close();

        // Either the second entry is there in full or not at all, and the reader finds exactly
        // that many entries.
        QCOMPARE(QFileInfo(path).size(),
                 added ? before + expectedEntryLength("second", bigData.size()) : before);
        QVERIFY(package.open(path, false));
        int count = 1;
        while (package.nextEntry())
            ++count;
        QCOMPARE(count, added ? 2 : 1);
    }
};

QTEST_GUILESS_MAIN(TestProjectPackage)
#include "tst_projectpackage.moc"
