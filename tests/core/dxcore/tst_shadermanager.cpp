/*
 * Qt Test cases for the shader manager, the shader blob loader and the shader catalogue. getShader
 * resolves an id string to a pixel program and caches it under the string exactly as given.
 * loadShaderBlob reads a compiled blob from a Qt resource path. shaderCatalogue returns the single
 * catalogue of built-in programs, which the last slot reaches from eight threads at once.
 */
#include "core/dxcore/shadercatalogue.h"
#include "core/shadermanager.h"

#include <QtTest>

class TstShaderManager : public QObject
{
    Q_OBJECT

    gfx::Ref<gfx::Device> m_device = gfx::Device::create(1);

private slots:
    void cachedByGuid()
    {
        // Each shadermanager starts with an empty cache.
        shadermanager m(m_device.get());
        const QString id = QStringLiteral("{174B310F-1345-4AD4-9A7F-92855532AC69}");
        const gfx::PixelProgram *a = nullptr, *b = nullptr;
        QCOMPARE(m.getShader(id, &a), plat::kOk);
        QVERIFY(a);
        // The program's resource name is the same hex digits without braces or dashes.
        QCOMPARE(a->resourceName, QStringLiteral("174B310F13454AD49A7F92855532AC69"));
        QVERIFY(m.isCached(id));
        // A second lookup returns the same program pointer and adds no entry.
        QCOMPARE(m.getShader(id, &b), plat::kOk);
        QCOMPARE(a, b);
        QCOMPARE(m.cacheSize(), 1);
        // Another spelling of the same GUID is another cache entry for the same program.
        QCOMPARE(m.getShader(QStringLiteral("174B310F13454AD49A7F92855532AC69"), &b), plat::kOk);
        QCOMPARE(a, b);
        QCOMPARE(m.cacheSize(), 2);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("unknown") << "{00000000-1111-2222-3333-444444444444}";
        // Matching is case-sensitive, so the lower-case spelling of the known id is not found.
        QTest::newRow("lower case") << "{174b310f-1345-4ad4-9a7f-92855532ac69}";
        QTest::newRow("vertex stage is no pixel program") << "Vertex";
        QTest::newRow("empty") << "";
    }
    void failures()
    {
        QFETCH(QString, id);
        shadermanager m(m_device.get());
        const gfx::PixelProgram *p = nullptr;
        const plat::Result r = m.getShader(id, &p);
        QVERIFY(plat::failed(r));
        // The vertex id fails with some other code, so only the other rows are held to kNotFound.
        if (id != QLatin1String("Vertex"))
            QCOMPARE(r, plat::kNotFound);
        // A failed lookup leaves nothing in the cache.
        QCOMPARE(m.cacheSize(), 0);
    }

    void blobs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("vertex");
        QTest::newRow("vertex") << ":/Vertex.shader" << int(plat::kOk) << true;
        QTest::newRow("copy") << ":/BF42DF943DCD47DEA33B6DA0A0C00B8C.shader" << int(plat::kOk)
                              << false;
        QTest::newRow("crop") << ":/86C27B3D63A94764B6D26B18E412C84B.shader" << int(plat::kOk)
                              << false;
        QTest::newRow("missing") << ":/86C27B3D63A94764B6D26B18E412C84C.shader"
                                 << int(plat::kNotFound) << false;
        // A file-system path reports kNotFound, just like a missing resource.
        QTest::newRow("not a resource") << "/tmp/x.shader" << int(plat::kNotFound) << false;
    }
    void blobs()
    {
        QFETCH(QString, path);
        QFETCH(int, result);
        QFETCH(bool, vertex);
        ShaderBlob blob;
        QCOMPARE(loadShaderBlob(path, &blob), plat::Result(result));
        QCOMPARE(blob.vertexStage, vertex);
        // A program is made only for a pixel-stage blob that loaded; the vertex blob only sets
        // vertexStage.
        QCOMPARE(blob.program != nullptr, result == plat::kOk && !vertex);
    }

    void engineProgramsInCatalogue_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("bytes");
        QTest::newRow("copy") << ShaderIds::kCopy << 1 << 0;
        QTest::newRow("crop") << ShaderIds::kCrop << 1 << 32;
        QTest::newRow("transform") << ShaderIds::kRenderTransform << 1 << 64;
        QTest::newRow("colour") << ShaderIds::kRenderColor << 1 << 64;
        QTest::newRow("mask") << ShaderIds::kRenderMask << 2 << 64;
        QTest::newRow("overlay") << ShaderIds::kRenderOverlay << 2 << 64;
        QTest::newRow("mask and colour") << ShaderIds::kRenderMaskColor << 2 << 64;
    }
    void engineProgramsInCatalogue()
    {
        QFETCH(QString, guid);
        QFETCH(int, inputs);
        QFETCH(int, bytes);
        const gfx::PixelProgram *p = shaderCatalogue().find(guid);
        QVERIFY(p);
        // The copy program needs no constant bytes, and the mask, overlay and mask-with-colour
        // programs take two inputs.
        QCOMPARE(p->inputs, inputs);
        QCOMPARE(p->constantBytes, bytes);
        // Every engine program samples through slot 0.
        QCOMPARE(p->samplerSlot, 0);
    }

    void catalogueSetUpOnceAcrossThreads()
    {
        QVector<const gfx::ProgramCatalogue *> seen(8, nullptr);
        QVector<QThread *> threads;
        for (int i = 0; i < 8; ++i)
            threads << QThread::create([&seen, i] { seen[i] = &shaderCatalogue(); });
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        // All eight threads and the main thread must see one catalogue address.
        for (const auto *c : seen)
            QCOMPARE(c, &shaderCatalogue());
    }
};

QTEST_GUILESS_MAIN(TstShaderManager)
#include "tst_shadermanager.moc"
