/*
 * Checks values the document derives from its clips and tracks rather than stores: graphical and
 * total durations, the thumbnail choice, usage statistics, repair of linked clips and the size of
 * media files. Each test builds a project with DocTest::newProject, edits it through the
 * document's clip and track methods, and compares the derived values and the signals they raise.
 * Thumbnail work is driven by a single QTimer child of the document, which thumbnailParams stops
 * and settles at once. One test calls thumbnailParams and usageStatistics from a plain std::thread
 * to check that no warnings appear there.
 */
#include "../common/doctestsupport.h"
#include "document/docclip.h"
#include "document/properties.h"
#include "messagecapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <thread>

using DocTest::sec;

class TestDocumentDerived : public QObject
{
    Q_OBJECT

private slots:
    void durations()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        QStringList order;
        // Signal names are recorded so the test can require graphical before total when a clip is
        // added.
        connect(doc.data(), &Document::graphicalDurationChanged, this,
                [&](const Time &) { order << "graphical"; });
        connect(doc.data(), &Document::totalDurationChanged, this,
                [&](const Time &) { order << "total"; });
        connect(doc.data(), &Document::modifiedTimeChanged, this,
                [&](const QDateTime &) { order << "modified"; });
        const QString video =
            doc->addClip(Enums::VideoClip, doc->mainVideoTrack(), "{video}", sec(0), Time());
        QCOMPARE(doc->graphicalDuration(), sec(10));
        QCOMPARE(doc->totalDuration(), sec(10));
        // Adding the 10 s video raises graphical and then total first; modifiedTimeChanged may
        // follow, so only the first two entries are compared.
        QCOMPARE(order.mid(0, 2), (QStringList{"graphical", "total"}));
        const QString audioTrack = doc->addTrack(Enums::AudioTrack);
        doc->addClip(Enums::AudioClip, audioTrack, "{audio}", sec(0), Time());
        doc->setClipPropertyUndoable(doc->clipsOfTrack(audioTrack).first(), "RightTrimSize",
                                     QVariant::fromValue(sec(5)));
        doc->setTrackPropertyUndoable(audioTrack, "Muted", true);
        QCOMPARE(doc->graphicalDuration(), sec(10));
        QCOMPARE(doc->totalDuration(), sec(15));
        order.clear();
        doc->deleteClip(video);
        doc->deleteClip(doc->clipsOfTrack(audioTrack).first());
        QCOMPARE(doc->graphicalDuration(), Time());
        QCOMPARE(doc->totalDuration(), Time());
        // On deletion graphical is expected first, but total only somewhere in the list.
        QCOMPARE(order.first(), QStringLiteral("graphical"));
        QVERIFY(order.contains("total"));
    }

    void thumbnail()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        QSignalSpy spy(doc.data(), &Document::thumbnailChanged);
        const QString photo =
            doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(3));
        // Adding a clip starts the document's 5000 ms thumbnail timer; asking for the params early
        // stops it and emits thumbnailChanged once.
        QTimer *timer = doc->findChild<QTimer *>();
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 5000);
        const ThumbnailParams params = doc->thumbnailParams();
        QVERIFY(!timer->isActive());
        QCOMPARE(params.libraryUuid, QStringLiteral("{photo}"));
        QCOMPARE(params.clipType, int(Enums::PhotoClip));
        QCOMPARE(spy.count(), 1);
        // A second call with nothing pending emits nothing more.
        doc->thumbnailParams();
        QCOMPARE(spy.count(), 1);

        doc->deleteClip(photo);
        const QString color =
            doc->addClip(Enums::ColorClip, doc->mainVideoTrack(), "{color}", sec(0), sec(3));
        const ThumbnailParams colorParams = doc->thumbnailParams();
        QCOMPARE(colorParams.clipType, int(Enums::ColorClip));
        QCOMPARE(colorParams.brush, QBrush(Qt::red));
        doc->setClipPropertyUndoable(color, "Brush", QBrush(Qt::blue));
        // refreshThumbnail is called after the brush change, before the new blue brush is expected
        // in the params.
        doc->refreshThumbnail();
        QCOMPARE(doc->thumbnailParams().brush, QBrush(Qt::blue));
    }

    // The shell saves on the pool: there, asking neither touches the GUI thread's timer nor
    // loses the pending refresh.
    void thumbnailAndStatisticsOnWorkerThread()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(3));
        QTimer *timer = doc->findChild<QTimer *>();
        QVERIFY(timer && timer->isActive());
        ThumbnailParams params;
        QVariantHash stats;
        {
            // MessageCapture collects the warnings raised while the worker runs. Qt warns when a
            // timer is stopped from another thread, so an empty list shows the worker left the
            // timer alone.
            MessageCapture capture;
            std::thread worker([&] {
                params = doc->thumbnailParams();
                stats = doc->usageStatistics();
            });
            worker.join();
            QVERIFY2(capture.warnings.isEmpty(), qPrintable(capture.warnings.join('\n')));
        }
        QCOMPARE(params.libraryUuid, QStringLiteral("{photo}"));
        QVERIFY(!stats.isEmpty());
        // The timer is stopped on its own thread, and a late timeout changes nothing.
        QSignalSpy spy(doc.data(), &Document::thumbnailChanged);
        // processEvents runs whatever the worker left for the GUI thread; afterwards the timer
        // must be idle and no thumbnailChanged may be emitted.
        QCoreApplication::processEvents();
        QVERIFY(!timer->isActive());
        QCOMPARE(doc->thumbnailParams().libraryUuid, QStringLiteral("{photo}"));
        QCOMPARE(spy.count(), 0);
    }

    void statistics()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString main = doc->mainVideoTrack();
        const QString textTrack = doc->textTrackAbove(main);
        const QString effectTrack = doc->effectTrackAbove(main);
        QStringList visuals;
        // Three photos at 0, 10 and 20 s each own one text clip. The first two texts use preset
        // {A} and the third {B}.
        for (int i = 0; i < 3; ++i)
            visuals << doc->addClip(Enums::PhotoClip, main, "{photo}", sec(10 * i), sec(3));
        for (int i = 0; i < 3; ++i) {
            const QString text =
                doc->addClip(Enums::TextClip, textTrack, "{preset}", sec(10 * i), sec(3));
            doc->setClipProperty(text, "TextPreset", i < 2 ? "{A}" : "{B}");
            doc->setClipProperty(visuals[i], "TextEffects", QStringList{text});
        }
        const QString effect =
            doc->addClip(Enums::EffectClip, effectTrack, "{effect}", sec(0), sec(3));
        doc->setClipProperty(visuals[0], "VideoEffects", QStringList{effect});
        const QString transitions = doc->transitionsTrackAbove(main);
        const QString tr =
            doc->addClip(Enums::TransitionClip, transitions, "{transition}", sec(2), sec(1));
        const QString trEmpty =
            doc->addClip(Enums::TransitionClip, transitions, "{transition}", sec(12), sec(1));
        // The second transition's EffectProperties are emptied; the first keeps those it got from
        // the library.
        doc->setClipProperty(trEmpty, "EffectProperties", QVariantHash());
        Q_UNUSED(tr)
        const QString mutedAudio = doc->addTrack(Enums::AudioTrack);
        doc->addClip(Enums::AudioClip, mutedAudio, "{audio}", sec(0), Time());
        // The audio track is muted before the statistics are read; two of the keys are expected to
        // be absent until it is unmuted.
        doc->setTrackProperty(mutedAudio, "Muted", true);

        const QVariantHash stats = doc->usageStatistics();
        QCOMPARE(stats.value("{39EFDB88-C575-4FDF-AEA9-F5F6217A12F7}").toInt(), 3);
        QCOMPARE(stats.value("{2A25393A-08C3-4678-AFCD-70C2A22BAA6C}").toInt(), 2);
        QVERIFY(!stats.contains("{3CCE19D6-4CC0-4753-88D6-30BDEA132105}"));
        QVERIFY(!stats.contains("{A0682558-CC23-433F-82F9-B5F5F55989E2}"));
        QCOMPARE(stats.value("{D4BBF29F-A757-4EF4-868D-19A806E7A5E8}").toInt(), 1);
        QCOMPARE(stats.value("{B55C1F14-2F64-4AAB-8B76-6DF72F22094E}").toString(),
                 QStringLiteral("Blur"));
        QCOMPARE(stats.value("{1BC52335-C26A-4F6C-B024-0446978FEDB2}").toInt(), 1);
        // One value is expected to equal the graphical duration in raw ticks.
        QCOMPARE(stats.value("{0FD3A69A-A9A4-44AA-ABF8-760FED841DE2}").toLongLong(),
                 doc->graphicalDuration().ticks());

        doc->setTrackProperty(mutedAudio, "Muted", false);
        const QVariantHash withAudio = doc->usageStatistics();
        QCOMPARE(withAudio.value("{3CCE19D6-4CC0-4753-88D6-30BDEA132105}").toInt(), 1);
        // After unmuting, the two missing keys appear, with 1 and false.
        QCOMPARE(withAudio.value("{A0682558-CC23-433F-82F9-B5F5F55989E2}").toBool(), false);
    }

    void repairLinkedClips()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString main = doc->mainVideoTrack();
        const QString owner = doc->addClip(Enums::PhotoClip, main, "{photo}", sec(4), sec(3));
        const QString effect = doc->addClip(Enums::EffectClip, doc->effectTrackAbove(main),
                                            "{effect}", sec(0), sec(0));
        doc->setClipProperty(owner, "VideoEffects", QStringList{effect});
        // Repair moves the linked effect to its owner's span and reports true; a second pass finds
        // nothing to change and reports false.
        QVERIFY(doc->repairLinkedClips());
        QCOMPARE(doc->clip(effect)->position(), sec(4));
        QCOMPARE(doc->clip(effect)->duration(), sec(3));
        QVERIFY(!doc->repairLinkedClips());
    }

    void mediaFilesSize()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        QTemporaryDir dir;
        QFile f(dir.filePath("a.mp4"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A 1000-byte file backs the library item, so the size can be checked exactly.
        f.write(QByteArray(1000, 'x'));
        f.close();
        MediaLibraryItem item = DocTest::item(Enums::VideoClip, "{file}", sec(1));
        item.fileInfo = QFileInfo(f.fileName());
        DocTest::addToLibrary(doc.data(), {item});
        // Only argument 0 counts the file; 1 and 2 are expected to report 0 for this library.
        QCOMPARE(doc->mediaFilesSize(0), qint64(1000));
        QCOMPARE(doc->mediaFilesSize(1), qint64(0));
        QCOMPARE(doc->mediaFilesSize(2), qint64(0));
    }
};

VVE_DOCUMENT_TEST_MAIN(TestDocumentDerived)
#include "tst_documentderived.moc"
