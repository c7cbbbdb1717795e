/*
 * Drives the core singleton through its life in slot order: init, capability probing, the
 * capability dump, lazily created shared objects, device managers by version, shutdown, and first
 * access from many threads. The slots share the singleton's state, so they rely on Qt Test running
 * them in declaration order. initTestCase builds two binary resource files in a temporary
 * directory and makes it the working directory while the tests run.
 */
#include "core/core.h"
#include "core/import/mediaimporter.h"
#include "core/thumbgenerator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

class TstEngineCore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_oldCwd;

    // Writes a one-file qrc and compiles it with the rcc tool named by VVE_RCC in binary mode;
    // returns true only if rcc finishes within 30 seconds with exit code 0.
    bool makeRcc(const QString &name, const QString &file)
    {
        QFile f(m_dir.filePath(file));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("content");
        f.close();
        const QString qrc = m_dir.filePath(name + QStringLiteral(".qrc"));
        QFile q(qrc);
        if (!q.open(QIODevice::WriteOnly))
            return false;
        q.write(QStringLiteral("<RCC><qresource prefix=\"/\"><file>%1</file></qresource></RCC>")
                    .arg(file)
                    .toUtf8());
        q.close();
        QProcess rcc;
        rcc.setWorkingDirectory(m_dir.path());
        rcc.start(QStringLiteral(VVE_RCC),
                  {QStringLiteral("-binary"), qrc, QStringLiteral("-o"), m_dir.filePath(name)});
        return rcc.waitForFinished(30000) && rcc.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(makeRcc(QStringLiteral("fonts.rcc"), QStringLiteral("caption.txt")));
        QVERIFY(makeRcc(QStringLiteral("textures.rcc"), QStringLiteral("paper.txt")));
        m_oldCwd = QDir::currentPath();
        // The old directory is restored in cleanupTestCase.
        QDir::setCurrent(m_dir.path());
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }

    void initRegistersResources()
    {
        core *c = core::instance();
        QCOMPARE(c, core::instance());
        // Before checkCapabilities runs, no capability bits are set.
        QCOMPARE(c->caps(), 0u);
        QVERIFY(c->init());
        QVERIFY(c->isInitialized());
        // The fonts file appears under /customFonts although its qrc prefix is /, so init
        // registers fonts.rcc under that root.
        QVERIFY(QFile::exists(QStringLiteral(":/customFonts/caption.txt")));
        QVERIFY(QFile::exists(QStringLiteral(":/paper.txt")));
        QVERIFY(c->init()); // a second call changes nothing
    }

    void capabilities()
    {
        core *c = core::instance();
        c->checkCapabilities();
        // Probe, device (both paths), text layer, device manager, video; no interop self-test.
        QCOMPARE(c->caps(), 0x1u | 0x2u | 0x4u | 0x8u | 0x20u | 0x40u);
        // Bit 0x10 must stay clear.
        QCOMPARE(c->caps() & 0x10u, 0u);
    }

    void dumpCaps()
    {
        static QStringList *lines = nullptr;
        QStringList captured;
        lines = &captured;
        const auto old = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { *lines << m; });
        core::instance()->dumpCaps();
        qInstallMessageHandler(old);
        // The exact lines, in this order, with nothing else logged.
        const QStringList want{QStringLiteral("Hardware DX11 support  : true"),
                               QStringLiteral("Video texture support  : true"),
                               QStringLiteral("DX9EX support          : true"),
                               QStringLiteral("DX9 decoder support    : false"),
                               QStringLiteral("DX11 decoder support   : true"),
                               QStringLiteral("DirectWrite ex. support: true")};
        QCOMPARE(captured, want);
    }

    void sharedObjectsOnce()
    {
        core *c = core::instance();
        ThumbGenerator *g = c->thumbGenerator();
        QVERIFY(g);
        QCOMPARE(c->thumbGenerator(), g);
        QVERIFY(g->device());
        QCOMPARE(g->device(), c->device().get());
        QCOMPARE(g->threadPool(), c->threadPool());
        // The generator has no QObject parent; shutdown deletes it, as shutdownReleases checks.
        QVERIFY(!g->parent());
        mediaimporter *m = c->mediaImporter();
        QCOMPARE(c->mediaImporter(), m);
        // Half the ideal thread count, but at least one.
        QCOMPARE(m->threadPool()->maxThreadCount(), std::max(1, QThread::idealThreadCount() / 2));
    }

    void deviceManagers_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("result");
        QTest::newRow("11") << 11 << int(plat::kOk);
        QTest::newRow("9") << 9 << int(plat::kOk);
        // Version 10 is rejected with kInvalidArg and leaves d empty.
        QTest::newRow("10") << 10 << int(plat::kInvalidArg);
    }
    void deviceManagers()
    {
        QFETCH(int, version);
        QFETCH(int, result);
        gfx::Ref<gfx::Device> d;
        QCOMPARE(core::instance()->createDeviceManager(version, &d), plat::Result(result));
        QCOMPARE(bool(d), result == plat::kOk);
        if (version == 11)
            QCOMPARE(d.get(), core::instance()->device().get());
    }

    void shutdownReleases()
    {
        core *c = core::instance();
        QPointer<ThumbGenerator> g = c->thumbGenerator();
        QPointer<mediaimporter> m = c->mediaImporter();
        c->shutdown();
        QVERIFY(g.isNull());
        QVERIFY(m.isNull());
        QVERIFY(!QFile::exists(QStringLiteral(":/paper.txt")));
        QVERIFY(!QFile::exists(QStringLiteral(":/customFonts/caption.txt")));
        QVERIFY(c->isInitialized()); // shutdown keeps the flags
        QVERIFY(c->caps() != 0u);
    }

    // Runs after shutdown, so eight threads race to recreate the lazy objects, and all must get
    // the same instance.
    void lazyAccessorsRaceSafely()
    {
        core *c = core::instance();
        QVector<mediaimporter *> importers(8, nullptr);
        QVector<ThumbGenerator *> generators(8, nullptr);
        QVector<QThread *> threads;
        for (int i = 0; i < 8; ++i)
            threads << QThread::create([&, i] {
                importers[i] = c->mediaImporter();
                generators[i] = c->thumbGenerator();
            });
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            QVERIFY(t->wait(30000));
            delete t;
        }
        for (int i = 1; i < 8; ++i) {
            QCOMPARE(importers[i], importers[0]);
            QCOMPARE(generators[i], generators[0]);
        }
        // Releases the recreated objects again.
        c->shutdown();
    }
};

QTEST_MAIN(TstEngineCore)
#include "tst_enginecore.moc"
