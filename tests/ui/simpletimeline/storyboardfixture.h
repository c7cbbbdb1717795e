#pragma once

#include "../../document/common/doctestsupport.h"
#include "document/docclip.h"
#include "document/doctrack.h"
#include "document/document.h"
#include "document/properties.h"
#include "messagecapture.h"
#include "shared/settingsprovider.h"
#include "ui/simpletimeline/simpletimelinecommands.h"
#include "ui/simpletimeline/simpletimelinenavigator.h"

#include <QDebug>
#include <QScopedPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <algorithm>
#include <functional>

// A storyboard document with its commands and navigator, and the checks every edit must pass.
struct Storyboard
{
    QScopedPointer<Document> doc;
    SimpleTimelineNavigator navigator;
    SimpleTimelineCommands commands;
    QString row;
    // Off for edits of helpers that leave the row open on purpose.
    bool checkInvariants = true;

    Storyboard() : doc(DocTest::newProject(nullptr, Enums::Simple))
    {
        navigator.setDocument(doc.data());
        commands.setNavigator(&navigator);
        commands.setDocument(doc.data());
        row = doc->mainVideoTrack(true);
    }
    ~Storyboard()
    {
        // A shown player follows the current project on its own threads: it lets go of the
        // project before the project is deleted.
        Application *app = Application::instance();
        if (app && app->currentDocument() == doc.data())
            app->setCurrentDocument(nullptr);
    }

    static QString libraryOf(QChar letter)
    {
        switch (letter.toLatin1()) {
        case 'V':
            return QStringLiteral("{video}");
        case 'P':
            return QStringLiteral("{photo}");
        case 'C':
            return QStringLiteral("{color}");
        default:
            return QString();
        }
    }
    static Enums::ClipType typeOf(QChar letter)
    {
        switch (letter.toLatin1()) {
        case 'V':
            return Enums::VideoClip;
        case 'P':
            return Enums::PhotoClip;
        case 'C':
            return Enums::ColorClip;
        default:
            return Enums::UndefinedClip;
        }
    }
    static QChar letterOf(Enums::ClipType type)
    {
        switch (type) {
        case Enums::VideoClip:
            return QLatin1Char('V');
        case Enums::PhotoClip:
            return QLatin1Char('P');
        case Enums::ColorClip:
            return QLatin1Char('C');
        case Enums::TransitionClip:
            return QLatin1Char('T');
        default:
            return QLatin1Char('?');
        }
    }

    // "V P6 C2": clips one after another; a number after the letter is the length in seconds
    // (videos are always their 10 s of media).
    void build(const QString &spec)
    {
        Time pos;
        for (const QString &token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const Time length =
                token.size() > 1 ? DocTest::sec(token.mid(1).toDouble()) : DocTest::sec(10);
            const QString uuid =
                doc->addClip(typeOf(token.at(0)), row, libraryOf(token.at(0)), pos, length);
            QVERIFY(!uuid.isEmpty());
            pos = doc->clip(uuid)->end();
        }
        doc->undoStack()->clear();
    }

    QString uuidAt(int index) { return doc->sortedClipsOfTrack(row).value(index); }

    static QString span(const QSharedPointer<DocClip> &clip)
    {
        return QStringLiteral("%1%2+%3")
            .arg(letterOf(clip->type()))
            .arg(clip->position().toMsec())
            .arg(clip->duration().toMsec());
    }

    // "V0+10000 P9000+6000 | T9000+1000": the row, then the transitions track.
    QString layout()
    {
        QStringList parts;
        for (const QString &uuid : doc->sortedClipsOfTrack(row))
            parts << span(doc->clip(uuid));
        parts << QStringLiteral("|");
        const QString transitions = doc->transitionsTrackAbove(row);
        for (const QString &uuid : doc->sortedClipsOfTrack(transitions))
            parts << span(doc->clip(uuid));
        return parts.join(QLatin1Char(' '));
    }

    // Every clip with every property, so that undo can be compared exactly; with the tracks,
    // every track too (edits make tracks that undo leaves in place).
    QMap<QString, QString> snapshot(bool withTracks = false)
    {
        QMap<QString, QString> result;
        for (const QString &uuid : doc->clipUuids()) {
            const QSharedPointer<DocClip> clip = doc->clip(uuid);
            QString text;
            QDebug dbg(&text);
            dbg << doc->trackOfClip(uuid) << clip->type() << clip->libraryUuid() << clip->position()
                << clip->duration() << clip->leftTrim() << clip->rightTrim();
            const auto props = clip->properties();
            QStringList keys = props.keys();
            keys.sort();
            for (const QString &k : qAsConst(keys))
                dbg << k << props.value(k);
            result.insert(uuid, text);
        }
        if (!withTracks)
            return result;
        // Every track with its place, kind and properties.
        const QMap<int, QString> indexes = doc->trackIndexMap();
        for (auto it = indexes.constBegin(); it != indexes.constEnd(); ++it) {
            QString text;
            QDebug dbg(&text);
            dbg << it.key() << doc->trackType(it.value());
            if (const DocTrack *track = doc->track(it.value())) {
                const auto props = track->properties();
                QStringList keys = props.keys();
                keys.sort();
                for (const QString &k : qAsConst(keys))
                    dbg << k << props.value(k);
            }
            result.insert(QStringLiteral("~track ") + it.value(), text);
        }
        return result;
    }

    // Neighbours touch, or overlap by exactly the transition recorded on both of them, which a
    // transition clip of that length covers.
    void checkRow()
    {
        const QStringList order = doc->sortedClipsOfTrack(row);
        for (int i = 0; i + 1 < order.size(); ++i) {
            const QSharedPointer<DocClip> l = doc->clip(order.at(i));
            const QSharedPointer<DocClip> r = doc->clip(order.at(i + 1));
            const auto lt = l->property(ClipProperties::RightTransition).value<TransitionInfo>();
            const auto rt = r->property(ClipProperties::LeftTransition).value<TransitionInfo>();
            QVERIFY2(lt.duration == rt.duration && lt.libraryUuid == rt.libraryUuid,
                     qPrintable(layout()));
            if (lt.duration.isZero()) {
                QVERIFY2(r->position() == l->end(), qPrintable(layout()));
                continue;
            }
            QCOMPARE(lt.overlappedClipUuid, r->uuid());
            QCOMPARE(rt.overlappedClipUuid, l->uuid());
            QCOMPARE(r->position(), l->end() - lt.duration);
            const QSharedPointer<DocClip> t = doc->clip(lt.libraryUuid);
            QVERIFY(t);
            QCOMPARE(t->position(), r->position());
            QCOMPARE(t->duration(), lt.duration);
        }
        if (!order.isEmpty()) {
            QVERIFY(doc->clip(order.first())
                        ->property(ClipProperties::LeftTransition)
                        .value<TransitionInfo>()
                        .duration.isZero());
            QVERIFY(doc->clip(order.last())
                        ->property(ClipProperties::RightTransition)
                        .value<TransitionInfo>()
                        .duration.isZero());
        }
    }

    // Every track's kept order is the order of its clips by position, then uuid, as a sort of
    // the track's clips made now gives it, and names the same clips as its list of clips.
    void checkOrders()
    {
        for (const QString &track : doc->trackUuidsByIndex()) {
            QVector<QPair<qint64, QString>> entries;
            for (const QString &uuid : doc->clipsOfTrack(track))
                entries.append({doc->clip(uuid)->position().ticks(), uuid});
            std::sort(entries.begin(), entries.end());
            QStringList expected;
            for (const auto &entry : qAsConst(entries))
                expected.append(entry.second);
            QCOMPARE(doc->sortedClipsOfTrack(track), expected);
            const QVector<QSharedPointer<DocClip>> clips = doc->sortedClipObjectsOfTrack(track);
            QCOMPARE(clips.size(), expected.size());
            for (int i = 0; i < clips.size(); ++i)
                QCOMPARE(clips.at(i), doc->clip(expected.at(i)));
        }
    }

    // The durations the document keeps are the ends of its clips as they are now: the row's
    // last end, and the last end of any track.
    void checkDurations()
    {
        const QString main = doc->mainVideoTrack(false);
        Time graphical;
        Time total;
        for (const QString &uuid : doc->clipUuids()) {
            const QSharedPointer<DocClip> c = doc->clip(uuid);
            const Time end = c->position() + c->duration();
            if (doc->trackOfClip(uuid) == main)
                graphical = std::max(graphical, end);
            total = std::max(total, end);
        }
        QCOMPARE(doc->graphicalDuration(), graphical);
        QCOMPARE(doc->totalDuration(), total);
    }

    // Runs one edit: it adds one undo step when it changed anything and none otherwise; undo
    // restores every clip exactly and redo gives the same result again.
    void run(const std::function<void()> &edit)
    {
        QUndoStack *stack = doc->undoStack();
        const int count = stack->count();
        const auto before = snapshot();
        edit();
        QVERIFY(!commands.isGroupActive());
        const auto after = snapshot();
        if (after == before) {
            QCOMPARE(stack->count(), count);
            return;
        }
        QCOMPARE(stack->count(), count + 1);
        checkOrders();
        checkDurations();
        const auto afterWithTracks = snapshot(true);
        stack->undo();
        QCOMPARE(snapshot(), before);
        checkOrders();
        checkDurations();
        stack->redo();
        QCOMPARE(snapshot(true), afterWithTracks);
        checkOrders();
        checkDurations();
        if (checkInvariants)
            checkRow();
    }
};

// The body of a storyboard test's main: the program's application object, with settings of its
// own (the photo length and crop preset come from them).
template <typename Test> int runStoryboardTest(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    Application app(argc, argv);
    QTemporaryDir settingsDir;
    new SettingsProvider(settingsDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat,
                         &app);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
