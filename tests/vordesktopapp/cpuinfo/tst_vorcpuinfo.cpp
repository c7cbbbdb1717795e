/*
 * Tests CpuInfo's device id and the disk serial helpers it is built from. deviceIdFromSerial must
 * map fixed serials to fixed 32-digit lowercase hex ids, GetDriverSerialNumber must trim a serial
 * file and report failures by return code, and deviceId must be repeatable and equal to
 * deviceIdFromSerial(hddSerial()). With application data on tmpfs, the serial must be the machine
 * id.
 */
#include "platform/sysinfo/sysinfo.h"
#include "vordesktopapp/cpuinfo/vorcpuinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

namespace {

// Creates parent folders first; true only when every byte was written.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class TstVorCpuInfo : public QObject
{
    Q_OBJECT

private slots:
    void deviceIdFromSerial_data();
    void deviceIdFromSerial();
    void driverSerial_data();
    void driverSerial();
    void deviceIdIsStable();
    void folderWithoutDiskUsesMachineId();
};

void TstVorCpuInfo::deviceIdFromSerial_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("id");
    // Fixed expected ids, including ones for an empty and a non-ASCII serial.
    QTest::newRow("empty") << ""
                           << "3f32249e36dca4f2953c0556dd9c5606";
    QTest::newRow("ascii") << "ABC123"
                           << "dc7f98fa78f50b712c2c628dd1e66393";
    QTest::newRow("utf-8") << "Sérial"
                           << "e0dda4fffc1f66cb9c2beb75d5bd113f";
}

void TstVorCpuInfo::deviceIdFromSerial()
{
    QFETCH(QString, serial);
    QFETCH(QString, id);
    QCOMPARE(CpuInfo::deviceIdFromSerial(serial), id);
    // The constant's length is also pinned at 38 characters.
    QCOMPARE(CpuInfo::identifierConstant().size(), 38);
}

void TstVorCpuInfo::driverSerial_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("serial");
    // The file name is relative to the temporary folder passed as the device path; code 0 means
    // success.
    QTest::newRow("serial with spaces") << "serial" << QByteArray("  ABC123 \n") << 0 << "ABC123";
    QTest::newRow("no serial reported") << "size" << QByteArray("1\n") << 0 << "";
    // This page content must give -1 with a critical message and leave the serial empty.
    QTest::newRow("serial page overflows") << "device/vpd_pg80"
                                           << QByteArray("\x00\x80\x01\x00"
                                                         "AB",
                                                         6)
                                           << -1 << "";
}

void TstVorCpuInfo::driverSerial()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QFETCH(QString, serial);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(file), content));
    if (code == -1)
        QTest::ignoreMessage(QtCriticalMsg, "Read serial number failed. Buffer overflow");
    // Pre-filled so the test shows the output is overwritten, even when no serial is reported or
    // reading fails.
    QString got = QStringLiteral("stale");
    QCOMPARE(GetDriverSerialNumber(dir.path(), got), code);
    QCOMPARE(got, serial);
    // Surrounding spaces do not change the identifier.
    QCOMPARE(CpuInfo::deviceIdFromSerial(got), CpuInfo::deviceIdFromSerial(serial));

    // A device folder that doesn't exist returns ENOENT.
    QCOMPARE(GetDriverSerialNumber(dir.filePath("missing"), got), ENOENT);
}

void TstVorCpuInfo::deviceIdIsStable()
{
    const QString first = CpuInfo::deviceId();
    // 32 lowercase hex digits; the id is printed if it doesn't match.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch(),
             qPrintable(first));
    QCOMPARE(CpuInfo::deviceId(), first);
    QCOMPARE(CpuInfo::deviceIdFromSerial(CpuInfo::hddSerial()), first);
}

void TstVorCpuInfo::folderWithoutDiskUsesMachineId()
{
    if (!QFileInfo(QStringLiteral("/dev/shm")).isDir())
        QSKIP("no tmpfs folder to hold the application data");
    QString machineSerial;
    if (plat::failed(plat::sysinfo::machineIdSerial(&machineSerial)))
        QSKIP("no machine id");
    // Application data inside /dev/shm, a folder on tmpfs with no disk behind it.
    QTemporaryDir shm(QStringLiteral("/dev/shm/tst_vorcpuinfo-XXXXXX"));
    QVERIFY(shm.isValid());
    // Restored before any QCOMPARE, which returns early on failure and would otherwise leave
    // XDG_DATA_HOME pointing at the deleted folder.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(shm.path()));
    QString serial;
    // Return code and serial are kept for the checks below.
    const int code = GetDriveSerialNumberForWinInstalledDiskV2(serial);
    const QString id = CpuInfo::deviceId();
    qputenv("XDG_DATA_HOME", saved);
    QCOMPARE(code, 0);
    QCOMPARE(serial, machineSerial);
    QCOMPARE(id, CpuInfo::deviceIdFromSerial(machineSerial));
}

QTEST_GUILESS_MAIN(TstVorCpuInfo)

#include "tst_vorcpuinfo.moc"
