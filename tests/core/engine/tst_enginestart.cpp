#include "core/core.h"
#include "core/dxcore/dxengine.h"
#include "core/dxcore/effectbuilder.h"
#include "core/dxcore/effects/gaussianblur.h"
#include "core/dxcore/shadercatalogue.h"
#include "tests/core/dxcore/dxtesthelpers.h"

#include <QThread>
#include <QVector>
#include <QtTest>
#include <memory>

// What the engine installs at start: the effect builder's blur draws only after core::init.
class TstEngineStart : public QObject
{
    Q_OBJECT

    gfx::Ref<gfx::Device> m_device = gfx::Device::create(2);

    // A white square on black: the blur shows as grey around its edges.
    static QImage square()
    {
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        for (int y = 12; y < 20; ++y)
            for (int x = 12; x < 20; ++x)
                img.setPixel(x, y, qRgb(255, 255, 255));
        return img;
    }

    plat::Result drawBlurBuilder(TstTexture &src, TstTexture &dst)
    {
        std::unique_ptr<dxengine> engine(dxengine::create(m_device.get(), QSize(32, 32)));
        effectBuilder b(QString::fromLatin1(ShaderIds::kBlur));
        b.setProperties({}, 0, 0.f);
        gfx::ShaderResourceView *in[] = {src.srv.get()};
        return b.apply(engine.get(), in, 1, dst.rtv.get(), true, QRectF());
    }

private slots:
    void blurRefusedBeforeStart()
    {
        QVERIFY(!core::instance()->isInitialized());
        TstTexture src = tstMakeTexture(m_device.get(), 32, 32);
        src.load(square());
        TstTexture dst = tstMakeTexture(m_device.get(), 32, 32);
        QCOMPARE(drawBlurBuilder(src, dst), plat::kNotImplemented);
    }

    void blurDrawsAfterStart()
    {
        // Started from several threads at once: the blur is installed exactly as by one start.
        QVector<QThread *> threads;
        for (int i = 0; i < 4; ++i)
            threads.append(QThread::create([] { core::instance()->init(); }));
        for (QThread *t : qAsConst(threads))
            t->start();
        for (QThread *t : qAsConst(threads)) {
            QVERIFY(t->wait(10000));
            delete t;
        }
        QVERIFY(core::instance()->init());
        QVERIFY(core::instance()->isInitialized());
        QVERIFY(effectBuilder::blurHandler() == &gaussianBlur::drawForBuilder);

        TstTexture src = tstMakeTexture(m_device.get(), 32, 32);
        src.load(square());
        TstTexture dst = tstMakeTexture(m_device.get(), 32, 32);
        dst.fill(0xff0000ffu);
        QCOMPARE(drawBlurBuilder(src, dst), plat::kOk);

        // The same picture as the Gaussian blur drawn on its own.
        TstTexture ref = tstMakeTexture(m_device.get(), 32, 32);
        std::unique_ptr<dxengine> engine(dxengine::create(m_device.get(), QSize(32, 32)));
        QCOMPARE(gaussianBlur::drawForBuilder(engine.get(), src.srv.get(), ref.rtv.get(), true,
                                              QRectF()),
                 plat::kOk);
        QCOMPARE(dst.image(), ref.image());

        // And really blurred: the corner stays black, the square's edge turns grey.
        QCOMPARE(dst.at(0, 0), 0xff000000u);
        const QRgb edge = dst.image().pixel(12, 16);
        QVERIFY2(qRed(edge) > 0 && qRed(edge) < 255, qPrintable(QString::number(edge, 16)));
    }

    void secondStartKeepsTheBlur()
    {
        QVERIFY(core::instance()->init());
        QVERIFY(effectBuilder::blurHandler() == &gaussianBlur::drawForBuilder);
    }
};

QTEST_GUILESS_MAIN(TstEngineStart)
#include "tst_enginestart.moc"
