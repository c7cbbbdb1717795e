// Transitions of files in the older form: the transition property's third member names the
// transition's library item instead of a transition clip.
#include "compositiontestsupport.h"
#include "document/docclip.h"
#include "tests/document/common/doctestsupport.h"

#include <QtTest>

namespace {
constexpr qint64 S = 10000000;
const QString kShaderKey = QStringLiteral("{CAD03A6F-589E-4051-B38F-3E32BC0430C0}");
} // namespace

class TstLibraryTransition : public QObject
{
    Q_OBJECT

private slots:
    void dissolveThroughLibraryItem_data()
    {
        QTest::addColumn<QString>("third");
        QTest::addColumn<int>("red");
        // The library item blends; a uuid that names neither a clip nor an item draws no
        // transition, so the frame of the clip drawn last stays.
        QTest::newRow("library item") << "{dissolve-item}" << 191;
        QTest::newRow("unknown") << "{nothing}" << -1;
    }

    void dissolveThroughLibraryItem()
    {
        QFETCH(QString, third);
        QFETCH(int, red);
        Document *doc = DocTest::newProject(this);
        MediaLibraryItem item = DocTest::item(Enums::TransitionClip, "{dissolve-item}");
        item.properties.insert(kShaderKey,
                               QStringLiteral("{D7D80A6A-CD3E-4390-B9F2-D2BD30C5061E}"));
        DocTest::addToLibrary(doc, {item});
        const QString track = doc->mainVideoTrack(true);
        MediaLibraryItem color = DocTest::item(Enums::ColorClip, "{c}");
        auto a = QSharedPointer<DocClip>::create(Enums::ColorClip, track, color, Time(0),
                                                 Time(4 * S), "a");
        auto b = QSharedPointer<DocClip>::create(Enums::ColorClip, track, color, Time(3 * S),
                                                 Time(5 * S), "b");
        a->setProperty("Brush", QVariant::fromValue(QBrush(Qt::red)));
        b->setProperty("Brush", QVariant::fromValue(QBrush(Qt::blue)));
        a->setProperty("RightTransition", QVariant::fromValue(TransitionInfo{Time(S), "b", third}));
        b->setProperty("LeftTransition", QVariant::fromValue(TransitionInfo{Time(S), "a", third}));
        doc->loadClip(a, track);
        doc->loadClip(b, track);
        doc->updateDurations();
        QCOMPARE(VideoPlayInfo::transitionDefinitionUuid(doc, TransitionInfo{Time(S), "b", third}),
                 third);

        auto context = comptest::makeContext();
        const QImage image = comptest::compose(context.get(), doc, 3 * S + S / 4);
        const QRgb c = image.pixel(32, 32);
        if (red < 0) {
            QVERIFY(c == qRgb(255, 0, 0) || c == qRgb(0, 0, 255));
        } else {
            // 25 % from the red clip (leaving) towards the blue one, whichever is main.
            QVERIFY2(qAbs(qRed(c) - red) <= 1 && qAbs(qBlue(c) - (255 - red)) <= 1,
                     qPrintable(QStringLiteral("%1 %2").arg(qRed(c)).arg(qBlue(c))));
        }
        delete doc;
    }
};

VVE_DOCUMENT_TEST_MAIN(TstLibraryTransition)
#include "tst_librarytransition.moc"
