/*
 * Checks that UI snapshots ride through the undo stack: a directly connected receiver of
 * saveUiSnapshotRequest fills each snapshot with a rising page number, and undoing one track
 * change must apply the after-snapshot (page 5) first, then the before-snapshot (page 4) carrying
 * the command type and the clip id.
 */
#include "../../document/common/doctestsupport.h"
#include "ui/util/undohandler.h"

#include <QTest>
#include <QUndoStack>

// Undo commands keep whatever a directly connected receiver writes into their snapshots.
class TestUiSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void commandsKeepSnapshots()
    {
        QVERIFY(registerUiSnapshotType() == QMetaType::type("UiSnapshot"));
        Document doc(Enums::Pro, 16.0 / 9.0);
        // The first request takes 4, the second 5, which tells the two snapshots apart.
        int page = 4;
        // A direct connection lets the lambda write through the QVariant reference before the
        // emitter reads it back; a queued one could not.
        connect(
            &doc, &Document::saveUiSnapshotRequest, &doc,
            [&](QVariant &snapshot, Enums::CommandType command, Enums::CommandState) {
                snapshot = QVariant::fromValue(UiSnapshot{int(command), page++, "{clip}"});
            },
            Qt::DirectConnection);
        QList<UiSnapshot> applied;
        connect(&doc, &Document::applyUiSnapshot, &doc,
                [&](const QVariant &snapshot, Enums::CommandType, Enums::CommandState) {
                    QVERIFY(snapshot.canConvert<UiSnapshot>());
                    applied << snapshot.value<UiSnapshot>();
                });
        doc.setTrackPropertyUndoable(doc.mainVideoTrack(), "Muted", true);
        doc.undoStack()->undo();
        QCOMPARE(applied.size(), 2);
        QCOMPARE(applied[0].page, 5); // after-snapshot first
        QCOMPARE(applied[1].page, 4);
        QCOMPARE(applied[1].command, int(Enums::CommandType::TrackProperty));
        QCOMPARE(applied[1].selectedClip, QStringLiteral("{clip}"));
    }
};

VVE_DOCUMENT_TEST_MAIN(TestUiSnapshot)
#include "tst_uisnapshot.moc"
