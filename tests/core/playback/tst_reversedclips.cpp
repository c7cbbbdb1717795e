// Reversed clips: the frame index is built once per trimmed range, and the composition reads
// the reversed frames from it.
#include "compositiontestsupport.h"
#include "core/mediaprocessor.h"
#include "playbacktestdoc.h"
#include "testfixtures.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUuid>
#include <QtTest>

namespace {
constexpr qint64 S = PlaybackDoc::Sec;
constexpr qint64 F = 333333;
const QString kClip = QStringLiteral("{6a1c9d3e-0b7f-4c52-9e11-2f8a7d4b5c01}");
const QString kItem = QStringLiteral("{0d2e4f6a-8b1c-4d3e-a5f7-9b0c1d2e3f40}");

} // namespace

class TstReversedClips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_framecount = comptest::framecountFixture();
        QVERIFY(!m_framecount.isEmpty());
    }

    void indexIsBuiltOnceAndPlaysBackwards()
    {
        PlaybackDoc d;
        d.doc->setUuid(QUuid::createUuid().toString()); // a preview cache of its own
        const QString track = d.addTrack(Enums::VideoTrack);
        auto v = d.addClip(track, Enums::VideoClip, kClip, 0, 2 * S, m_framecount, 2 * S, kItem);
        v->setProperty("Reverse", true);

        auto context = comptest::makeContext(QSize(64, 64), VideoProcessorContext::Encoding);
        context->document = d.doc;
        mediaprocessor mp(nullptr, 1);
        // The processor's own thread stays frozen; this thread composes with the context.
        mp.freeze();
        mp.init(context.get(), QSize(64, 64), 3, true);
        QVERIFY(comptest::waitFor([&] { return mp.isFrozen(); }));
        QSignalSpy begin(&mp, &mediaprocessor::beginLongtermOperation);
        QVERIFY(mp.processReversedClip(v)); // starts the build
        QCOMPARE(begin.count(), 1);
        QCOMPARE(begin.first().at(0).toString(), kClip);
        QCOMPARE(begin.first().at(1).toInt(), 0);
        QVERIFY(mp.processReversedClip(v)); // still building: held back, no second build
        QCOMPARE(begin.count(), 1);
        QVERIFY(comptest::waitFor([&] { return !mp.isIndexBuilding(); }));
        QVERIFY(!mp.processReversedClip(v)); // complete for this range: nothing to build
        QCOMPARE(begin.count(), 1);

        // Played (not a still frame), the reversed clip's frames come from the index.
        context->type = VideoProcessorContext::Play;
        const QList<qint64> positions{F / 2, S + F / 2, 2 * S - F / 2};
        for (qint64 p : positions) {
            const QImage image = comptest::compose(context.get(), d.doc, p);
            QVERIFY(!image.isNull());
            const int expected = int((2 * S - p) * 30 / S); // media time runs backwards
            const int frame = comptest::frameNumber(image.pixel(32, 32));
            QVERIFY2(qAbs(frame - expected) <= 1,
                     qPrintable(
                         QStringLiteral("%1 at %2, expected %3").arg(frame).arg(p).arg(expected)));
        }
        mp.shutdown();
        QDir(QFileInfo(videoprocessor::indexFilePath(d.doc, kItem)).path()).removeRecursively();
    }

    void canonicalUuidsOnly()
    {
        PlaybackDoc d;
        d.doc->setUuid(QStringLiteral("{5b3c2a19-7d6e-4f80-91a2-b3c4d5e6f708}"));
        auto v = d.addClip(d.addTrack(Enums::VideoTrack), Enums::VideoClip, "../../escape", 0,
                           2 * S, m_framecount, 2 * S, "../../escape-item");
        v->setProperty("Reverse", true);
        auto context = comptest::makeContext(QSize(64, 64), VideoProcessorContext::Encoding);
        context->document = d.doc;
        mediaprocessor mp(nullptr, 1);
        mp.freeze();
        mp.init(context.get(), QSize(64, 64), 3, true);
        QVERIFY(comptest::waitFor([&] { return mp.isFrozen(); }));
        QSignalSpy begin(&mp, &mediaprocessor::beginLongtermOperation);
        QVERIFY(!mp.processReversedClip(v)); // no file is named from such uuids
        QCOMPARE(begin.count(), 0);
        QVERIFY(videoprocessor::indexFilePath(d.doc, "../../escape-item").isEmpty());
    }

private:
    QString m_framecount;
};

QTEST_MAIN(TstReversedClips)
#include "tst_reversedclips.moc"
