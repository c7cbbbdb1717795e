#include "../../common/filesizelimit.h"
#include "platform/files/guardedsettings.h"

#include <QDir>
#include <QRect>
#include <QTemporaryDir>
#include <QtTest>

using plat::files::GuardedSettings;

namespace {

// Values enough for a file past two 4 KB blocks.
void fill(QSettings &settings, const QString &tag, int count)
{
    for (int i = 0; i < count; ++i)
        settings.setValue(QStringLiteral("group%1/key%2").arg(i % 7).arg(i),
                          QStringLiteral("%1 value number %2 with some length").arg(tag).arg(i));
    settings.setValue(QStringLiteral("geometry"), QByteArray("\x01\x02\x03 binary", 10));
    settings.setValue(QStringLiteral("rect"), QRect(1, 2, 3, 4));
    settings.setValue(QStringLiteral("list"), QStringList{tag, QStringLiteral("b")});
    settings.setValue(QStringLiteral("flag"), true);
    settings.setValue(QStringLiteral("nothing"), QVariant());
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_GuardedSettings : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskKeepsTheLastWholeFile_data();
    void fullDiskKeepsTheLastWholeFile();
    void savesAndReadsBackEveryType();
    void unwritablePathIsAFailure();
};

void tst_GuardedSettings::fullDiskKeepsTheLastWholeFile_data()
{
    // Files under Qt's 16 KB write buffer are the ones its own save cuts.
    QTest::addColumn<int>("values");
    QTest::addColumn<qint64>("room"); // -1: half of the old file
    QTest::newRow("small, 0 bytes") << 250 << qint64(0);
    QTest::newRow("small, 4 KB") << 250 << qint64(4096);
    QTest::newRow("small, half the file") << 250 << qint64(-1);
    QTest::newRow("large, 0 bytes") << 400 << qint64(0);
    QTest::newRow("large, 4 KB") << 400 << qint64(4096);
    QTest::newRow("large, half the file") << 400 << qint64(-1);
}

void tst_GuardedSettings::fullDiskKeepsTheLastWholeFile()
{
    QFETCH(int, values);
    QFETCH(qint64, room);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("program.ini"));
    {
        GuardedSettings settings(path, QSettings::IniFormat);
        fill(settings, QStringLiteral("old"), values);
        settings.sync();
        QVERIFY(!settings.lastSaveFailed());
    }
    const QByteArray old = bytesOf(path);
    QVERIFY2(old.size() > 4096 * 2 && (values > 300 || old.size() < 16 * 1024),
             qPrintable(QString::number(old.size())));

    {
        GuardedSettings settings(path, QSettings::IniFormat);
        fill(settings, QStringLiteral("new and longer"), values);
        {
            FileSizeLimit limit(rlim_t(room < 0 ? old.size() / 2 : room));
            QVERIFY(limit.isValid());
            settings.sync();
        }
        QCOMPARE(bytesOf(path), old);
        QVERIFY(settings.lastSaveFailed());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"program.ini"});
        // The values are still there and reach the file with the next save that has room.
        settings.setValue(QStringLiteral("one more"), 1);
        settings.sync();
        QVERIFY(!settings.lastSaveFailed());
    }
    QSettings read(path, QSettings::IniFormat);
    QCOMPARE(read.value(QStringLiteral("group0/key0")).toString(),
             QStringLiteral("new and longer value number 0 with some length"));
    QCOMPARE(read.value(QStringLiteral("one more")).toInt(), 1);
}

void tst_GuardedSettings::savesAndReadsBackEveryType()
{
    // A whole file is never taken for a cut one, whatever the types it holds.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("types.ini"));
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    GuardedSettings settings(path, QSettings::IniFormat);
    fill(settings, QStringLiteral("t"), 10);
    settings.setValue(QStringLiteral("double"), 0.1);
    settings.setValue(QStringLiteral("number"), 42);
    settings.sync();
    QVERIFY(!settings.lastSaveFailed());
    QSettings read(path, QSettings::IniFormat);
    QCOMPARE(read.value(QStringLiteral("rect")).toRect(), QRect(1, 2, 3, 4));
    QCOMPARE(read.value(QStringLiteral("number")).toInt(), 42);
}

void tst_GuardedSettings::unwritablePathIsAFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("folder.ini"));
    QVERIFY(QDir().mkpath(path));
    GuardedSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("k"), 1);
    settings.sync();
    QVERIFY(settings.lastSaveFailed());
    QVERIFY(QFileInfo(path).isDir());
}

QTEST_GUILESS_MAIN(tst_GuardedSettings)
#include "tst_guardedsettings.moc"
