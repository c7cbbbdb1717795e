/*
 * Tests the disk serial, disk-of-path and machine-id lookups of plat::sysinfo against a fake tree.
 * init points every SystemPaths member into a new temporary folder, so sysfs, udev data, mountinfo
 * and machine-id are read from files that each test writes with writeFile. The diskOfPath cases
 * start from real device numbers, taken by deviceOf from the temporary folder, /proc or a node in
 * /dev, and name the fake sysfs links after them with number. Each lookup returns plat::kOk,
 * plat::kNotFound or plat::fromErrno codes and writes its text through an out pointer.
 */
#include "platform/sysinfo/sysinfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Creates the missing parent folders first; false also when fewer bytes were written than given.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

dev_t deviceOf(const QString &path)
{
    struct stat st
    {
    };
    // 0 when stat fails, which callers see as major number 0.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

QString number(dev_t dev)
{
    // Gives "major:minor", the form used for the names in sysRoot/dev/block and in mountinfo.
    return QStringLiteral("%1:%2").arg(major(dev)).arg(minor(dev));
}

} // namespace

class TstSysInfo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void diskSerial_data();
    void diskSerial();
    void diskSerialMissingFolder();
    void diskOfPathResolvesPartition();
    void diskOfPathAnonymousDevice();
    void diskOfPathThroughMountInfo();
    void machineIdSerial();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    plat::SystemPaths m_paths;
};

// A new temporary folder per test, so files from one row never show up in the next.
void TstSysInfo::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_paths.sysRoot = m_dir->filePath(QStringLiteral("sys"));
    m_paths.udevDataDir = m_dir->filePath(QStringLiteral("udev"));
    m_paths.mountInfoFile = m_dir->filePath(QStringLiteral("mountinfo"));
    m_paths.machineIdFile = m_dir->filePath(QStringLiteral("machine-id"));
}

void TstSysInfo::diskSerial_data()
{
    // The udev rows name their file "b8:0" after the "8:0" that diskSerial() writes into the
    // disk's dev file.
    QTest::addColumn<QString>("file"); // relative to the disk folder or the udev folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("result");
    const int ok = plat::kOk;
    // Several rows expect this code, which the tests compare as an int like kOk.
    const int overflow = plat::fromErrno(EOVERFLOW);
    // When udev lists both keys, ID_SERIAL_SHORT wins; the next row shows ID_SERIAL is used when
    // it stands alone.
    QTest::newRow("udev short serial")
        << "udev/b8:0"
        << QByteArray("S:disk/by-id/x\nE:ID_SERIAL=Maker_Model_ABC123\n"
                      "E:ID_SERIAL_SHORT=ABC123\n")
        << "ABC123" << ok;
    QTest::newRow("udev long serial only")
        << "udev/b8:0" << QByteArray("E:ID_SERIAL=QEMU_HARDDISK_QM00001\n")
        << "QEMU_HARDDISK_QM00001" << ok;
    // Spaces and the newline around the serial are trimmed.
    QTest::newRow("nvme device serial")
        << "disk/device/serial" << QByteArray("  S4EWNX0N  \n") << "S4EWNX0N" << ok;
    QTest::newRow("virtio serial")
        << "disk/serial" << QByteArray("10566379104334070") << "10566379104334070" << ok;
    // Finding no serial is not an error: the result is kOk with empty text.
    QTest::newRow("no serial anywhere") << "disk/size" << QByteArray("2048\n") << "" << ok;
    QTest::newRow("empty serial file") << "disk/serial" << QByteArray("\n") << "" << ok;
    // The 14 bytes are a four-byte header and ten bytes of text; the leading spaces of the text
    // are trimmed.
    QTest::newRow("vpd page") << "disk/device/vpd_pg80"
                              << QByteArray("\x00\x80\x00\x0a  WD-12345", 14) << "WD-12345" << ok;
    // NUL bytes that pad the text are dropped with the spaces.
    QTest::newRow("vpd page padded with NUL") << "disk/device/vpd_pg80"
                                              << QByteArray("\x00\x80\x00\x06"
                                                            "AB12\0\0",
                                                            10)
                                              << "AB12" << ok;
    // The header claims more bytes than the page holds, which gives EOVERFLOW and empty text
    // rather than a partial serial.
    QTest::newRow("vpd length beyond the page") << "disk/device/vpd_pg80"
                                                << QByteArray("\x00\x80\x00\x40"
                                                              "AB12",
                                                              8)
                                                << "" << overflow;
    QTest::newRow("vpd shorter than its header")
        << "disk/device/vpd_pg80" << QByteArray("\x00\x80", 2) << "" << overflow;
}

void TstSysInfo::diskSerial()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, serial);
    QFETCH(int, result);
    const QString disk = m_dir->filePath(QStringLiteral("disk"));
    // Every row gets the same dev file, so only the file named by the row differs.
    QVERIFY(writeFile(disk + "/dev", "8:0\n"));
    QVERIFY(writeFile(m_dir->filePath(file), content));
    // Starting from "stale" shows that diskSerial replaces the text, with an empty one on failure
    // too.
    QString got = QStringLiteral("stale");
    QCOMPARE(plat::sysinfo::diskSerial(disk, &got, m_paths), result);
    QCOMPARE(got, serial);
}

void TstSysInfo::diskSerialMissingFolder()
{
    QString got;
    QCOMPARE(plat::sysinfo::diskSerial(m_dir->filePath("nothing"), &got, m_paths),
             plat::fromErrno(ENOENT));
    QVERIFY(got.isEmpty());
}

// The folder's device number leads through sysfs to the partition and then to its disk.
void TstSysInfo::diskOfPathResolvesPartition()
{
    // The real device number of the temporary folder is used, because diskOfPath stats the path it
    // is given.
    const dev_t dev = deviceOf(m_dir->path());
    if (major(dev) == 0)
        QSKIP("the temporary folder is not on a block device");
    // The "partition" file marks vdz1 as a partition, so the result is its parent folder vdz.
    const QString disk = m_paths.sysRoot + "/devices/pci0000:00/block/vdz";
    QVERIFY(writeFile(disk + "/vdz1/partition", "1\n"));
    QVERIFY(QDir().mkpath(m_paths.sysRoot + "/dev/block"));
    // sysRoot/dev/block/<major:minor> leads to the partition, in the form of sysfs.
    QVERIFY(QFile::link(disk + "/vdz1", m_paths.sysRoot + "/dev/block/" + number(dev)));

    QString got;
    // A folder that does not exist yet is looked up through its nearest existing parent.
    QCOMPARE(plat::sysinfo::diskOfPath(m_dir->filePath("not/yet/there"), &got, m_paths), plat::kOk);
    // Compared with the canonical path, since the lookup arrives through the link.
    QCOMPARE(got, QFileInfo(disk).canonicalFilePath());
}

void TstSysInfo::diskOfPathAnonymousDevice()
{
    // /proc has an anonymous device, major 0.
    const dev_t dev = deviceOf(QStringLiteral("/proc"));
    QCOMPARE(major(dev), 0u);
    // The mount line for that device names only "proc" as its source, not a block device, so the
    // result is kNotFound with empty text.
    QVERIFY(writeFile(m_paths.mountInfoFile,
                      "21 27 " + number(dev).toLatin1() + " / /proc rw - proc proc rw\n"));
    QString got = QStringLiteral("stale");
    QCOMPARE(plat::sysinfo::diskOfPath(QStringLiteral("/proc/self"), &got, m_paths),
             plat::kNotFound);
    QVERIFY(got.isEmpty());
}

// File systems with anonymous device numbers (btrfs) name their real device in mountinfo.
void TstSysInfo::diskOfPathThroughMountInfo()
{
    QString blockNode;
    // Any block device node on this machine will do; its number only has to match the link made
    // below.
    const QFileInfoList nodes = QDir(QStringLiteral("/dev")).entryInfoList(QDir::System);
    for (const QFileInfo &node : nodes) {
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(node.filePath()).constData(), &st) == 0 &&
            S_ISBLK(st.st_mode)) {
            blockNode = node.filePath();
            break;
        }
    }
    if (blockNode.isEmpty())
        QSKIP("no block device node to name in mountinfo");
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(blockNode).constData(), &st), 0);
    const dev_t anon = deviceOf(QStringLiteral("/proc"));
    // The first line is a root mount that must not match; the second gives /proc's anonymous
    // device a btrfs source, the block node found above.
    QVERIFY(writeFile(m_paths.mountInfoFile, "1 1 0:1 / / rw - tmpfs none rw\n27 1 " +
                                                 number(anon).toLatin1() + " / /proc rw - btrfs " +
                                                 QFile::encodeName(blockNode) + " rw\n"));
    const QString disk = m_paths.sysRoot + "/devices/block/sdz";
    QVERIFY(QDir().mkpath(disk));
    QVERIFY(QDir().mkpath(m_paths.sysRoot + "/dev/block"));
    // The link is named after the node's st_rdev, the device the source names, and not after
    // /proc's own number.
    QVERIFY(QFile::link(disk, m_paths.sysRoot + "/dev/block/" + number(st.st_rdev)));
    QString got;
    QCOMPARE(plat::sysinfo::diskOfPath(QStringLiteral("/proc/self"), &got, m_paths), plat::kOk);
    QCOMPARE(got, QFileInfo(disk).canonicalFilePath());
}

void TstSysInfo::machineIdSerial()
{
    QString first;
    // With no machine-id file the result is kNotFound and the text stays empty.
    QCOMPARE(plat::sysinfo::machineIdSerial(&first, m_paths), plat::kNotFound);
    QVERIFY(first.isEmpty());
    QVERIFY(writeFile(m_paths.machineIdFile, "3d1219c7c4c5404aaa1f6d2a48adfda4\n"));
    QCOMPARE(plat::sysinfo::machineIdSerial(&first, m_paths), plat::kOk);
    QCOMPARE(first.size(), 32);
    // The result has 32 characters but does not contain the id.
    QVERIFY(!first.contains(QStringLiteral("3d1219c7"))); // the id itself is not handed out
    QString second;
    QCOMPARE(plat::sysinfo::machineIdSerial(&second, m_paths), plat::kOk);
    // The same id gives the same result on every call.
    QCOMPARE(second, first);
    QVERIFY(writeFile(m_paths.machineIdFile, "0a1219c7c4c5404aaa1f6d2a48adfda4\n"));
    QCOMPARE(plat::sysinfo::machineIdSerial(&second, m_paths), plat::kOk);
    // Changing only the first two characters of the id changes the result.
    QVERIFY(second != first);
}

QTEST_GUILESS_MAIN(TstSysInfo)

#include "tst_sysinfo.moc"
