#include "../../document/common/doctestsupport.h"
#include "document/docclip.h"
#include "shared/idocumentdependent.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using DocTest::sec;

namespace {

class Observer : public QObject, public IDocumentDependent
{
public:
    explicit Observer(int groups) : IDocumentDependent(groups, this) {}

    void onDocumentChanged(Document *document) override
    {
        calls << QStringLiteral("doc %1").arg(document ? "set" : "null");
    }
    void onDocGraphicalDurationChanged(const Time &) override { calls << "graphical"; }
    void onDocTotalDurationChanged(const Time &) override { calls << "total"; }
    void onDocAspectRatioChanged(double) override { calls << "aspect"; }
    void onDocTrackAdded(const QString &) override { calls << "trackAdded"; }
    void onDocClipAdded(const QString &, const QString &) override { calls << "clipAdded"; }
    void onDocClipPropertyChanged(const QString &, const QString &p, const QVariant &) override
    {
        calls << "prop " + p;
    }

    QStringList calls;
};

class ClipObserver : public QObject, public IDocClipDependent
{
public:
    ClipObserver() : IDocClipDependent(this) {}
    void onDocumentChanged(Document *) override {}
    void onWatchedClipChanged(QSharedPointer<DocClip> clip) override
    {
        calls << (clip ? "clip" : "null");
    }
    void onWatchedClipPropertyChanged(const QString &property, const QVariant &) override
    {
        calls << property;
    }
    QStringList calls;
};

} // namespace

class TestDocumentDependent : public QObject
{
    Q_OBJECT

private slots:
    void init() { Application::instance()->setCurrentDocument(nullptr); }

    void constructedWithoutDocument()
    {
        Observer o(0);
        QCoreApplication::processEvents();
        QVERIFY(o.calls.isEmpty());
        emit Application::instance()->currentDocumentChanged(nullptr);
        QCOMPARE(o.calls, QStringList{"doc null"});
        emit Application::instance()->currentDocumentChanged(nullptr);
        QCOMPARE(o.calls.size(), 1);
    }

    void replayOrder_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << 0 << QStringList{"doc set"};
        QTest::newRow("durations+aspect")
            << int(IDocumentDependent::Durations | IDocumentDependent::AspectRatio)
            << QStringList{"doc set", "graphical", "total", "aspect"};
        QTest::newRow("all") << int(IDocumentDependent::AllGroups)
                             << QStringList{"doc set", "graphical", "total", "aspect"};
    }
    void replayOrder()
    {
        QFETCH(int, groups);
        QFETCH(QStringList, expected);
        Document doc(Enums::Pro, 1.0);
        Observer o(groups);
        Application::instance()->setCurrentDocument(&doc);
        QCOMPARE(o.calls, expected);
        Application::instance()->setCurrentDocument(nullptr);
        Application::instance()->setCurrentDocument(&doc);
        QCOMPARE(o.calls.size(), expected.size() * 2 + 1);
    }

    void startsFromTimerWhenDocumentIsCurrent()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        Observer o(IDocumentDependent::ClipStructure);
        QVERIFY(o.calls.isEmpty());
        QTRY_COMPARE(o.calls, QStringList{"doc set"});
        doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(1));
        QCOMPARE(o.calls.last(), QStringLiteral("clipAdded"));
    }

    void announcementOfFollowedDocumentIgnored()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        Observer o(0);
        emit Application::instance()->currentDocumentChanged(doc.data());
        QCOMPARE(o.calls.size(), 1);
        QCoreApplication::processEvents(); // the start-up timer finds it already followed
        emit Application::instance()->currentDocumentChanged(doc.data());
        QCOMPARE(o.calls.size(), 1);
    }

    void destroyedDocument()
    {
        auto *doc = new Document(Enums::Pro, 1.0);
        Observer o(IDocumentDependent::AllGroups);
        Application::instance()->setCurrentDocument(doc);
        o.calls.clear();
        delete doc;
        QCOMPARE(o.calls, QStringList{"doc null"});
        QVERIFY(!o.document());
        emit Application::instance()->currentDocumentChanged(nullptr);
        QCOMPARE(o.calls.size(), 1);
    }

    void workerSignalsAreQueued()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        Observer o(IDocumentDependent::ClipProperties);
        QTRY_COMPARE(o.calls, QStringList{"doc set"});
        const QString clip =
            doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(1));
        o.calls.clear();
        QThread *worker = QThread::create([&] { doc->setClipProperty(clip, "Hue", 20); });
        worker->start();
        worker->wait();
        delete worker;
        QVERIFY(o.calls.isEmpty());
        QTRY_COMPARE(o.calls, QStringList{"prop Hue"});
    }

    void clipDependent()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        ClipObserver o;
        QCoreApplication::processEvents();
        const QString a =
            doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(1));
        const QString b =
            doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(5), sec(1));
        doc->setClipProperty(a, "Hue", 3);
        QVERIFY(o.calls.isEmpty());
        o.setClip(doc->clip(a));
        o.setClip(doc->clip(a));
        QCOMPARE(o.calls, QStringList{"clip"});
        doc->setClipProperty(b, "Hue", 4);
        doc->setClipProperty(a, "Hue", 5);
        QCOMPARE(o.calls, (QStringList{"clip", "Hue"}));
        o.setWatchEnabled(false);
        doc->setClipProperty(a, "Hue", 6);
        QCOMPARE(o.calls.size(), 2);
        o.setClip(nullptr);
        QCOMPARE(o.calls.last(), QStringLiteral("null"));
    }
};

VVE_DOCUMENT_TEST_MAIN(TestDocumentDependent)
#include "tst_idocumentdependent.moc"
