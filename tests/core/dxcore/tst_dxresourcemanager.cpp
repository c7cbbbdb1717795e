/*
 * Tests the texture pool. getResource hands out refcounted dxio textures of the pool's current
 * size and of the requested kind. When the last holder releases one, it goes on the pool's free
 * list, and setSize drops free textures and retires held ones of the old size. Each test builds
 * its own pool on the fixture's device. The file also covers unpooled textures, copies between
 * textures, the rect and aspect bookkeeping of dxresource, re-initialisation, the usage dump, and
 * textures that outlive their pool while keeping their device alive.
 */
#include "core/dxcore/dxresourcemanager.h"

#include <QtTest>

class TstDxResourceManager : public QObject
{
    Q_OBJECT

    gfx::Ref<gfx::Device> m_device = gfx::Device::create(2);

private slots:
    // Which views each kind must carry: Default has both, Storage neither, and Input only the
    // shader resource view.
    void kindsHaveTheirViews_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("srv");
        QTest::addColumn<bool>("rtv");
        QTest::newRow("Default") << int(dxresource::Default) << true << true;
        QTest::newRow("Storage") << int(dxresource::Storage) << false << false;
        QTest::newRow("Input") << int(dxresource::Input) << true << false;
    }
    void kindsHaveTheirViews()
    {
        QFETCH(int, type);
        QFETCH(bool, srv);
        QFETCH(bool, rtv);
        dxresourcemanager pool(m_device.get());
        pool.setSize(64, 32);
        dxio *t = nullptr;
        // The kind travels through the data table as an int and is cast back to the enum here.
        QCOMPARE(pool.getResource(&t, dxresource::DxResourceType(type)), plat::kOk);
        QVERIFY(t);
        QCOMPARE(t->width(), 64);
        QCOMPARE(t->height(), 32);
        // A freshly handed-out texture has a count of exactly one, owned by the caller.
        QCOMPARE(t->refCount(), 1);
        QCOMPARE(t->rect(), QRect(0, 0, 64, 32));
        QCOMPARE(t->srv() != nullptr, srv);
        QCOMPARE(t->rtv() != nullptr, rtv);
        // 64 / 32 gives the expected 2.0.
        QCOMPARE(t->aspectRatio(), 2.0);
        QCOMPARE(t->pool(), &pool);
        t->release();
        // The pointer is still read after release because a released pooled texture stays alive on
        // the free list; releasing clears its rect to null.
        QVERIFY(t->rect().isNull());
    }

    // Reuse is per kind: a free Default texture is not given out for a Storage request.
    void releasedTextureIsReusedBySameKind()
    {
        dxresourcemanager pool(m_device.get());
        pool.setSize(16, 16);
        dxio *a = nullptr, *b = nullptr, *c = nullptr;
        QCOMPARE(pool.getResource(&a, dxresource::Default), plat::kOk);
        a->release();
        QCOMPARE(pool.freeCount(), 1);
        QCOMPARE(pool.getResource(&b, dxresource::Storage), plat::kOk);
        QVERIFY(b != a); // another kind: a new texture
        QCOMPARE(pool.getResource(&c, dxresource::Default), plat::kOk);
        QCOMPARE(c, a); // the free one of the same kind
        // totalCount counts free and held textures alike, here a (reused as c) and b.
        QCOMPARE(pool.totalCount(), 2);
        QCOMPARE(pool.freeCount(), 0);
        b->release();
        c->release();
        QCOMPARE(pool.freeCount(), 2);
    }

    // b is released before a, and the next request returns b, so the free list hands out the
    // earliest-released texture first.
    void freeListIsOldestFirst()
    {
        dxresourcemanager pool(m_device.get());
        pool.setSize(8, 8);
        dxio *a = nullptr, *b = nullptr, *x = nullptr;
        pool.getResource(&a, dxresource::Default);
        pool.getResource(&b, dxresource::Default);
        b->release();
        a->release();
        QCOMPARE(pool.getResource(&x, dxresource::Default), plat::kOk);
        QCOMPARE(x, b);
        x->release();
    }

    void sharedHoldersKeepTheTexture()
    {
        dxresourcemanager pool(m_device.get());
        pool.setSize(8, 8);
        dxio *a = nullptr;
        pool.getResource(&a, dxresource::Default);
        // addRef raises the count to two, so the first release below still leaves one holder.
        a->addRef();
        a->release();
        QCOMPARE(pool.freeCount(), 0); // still held once
        a->release();
        QCOMPARE(pool.freeCount(), 1);
    }

    void setSizeFreesUnusedAndRetiresOldSizes()
    {
        dxresourcemanager pool(m_device.get());
        pool.setSize(8, 8);
        dxio *held = nullptr, *spare = nullptr;
        pool.getResource(&held, dxresource::Default);
        pool.getResource(&spare, dxresource::Default);
        spare->release();
        QCOMPARE(pool.totalCount(), 2);
        pool.setSize(10, 6);
        QCOMPARE(pool.totalCount(), 1); // the free one is gone at once
        QCOMPARE(pool.freeCount(), 0);
        QCOMPARE(held->width(), 8); // the held one keeps its size...
        held->release();
        QCOMPARE(pool.totalCount(), 0); // ...and is deleted, not pooled, on release
        dxio *fresh = nullptr;
        // After the resize, new requests get the new 10 x 6 size.
        QCOMPARE(pool.getResource(&fresh, dxresource::Default), plat::kOk);
        QCOMPARE(fresh->width(), 10);
        fresh->release();
    }

    void setSizeUnchangedDoesNothing()
    {
        dxresourcemanager pool(m_device.get());
        pool.setSize(8, 8);
        dxio *t = nullptr;
        pool.getResource(&t, dxresource::Default);
        t->release();
        int infoLines = 0;
        // The handler lambda must be captureless to convert to a message-handler function pointer,
        // so it reaches the local counter through this static pointer.
        static int *counter = nullptr;
        counter = &infoLines;
        const auto old = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &) { ++*counter; });
        // Setting the same size again must log nothing and keep the free texture.
        pool.setSize(8, 8);
        qInstallMessageHandler(old);
        QCOMPARE(infoLines, 0); // no usage dump
        QCOMPARE(pool.freeCount(), 1);
    }

    void squareRequest()
    {
        dxresourcemanager pool(m_device.get());
        pool.setSize(12, 5);
        dxio *t = nullptr;
        // The third argument asks for a square whose side is the larger frame side: max(12, 5) =
        // 12.
        QCOMPARE(pool.getResource(&t, dxresource::Default, true), plat::kOk);
        QCOMPARE(t->width(), 12);
        QCOMPARE(t->height(), 12);
        t->release();
        QCOMPARE(pool.freeCount(), 1); // square of the frame's larger side is kept
    }

    void failedCreationLeavesOutputAndLogs()
    {
        dxresourcemanager pool(m_device.get()); // size 0 x 0: creation fails
        // A non-null value that is never dereferenced; the comparison below proves a failed
        // request leaves the output untouched.
        dxio *sentinel = reinterpret_cast<dxio *>(0x1);
        dxio *out = sentinel;
        // Qt Test fails the test if this exact warning is not logged.
        QTest::ignoreMessage(QtWarningMsg, "Unable to allocate required resources!!!");
        QVERIFY(plat::failed(pool.getResource(&out, dxresource::Default)));
        QCOMPARE(out, sentinel);
        QCOMPARE(pool.totalCount(), 0);
    }

    void unpooledTextures()
    {
        dxresourcemanager pool(m_device.get());
        pool.setSize(8, 8);
        dxio *t = nullptr;
        // An unpooled texture starts at count zero, is not counted in totalCount, and is freed
        // through destroyResource; null is accepted there too.
        QCOMPARE(pool.allocateUnpooled(&t, 3, 5), plat::kOk);
        QCOMPARE(t->width(), 3);
        QCOMPARE(t->refCount(), 0);
        QVERIFY(t->rtv());
        QCOMPARE(pool.totalCount(), 0);
        pool.destroyResource(t);
        pool.destroyResource(nullptr);
    }

    // copyTo copies only between textures of the same pool and the same size; in every other case
    // it silently does nothing.
    void copyToSkipsMismatches()
    {
        dxresourcemanager pool(m_device.get()), other(m_device.get());
        pool.setSize(4, 4);
        other.setSize(4, 4);
        dxio *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
        pool.getResource(&a, dxresource::Default);
        pool.getResource(&b, dxresource::Default);
        other.getResource(&c, dxresource::Default);
        pool.allocateUnpooled(&d, 5, 4);
        // Writes one 32-bit pixel (row 1, column 2), which the checks then look for in each
        // target.
        a->texture()->row(1)[2] = 0xff123456u;
        a->copyTo(c); // other pool
        QCOMPARE(c->texture()->row(1)[2], 0u);
        a->copyTo(d); // other size
        QCOMPARE(d->texture()->row(1)[2], 0u);
        a->copyTo(b);
        QCOMPARE(b->texture()->row(1)[2], 0xff123456u);
        a->release();
        b->release();
        c->release();
        pool.destroyResource(d);
    }

    void contentAspect_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<double>("aspect");
        // The expected value is the float quotient widened to double, so contentAspect must
        // compute in float precision.
        QTest::newRow("16:9") << QRect(0, 0, 1920, 1080) << double(1920.f / 1080.f);
        // A zero height yields 99999 instead of a division by zero.
        QTest::newRow("height 0") << QRect(0, 0, 10, 0) << 99999.0;
        // Only width and height matter; the 5, 5 offset does not change the ratio.
        QTest::newRow("square") << QRect(5, 5, 7, 7) << 1.0;
    }
    void contentAspect()
    {
        QFETCH(QRect, rect);
        QFETCH(double, aspect);
        dxresource r;
        r.setRect(rect);
        QCOMPARE(r.contentAspect(), aspect);
        QCOMPARE(r.rect(), rect);
    }

    // A second init logs a warning and replaces the texture and views with those of the new kind,
    // so the Input texture has no render target view.
    void reinitWarnsAndReplaces()
    {
        dxresource r;
        QCOMPARE(r.init(m_device.get(), 4, 4, dxresource::Default), plat::kOk);
        QTest::ignoreMessage(QtWarningMsg, "dxresource resource already initialized!");
        QCOMPARE(r.init(m_device.get(), 6, 2, dxresource::Input), plat::kOk);
        QCOMPARE(r.texture()->width(), 6);
        QVERIFY(!r.rtv());
        QVERIFY(r.srv());
    }

    // Each 2 x 2 texture is reported as 16 bytes, which is four bytes per pixel, in line with the
    // 32-bit pixels row() exposes.
    void usageDump()
    {
        dxresourcemanager pool(m_device.get());
        pool.setSize(2, 2);
        dxio *a = nullptr, *b = nullptr;
        pool.getResource(&a, dxresource::Default);
        pool.getResource(&b, dxresource::Storage);
        b->release();
        static QStringList *lines = nullptr;
        QStringList captured;
        lines = &captured;
        const auto old = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { *lines << m; });
        pool.dumpUsageIfChanged();
        pool.dumpUsageIfChanged(); // nothing new: silent
        qInstallMessageHandler(old);
        // Two sections of four lines each, a header followed by per-kind lines; indexes 3, 5 and 7
        // are not checked.
        QCOMPARE(captured.size(), 8);
        QCOMPARE(captured.at(0), QStringLiteral("Total resource allocated: count 2 size 32"));
        QCOMPARE(captured.at(1), QStringLiteral("\tdefault type: count  1 size 16"));
        QCOMPARE(captured.at(2), QStringLiteral("\tstorage type: count  1 size 16"));
        // Only a is still held, since b was released before the dump.
        QCOMPARE(captured.at(4), QStringLiteral("In use resources: count 1 size 16"));
        QCOMPARE(captured.at(6), QStringLiteral("\tstorage type: count  0 size 0"));
        a->release();
    }

    void poolGoneWhileTextureHeld()
    {
        // The pool frees nothing still held: the holder's release deletes it later.
        dxio *held = nullptr;
        {
            dxresourcemanager pool(m_device.get());
            pool.setSize(4, 4);
            pool.getResource(&held, dxresource::Default);
            // Logged once for each held texture when the pool goes out of scope at the closing
            // brace.
            QTest::ignoreMessage(QtWarningMsg, "Texture still in use when its pool is destroyed");
        }
        held->texture()->row(0)[0] = 0xffffffffu; // still valid memory
        // The dying pool clears the texture's back pointer, so release deletes the texture itself.
        QCOMPARE(held->pool(), nullptr);
        held->release();
    }

    // A texture held past its pool keeps its device alive, so its copies still work after the
    // device's other owners let go.
    void textureOutlivingPoolKeepsItsDevice()
    {
        // A device owned only by this test, so its reference count reflects just this Ref and the
        // textures.
        gfx::Ref<gfx::Device> device = gfx::Device::create(1);
        gfx::Device *raw = device.get();
        dxio *a = nullptr, *b = nullptr;
        {
            dxresourcemanager pool(raw);
            pool.setSize(4, 4);
            QCOMPARE(pool.getResource(&a, dxresource::Default), plat::kOk);
            QCOMPARE(pool.getResource(&b, dxresource::Default), plat::kOk);
            QTest::ignoreMessage(QtWarningMsg, "Texture still in use when its pool is destroyed");
            // Two held textures, so the warning is expected twice.
            QTest::ignoreMessage(QtWarningMsg, "Texture still in use when its pool is destroyed");
        }
        QVERIFY(raw->refCount() > 1); // ours and the textures'
        // Drops the test's reference; raw stays valid only through the textures' own references.
        device.reset();
        a->texture()->row(3)[3] = 0x80402010u;
        a->copyTo(b);
        QCOMPARE(b->texture()->row(3)[3], 0x80402010u);
        // The copy still works, and the texture still points at the same device.
        QCOMPARE(b->texture()->device(), raw);
        a->release();
        b->release();
    }
};

QTEST_GUILESS_MAIN(TstDxResourceManager)
#include "tst_dxresourcemanager.moc"
