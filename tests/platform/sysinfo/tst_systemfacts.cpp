/*
 * Tests the single fact readers of plat::sysinfo on fake /proc, /sys and os-release files. tree()
 * writes each row's files into a new temporary folder and returns ReportSources that point into
 * it, so each reader sees only those files. Missing or unreadable facts come back as empty text or
 * -1, as the rows show. processorBrandOfThisMachine alone reads the real processor.
 */
#include "platform/sysinfo/systemfacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The single facts, read from a fake /proc, /sys and os-release.
class tst_SystemFacts : public QObject
{
    Q_OBJECT

private slots:
    void osAndKernel_data();
    void osAndKernel();
    void memory_data();
    void memory();
    void battery_data();
    void battery();
    void graphicsDevice_data();
    void graphicsDevice();
    void processorBrandOfThisMachine();

private:
    // Writes each "relative path=content" of files into a fresh tree.
    plat::sysinfo::ReportSources tree(const QStringList &files);

    std::unique_ptr<QTemporaryDir> m_tree;
};

// Everything before the first '=' is the path and everything after it is the content, so content
// may hold '=' itself, as os-release does; replacing m_tree deletes the tree of the previous call.
plat::sysinfo::ReportSources tst_SystemFacts::tree(const QStringList &files)
{
    m_tree = std::make_unique<QTemporaryDir>();
    for (const QString &file : files) {
        const QString path = m_tree->filePath(file.section(QLatin1Char('='), 0, 0));
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(file.section(QLatin1Char('='), 1).toUtf8());
    }
    plat::sysinfo::ReportSources sources;
    sources.procRoot = m_tree->filePath(QStringLiteral("proc"));
    sources.sysRoot = m_tree->filePath(QStringLiteral("sys"));
    sources.osReleaseFile = m_tree->filePath(QStringLiteral("etc/os-release"));
    return sources;
}

void tst_SystemFacts::osAndKernel_data()
{
    QTest::addColumn<QString>("osRelease");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("version");
    // Double and single quotes around values are removed.
    QTest::newRow("quoted") << "PRETTY_NAME=\"Debian 12\"\nID=debian\nVERSION_ID=\"12\"\n"
                            << "debian"
                            << "12";
    QTest::newRow("single quotes") << "ID='fedora'\nVERSION_ID='39'"
                                   << "fedora"
                                   << "39";
    // Without VERSION_ID the version is empty, even though BUILD_ID is present.
    QTest::newRow("rolling, no version") << "ID=arch\nBUILD_ID=rolling"
                                         << "arch"
                                         << "";
    // An empty column means the row writes no os-release file, and type and version are then
    // empty.
    QTest::newRow("no file") << ""
                             << ""
                             << "";
}

void tst_SystemFacts::osAndKernel()
{
    QFETCH(QString, osRelease);
    QFETCH(QString, type);
    QFETCH(QString, version);
    QStringList files{QStringLiteral("proc/sys/kernel/osrelease=6.1.0-13-amd64\n")};
    if (!osRelease.isEmpty())
        files << QStringLiteral("etc/os-release=") + osRelease;
    const plat::sysinfo::ReportSources sources = tree(files);
    QCOMPARE(plat::sysinfo::osProductType(sources), type);
    QCOMPARE(plat::sysinfo::osProductVersion(sources), version);
    // The newline of the osrelease file is not part of the result.
    QCOMPARE(plat::sysinfo::kernelRelease(sources), QStringLiteral("6.1.0-13-amd64"));
}

void tst_SystemFacts::memory_data()
{
    QTest::addColumn<QString>("meminfo");
    QTest::addColumn<qint64>("mib");
    // 16314584 kB divided by 1024 is 15932.2, so the MiB are rounded down to 15932.
    QTest::newRow("16 GB") << "MemTotal:       16314584 kB\nMemFree: 1 kB\n" << qint64(15932);
    // MemTotal is found on any line; 2048 kB gives 2 MiB.
    QTest::newRow("not first line") << "Other: 5 kB\nMemTotal: 2048 kB" << qint64(2);
    // -1 when MemTotal is missing or its value is not a number.
    QTest::newRow("missing") << "MemFree: 1 kB" << qint64(-1);
    QTest::newRow("garbled") << "MemTotal: lots" << qint64(-1);
}

void tst_SystemFacts::memory()
{
    QFETCH(QString, meminfo);
    QFETCH(qint64, mib);
    QCOMPARE(plat::sysinfo::installedMemoryMiB(tree({QStringLiteral("proc/meminfo=") + meminfo})),
             mib);
}

void tst_SystemFacts::battery_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("battery");
    // A battery counts only when its scope is System; the mouse row has a battery with scope
    // Device and gives 0, like mains only.
    QTest::newRow("laptop") << QStringList{"sys/class/power_supply/AC/type=Mains",
                                           "sys/class/power_supply/BAT0/type=Battery\n",
                                           "sys/class/power_supply/BAT0/scope=System"}
                            << 1;
    QTest::newRow("mains only") << QStringList{"sys/class/power_supply/AC/type=Mains"} << 0;
    QTest::newRow("mouse battery only")
        << QStringList{"sys/class/power_supply/hid-mouse/type=Battery",
                       "sys/class/power_supply/hid-mouse/scope=Device"}
        << 0;
    // -1, not 0, when there is no power_supply folder at all.
    QTest::newRow("nothing reported") << QStringList{"sys/class/other=x"} << -1;
}

void tst_SystemFacts::battery()
{
    QFETCH(QStringList, files);
    QFETCH(int, battery);
    QCOMPARE(plat::sysinfo::systemBattery(tree(files)), battery);
}

void tst_SystemFacts::graphicsDevice_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("name");
    // The connector folder card0-HDMI-A-1 sits next to card0 in drm; the name joins vendor and
    // device ids without their 0x and newline.
    QTest::newRow("card with ids") << QStringList{"sys/class/drm/card0-HDMI-A-1/status=connected",
                                                  "sys/class/drm/card0/device/vendor=0x8086\n",
                                                  "sys/class/drm/card0/device/device=0x9bc4\n"}
                                   << "8086:9bc4";
    QTest::newRow("no card") << QStringList{"sys/class/drm/version=1"} << "";
}

void tst_SystemFacts::graphicsDevice()
{
    QFETCH(QStringList, files);
    QFETCH(QString, name);
    QCOMPARE(plat::sysinfo::graphicsDeviceName(tree(files)), name);
}

void tst_SystemFacts::processorBrandOfThisMachine()
{
#if defined(__x86_64__)
    // Every x86-64 processor names itself; the text holds no padding or zero bytes.
    const QString brand = plat::sysinfo::processorBrand();
    QVERIFY(!brand.isEmpty());
    QCOMPARE(brand, brand.trimmed());
    QVERIFY(!brand.contains(QChar(0)));
#else
    QSKIP("No brand string on this processor");
#endif
}

QTEST_MAIN(tst_SystemFacts)
#include "tst_systemfacts.moc"
