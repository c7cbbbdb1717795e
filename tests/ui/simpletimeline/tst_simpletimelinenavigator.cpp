/*
 * Tests the storyboard navigator's position queries by building a row of clips from a compact text
 * spec, asking one query written as text, and comparing a short text answer. build() fills the
 * Storyboard fixture's row and clears its undo stack. ask() sends the query word to one navigator
 * method and renders clips as their index in the sorted row and times as whole milliseconds. The
 * data rows cover empty tracks, negative and out-of-range offsets, unknown uuids and rows that
 * start after zero. Separate tests check the type predicate, the right transition record, null
 * inputs, and a navigator whose document has been destroyed.
 */
#include "shared/settingsprovider.h"
#include "storyboardfixture.h"

using DocTest::sec;

// The storyboard's position queries, each answered from the document at the call.
class TestSimpleTimelineNavigator : public QObject
{
    Q_OBJECT

    // "@5 P2 V C3": clips one after another from the time after "@" (seconds, default 0).
    static void build(Storyboard &sb, const QString &spec)
    {
        // Starts at a default Time, and each clip begins where the previous one ends, so "P2 V C3"
        // lays out clips at 0–2 s, 2–12 s and 12–15 s.
        Time pos;
        for (const QString &token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token.startsWith(QLatin1Char('@'))) {
                // An "@" token only moves the start of the next clip and adds nothing, so "@5 P2
                // V" leaves 0–5 s empty.
                pos = sec(token.mid(1).toDouble());
                continue;
            }
            // A letter with no number gets 10 s, otherwise the rest of the token is seconds;
            // tracing "@5 P2 V" gives P at 5–7 s and V at 7–17 s, which is the 17000 ms the
            // trackEnd and insertionTime rows expect.
            const Time length = token.size() > 1 ? sec(token.mid(1).toDouble()) : sec(10);
            const QString uuid = sb.doc->addClip(Storyboard::typeOf(token.at(0)), sb.row,
                                                 Storyboard::libraryOf(token.at(0)), pos, length);
            QVERIFY(!uuid.isEmpty());
            // Reading the end back from the stored clip starts the next one wherever the document
            // actually put this one, not where pos plus length says.
            pos = sb.doc->clip(uuid)->end();
        }
        // Clearing the stack makes the built row the starting state of every row's queries.
        sb.doc->undoStack()->clear();
    }

    // A clip as its place in the row ("#2"), or "null".
    static QString placeOf(Storyboard &sb, const QSharedPointer<DocClip> &clip)
    {
        if (!clip)
            return QStringLiteral("null");
        // indexOf gives -1 for a clip that is not in the row, which renders as "#-1" and never
        // matches an expected place.
        return QStringLiteral("#%1").arg(sb.doc->sortedClipsOfTrack(sb.row).indexOf(clip->uuid()));
    }

    // "clipAt 1", "neighbour 0 2", "prev 0", "next 2", "insertionTime -1", "trackEnd"; a place
    // of "x" names a clip the document does not know, a track of "other" an empty track.
    static QString ask(Storyboard &sb, const QString &query)
    {
        const QStringList w = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString op = w.value(0);
        const SimpleTimelineNavigator &n = sb.navigator;
        const QString emptyTrack = sb.doc->mainAudioTrack(true);
        // "other" may appear anywhere among the words, so the number a query needs still sits at
        // index 1, as in "clipAt -1 other".
        const QString track = w.contains(QStringLiteral("other")) ? emptyTrack : sb.row;
        const auto uuidAt = [&](const QString &place) {
            // A numeric place is turned into the uuid of the clip at that index of the fixture's
            // row.
            return place == QLatin1String("x") ? QStringLiteral("{unknown}")
                                               : sb.uuidAt(place.toInt());
        };
        // Whole milliseconds let expected values such as "17000" be compared as exact strings.
        const auto ms = [](Time t) { return QString::number(t.toMsec()); };
        if (op == QLatin1String("clipAt"))
            return placeOf(sb, n.clipAt(track, w.value(1).toInt()));
        if (op == QLatin1String("neighbour"))
            return placeOf(sb, n.neighbourClip(uuidAt(w.value(1)), w.value(2).toInt()));
        if (op == QLatin1String("neighbourOfClip"))
            return placeOf(sb,
                           n.neighbourClip(sb.doc->clip(uuidAt(w.value(1))), w.value(2).toInt()));
        if (op == QLatin1String("prev"))
            return placeOf(sb, n.prevClip(uuidAt(w.value(1))));
        if (op == QLatin1String("next"))
            return placeOf(sb, n.nextClip(sb.doc->clip(uuidAt(w.value(1)))));
        if (op == QLatin1String("insertionTime"))
            return ms(n.insertionTime(track, w.value(1).toInt()));
        if (op == QLatin1String("trackEnd"))
            return ms(n.trackEnd(track));
        // This text can never equal an expected value, so a misspelled query fails its row instead
        // of passing by chance.
        return QStringLiteral("unknown query ") + query;
    }

private slots:
    // Set once for the whole run, before any row builds its storyboard.
    void initTestCase() { SettingsProvider::instance()->set_defPhotoDurationMsec(3000); }

    void queries_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        const QString three = QStringLiteral("P2 V C3");
        QTest::newRow("clipAt on an empty track") << three << "clipAt 0 other"
                                                  << "null";
        QTest::newRow("clipAt -1 on an empty track") << three << "clipAt -1 other"
                                                     << "null";
        QTest::newRow("clipAt the last") << three << "clipAt 2"
                                         << "#2";
        QTest::newRow("previous of the first") << three << "prev 0"
                                               << "null";
        QTest::newRow("next of the last") << three << "next 2"
                                          << "null";
        // The offset counts clips, not seconds: two steps from the first clip land on the third
        // whatever their lengths.
        QTest::newRow("first +2 is the third") << three << "neighbour 0 2"
                                               << "#2";
        QTest::newRow("first +2 as a clip") << three << "neighbourOfClip 0 2"
                                            << "#2";
        QTest::newRow("last -2 is the first") << three << "neighbour 2 -2"
                                              << "#0";
        QTest::newRow("offset 0 is the clip") << three << "neighbour 1 0"
                                              << "#1";
        // Offsets past either end of the row give null rather than being clamped to the last or
        // first clip.
        QTest::newRow("past the end") << three << "neighbour 1 2"
                                      << "null";
        QTest::newRow("before the start") << three << "neighbour 1 -2"
                                          << "null";
        QTest::newRow("unknown uuid") << three << "neighbour x 1"
                                      << "null";
        QTest::newRow("unknown clip") << three << "neighbourOfClip x 1"
                                      << "null";
        QTest::newRow("previous of an unknown uuid") << three << "prev x"
                                                     << "null";
        // On an empty track every index, including -1 and indexes beyond the count, must give time
        // 0.
        for (int index : {-1, 0, 1, 5})
            QTest::addRow("insertion %d on an empty track", index)
                << three << QStringLiteral("insertionTime %1 other").arg(index) << "0";
        // Index 0 gives 0 even though the first clip starts at 5 s, while index 1 gives the second
        // clip's start of 7000 ms.
        QTest::newRow("index 0 when the first starts at 5 s") << "@5 P2 V"
                                                              << "insertionTime 0"
                                                              << "0";
        QTest::newRow("index -1 is the end") << "@5 P2 V"
                                             << "insertionTime -1"
                                             << "17000";
        QTest::newRow("the count is the end") << "@5 P2 V"
                                              << "insertionTime 2"
                                              << "17000";
        QTest::newRow("index 1 is the second's start") << "@5 P2 V"
                                                       << "insertionTime 1"
                                                       << "7000";
        QTest::newRow("end of an empty track") << three << "trackEnd other"
                                               << "0";
        QTest::newRow("end of a row starting late") << "@5 P2 V"
                                                    << "trackEnd"
                                                    << "17000";
    }

    void queries()
    {
        QFETCH(QString, row);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        Storyboard sb;
        build(sb, row);
        QCOMPARE(ask(sb, query), expected);
    }

    void photoOrColorType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("expected");
        QTest::newRow("photo") << int(Enums::PhotoClip) << true;
        QTest::newRow("colour") << int(Enums::ColorClip) << true;
        // The row named for both bits must give false, so the predicate has to reject this
        // combined value as well as the other types.
        QTest::newRow("photo and colour bits") << 96 << false;
        QTest::newRow("video") << int(Enums::VideoClip) << false;
        QTest::newRow("audio") << int(Enums::AudioClip) << false;
        QTest::newRow("transition") << int(Enums::TransitionClip) << false;
    }

    void photoOrColorType()
    {
        QFETCH(int, type);
        QFETCH(bool, expected);
        QCOMPARE(SimpleTimelineNavigator::isPhotoOrColorType(Enums::ClipType(type)), expected);
    }

    // The record on the first clip names the third clip as its carrier.
    void rightTransitionClip_data()
    {
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<bool>("withSibling");
        QTest::addColumn<bool>("found");
        // A clip is found only when the duration is above zero and a sibling uuid is set; a
        // carrier alone is not enough.
        QTest::newRow("a whole record") << 1000 << true << true;
        QTest::newRow("duration 0 with a carrier") << 0 << true << false;
        QTest::newRow("negative duration") << -1000 << true << false;
        QTest::newRow("no sibling") << 1000 << false << false;
    }

    void rightTransitionClip()
    {
        QFETCH(int, durationMs);
        QFETCH(bool, withSibling);
        QFETCH(bool, found);
        Storyboard sb;
        build(sb, QStringLiteral("P2 V C3"));
        TransitionInfo info;
        info.duration = Time::fromMsec(durationMs);
        // The sibling is the second clip or an empty string, and libraryUuid holds the third
        // clip's uuid, which is why a found carrier renders as "#2".
        info.overlappedClipUuid = withSibling ? sb.uuidAt(1) : QString();
        info.libraryUuid = sb.uuidAt(2);
        sb.doc->setClipProperty(sb.uuidAt(0), ClipProperties::RightTransition,
                                QVariant::fromValue(info));
        const QSharedPointer<DocClip> first = sb.doc->clip(sb.uuidAt(0));
        // The stored record must read back equal, and the pointer and uuid overloads of
        // rightTransitionClip must give the same answer.
        QCOMPARE(SimpleTimelineNavigator::rightTransition(first), info);
        QCOMPARE(placeOf(sb, sb.navigator.rightTransitionClip(first)),
                 found ? QStringLiteral("#2") : QStringLiteral("null"));
        QCOMPARE(placeOf(sb, sb.navigator.rightTransitionClip(sb.uuidAt(0))),
                 found ? QStringLiteral("#2") : QStringLiteral("null"));
    }

    void emptyAnswersWithoutClip()
    {
        // A default-constructed clip pointer gives a default record whose duration is zero.
        QCOMPARE(SimpleTimelineNavigator::rightTransition({}), TransitionInfo());
        QVERIFY(SimpleTimelineNavigator::rightTransition({}).duration.isZero());
        // A navigator that has never had a document answers null for clips and a default Time for
        // positions.
        SimpleTimelineNavigator n;
        QVERIFY(!n.rightTransitionClip(QSharedPointer<const DocClip>()));
        QVERIFY(!n.neighbourClip(QSharedPointer<const DocClip>(), 1));
        QCOMPARE(n.insertionTime(QStringLiteral("{row}"), 1), Time());
    }

    // The guarded pointer empties itself with the document: no query reads a dead document.
    void destroyedDocument()
    {
        Storyboard sb;
        build(sb, QStringLiteral("P2 V"));
        const QString first = sb.uuidAt(0);
        const QString row = sb.row;
        const QSharedPointer<DocClip> kept = sb.doc->clip(first);
        // The first query succeeds so that the later null answers can only come from the document
        // being gone.
        QVERIFY(sb.navigator.neighbourClip(first, 1));
        sb.doc.reset();
        QVERIFY(!sb.navigator.document());
        QVERIFY(!sb.navigator.clipAt(row, 0));
        QVERIFY(!sb.navigator.neighbourClip(first, 1));
        QVERIFY(!sb.navigator.neighbourClip(kept, 1));
        QCOMPARE(sb.navigator.trackEnd(row), Time());
        QVERIFY(!sb.navigator.isSilenceClip(first));
        QCOMPARE(sb.navigator.insertionTime(row, 1), Time());
        QVERIFY(!sb.navigator.rightTransitionClip(first));
    }
};

int main(int argc, char **argv)
{
    return runStoryboardTest<TestSimpleTimelineNavigator>(argc, argv);
}
#include "tst_simpletimelinenavigator.moc"
