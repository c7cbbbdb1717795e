#include "platform/sysinfo/systemreport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_SystemReport : public QObject
{
    Q_OBJECT

private slots:
    void reportReadsTheTree_data();
    void reportReadsTheTree();
    void emptyTreeStillGivesEverySection();
    void realMachineReport();

private:
    void write(const QString &path, const QByteArray &content);
    QTemporaryDir m_tree;
};

void tst_SystemReport::write(const QString &relative, const QByteArray &content)
{
    const QString path = m_tree.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void tst_SystemReport::reportReadsTheTree_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("os") << "Operating System: Debian GNU/Linux 12 (bookworm)";
    QTest::newRow("kernel") << "Kernel: Linux 6.1.0-test";
    QTest::newRow("cpu") << "Processor: Test CPU @ 3.0GHz, 2 logical processors";
    QTest::newRow("memory") << "Memory: 16384 kB";
    QTest::newRow("available") << "Available memory: 8192 kB";
    QTest::newRow("gpu") << "Graphics device card0: vendor 0x1234, device 0x5678, driver testgpu";
    QTest::newRow("connector") << "Connector card0-HDMI-A-1: connected, 1920x1080";
    QTest::newRow("display") << "X display: :7";
    QTest::newRow("screen") << "Screen: HDMI-1 1920x1080";
    QTest::newRow("sound") << "0 [Test           ]: HDA-Intel - Test Audio";
    QTest::newRow("qt") << QStringLiteral("Qt version: ") + QString::fromLatin1(qVersion());
    QTest::newRow("ffmpeg") << "FFmpeg version: ";
}

void tst_SystemReport::reportReadsTheTree()
{
    QFETCH(QString, line);
    write(QStringLiteral("etc/os-release"),
          "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    write(QStringLiteral("proc/sys/kernel/ostype"), "Linux\n");
    write(QStringLiteral("proc/sys/kernel/osrelease"), "6.1.0-test\n");
    write(QStringLiteral("proc/cpuinfo"), "processor\t: 0\nmodel name\t: Test CPU @ 3.0GHz\n\n"
                                          "processor\t: 1\nmodel name\t: Test CPU @ 3.0GHz\n");
    write(QStringLiteral("proc/meminfo"), "MemTotal:       16384 kB\nMemAvailable:    8192 kB\n");
    write(QStringLiteral("proc/asound/cards"), " 0 [Test           ]: HDA-Intel - Test Audio\n");
    write(QStringLiteral("sys/class/drm/card0/device/vendor"), "0x1234\n");
    write(QStringLiteral("sys/class/drm/card0/device/device"), "0x5678\n");
    QDir().mkpath(m_tree.filePath(QStringLiteral("sys/bus/pci/drivers/testgpu")));
    QFile::link(m_tree.filePath(QStringLiteral("sys/bus/pci/drivers/testgpu")),
                m_tree.filePath(QStringLiteral("sys/class/drm/card0/device/driver")));
    write(QStringLiteral("sys/class/drm/card0-HDMI-A-1/status"), "connected\n");
    write(QStringLiteral("sys/class/drm/card0-HDMI-A-1/modes"), "1920x1080\n1280x720\n");

    plat::sysinfo::ReportSources sources;
    sources.procRoot = m_tree.filePath(QStringLiteral("proc"));
    sources.sysRoot = m_tree.filePath(QStringLiteral("sys"));
    sources.osReleaseFile = m_tree.filePath(QStringLiteral("etc/os-release"));
    sources.display = QStringLiteral(":7");
    sources.screens = QStringList{QStringLiteral("HDMI-1 1920x1080 at 0,0")};
    const QString report = plat::sysinfo::systemReport(sources);
    QVERIFY2(report.contains(line), qPrintable(report));
}

void tst_SystemReport::emptyTreeStillGivesEverySection()
{
    QTemporaryDir empty;
    plat::sysinfo::ReportSources sources;
    sources.procRoot = empty.filePath(QStringLiteral("proc"));
    sources.sysRoot = empty.filePath(QStringLiteral("sys"));
    sources.osReleaseFile = empty.filePath(QStringLiteral("os-release"));
    const QString report = plat::sysinfo::systemReport(sources);
    for (const char *title : {"System Information", "Display Devices", "Sound Devices"})
        QVERIFY(report.contains(QLatin1String(title)));
    QVERIFY(report.contains(QStringLiteral("Graphics device: none found")));
    QVERIFY(report.contains(QStringLiteral("X display: none")));
}

void tst_SystemReport::realMachineReport()
{
    const QString report = plat::sysinfo::systemReport();
    QVERIFY(report.contains(QStringLiteral("Processor: ")));
    QVERIFY(report.contains(QStringLiteral("Memory: ")));
}

QTEST_GUILESS_MAIN(tst_SystemReport)
#include "tst_systemreport.moc"
