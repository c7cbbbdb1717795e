// The export thread's phase reaches the crash report as the application's property "encoder".
#include "application.h"
#include "core/core.h"
#include "core/export/mediaencoder.h"
#include "document/document.h"
#include "fakesource.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ExportFixtures;

// Each test records, through the fake source's observe hook, what the crash property held at each
// source call, then checks the phases against the calls.
class TstExportCrashProperty : public QObject
{
    Q_OBJECT

    static QString property()
    {
        // Reads the application's crash property under the key "encoder"; the observe hook calls
        // it on the export thread, and the test calls it again on its own thread once the export
        // has finished.
        return Application::instance()->crashProperties()->value(QStringLiteral("encoder"));
    }

private slots:
    void phasesOfAnExport()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        core::instance();
        const QString path = dir.filePath(QStringLiteral("phases.mp4"));
        Document document;
        // Both durations are half of kTicks, so the export stays short.
        document.setDurations(Time(kTicks / 2), Time(kTicks / 2));
        // What the property said as each call of the source came, on the export thread.
        QMultiHash<QString, QString> seen;
        FakeSource::Options options;
        // The hook runs on the export thread and writes into `seen` by reference. `seen` is
        // declared before `encoder`, so it is destroyed after it and outlives every write. The
        // test thread reads `seen` only after `isRunning()` turns false.
        options.observe = [&seen](const char *call) {
            seen.insert(QString::fromLatin1(call), property());
        };
        mediaencoder encoder;
        encoder.setDocument(&document);
        encoder.setOutputPath(path);
        encoder.setSize(QSize(160, 120));
        // The factory captures `options` by value, so each FakeSource it makes gets its own copy
        // of the hook.
        encoder.setSourceFactory([options] { return std::make_unique<FakeSource>(options); });
        QSignalSpy completed(&encoder, &mediaencoder::completed);
        encoder.start();
        // Polls for at most 6000 × 10 ms = 60 s. `qWait` also runs the event loop, which lets the
        // queued `completed` signal reach the spy.
        for (int i = 0; i < 6000 && encoder.isRunning(); ++i)
            QTest::qWait(10);
        QCOMPARE(completed.size(), 1);

        // `values(key)` lists every record for that call. A one-item list means createContext ran
        // exactly once, while the property still read "init".
        QCOMPARE(seen.values(QStringLiteral("createContext")), QStringList{"init"});
        QCOMPARE(seen.values(QStringLiteral("init")), QStringList{"context created"});
        QCOMPARE(seen.values(QStringLiteral("shutdown")), QStringList{"about to end"});
        // At least one frame read happened while the property named the output path.
        QVERIFY(seen.values(QStringLiteral("readFrameForEncoder"))
                    .contains(QStringLiteral("ready to encode to: %1").arg(path)));
        // Before every write its kind and position.
        const QStringList all = seen.values();
        // `values()` without a key gathers the records of every call, so this finds the video
        // write at position 0 wherever it was recorded.
        QVERIFY(all.contains(QStringLiteral("write video at 0")));
        // The anchors allow only an audio write at a positive whole position, such as "write audio
        // at 1024".
        QVERIFY(!all.filter(QRegularExpression(QStringLiteral("^write audio at [1-9][0-9]*$")))
                     .isEmpty());
        // `frameTime(1, 30)` is the start time of the second frame at 30 fps.
        QVERIFY(
            all.contains(QStringLiteral("write video at %1").arg(mediaencoder::frameTime(1, 30))));
        // After the export the phase on the test thread is "done".
        QCOMPARE(property(), QStringLiteral("done"));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // These variables are set before Application is constructed, so whatever the application
    // stores under home, data or config goes into the temporary directory. That directory is
    // removed when main returns.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    // The Application must exist before the test runs, because `property()` goes through
    // `Application::instance()`.
    Application app(argc, argv);
    TstExportCrashProperty test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exportcrashproperty.moc"
