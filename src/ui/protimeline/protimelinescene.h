#pragma once

#include "document/types.h"
#include "shared/idocumentdependent.h"
#include "ui/protimeline/protimelineclipsource.h"

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <climits>
#include <functional>

class Document;
class ProTimelineAbstractItem;
class ProTimelineClipItem;
class ProTimelineDropTarget;
class ProTimelineRuler;
class ProTimelineSlider;
class ProTimelineSnapLine;
class ProTimelineTrackItem;
class QGraphicsView;
class QWidget;

// The model side of the multi-track timeline: one row per track and one item per clip of the
// current document, laid out lazily before each paint of the view. x is in frames at 25 frames
// per second, y in pixels; the view scales x only. While the user drags, only the items move;
// the document changes when a gesture ends, each gesture one undo step.
//
// The scene reaches what only the timeline's own view offers (its available width, its
// auto-scroll, its scrolled and resized signals) by name, so that it also works in a plain
// graphics view.
class ProTimelineScene : public QGraphicsScene,
                         public IDocumentDependent,
                         public ProTimelineClipSource
{
    Q_OBJECT

public:
    enum SelectionType {
        NoSelection = 0,
        OneClip = 1,
        OneTrack = 2,
        SameTrackType = 3,
        MixedSelection = 4
    };
    Q_ENUM(SelectionType)

    // Height of the gap between two rows, and of the placeholder row that fills it.
    static constexpr int RowGap = 7;
    // The least content length: five minutes of frames.
    static constexpr double MinimumContentLength = 7500.0;

    ProTimelineScene(QGraphicsView *view, QWidget *headersArea);
    ~ProTimelineScene() override;

    // Following the current document.
    void onDocumentChanged(Document *document) override;
    void onDocTrackAdded(const QString &trackUuid) override;
    void onDocTrackDeleted(const QString &trackUuid) override;
    void onDocTrackIndexChanged(const QString &trackUuid, int oldIndex, int newIndex) override;
    void onDocTrackPropertyChanged(const QString &trackUuid, const QString &key,
                                   const QVariant &value) override;
    void onDocClipAdded(const QString &clipUuid, const QString &trackUuid) override;
    void onDocClipDeleted(const QString &clipUuid, const QString &trackUuid) override;
    void onDocClipMovedToAnotherTrack(const QString &clipUuid, const QString &oldTrackUuid,
                                      const QString &newTrackUuid) override;
    void onDocClipPropertyChanged(const QString &clipUuid, const QString &key,
                                  const QVariant &value) override;
    void onDocClipsShifted(const ClipShift &shift) override;

    QSharedPointer<DocClip> timelineClip(const QString &clipUuid) const override;

    // Rows and clip items.
    ProTimelineTrackItem *createTrackItem(const QString &trackUuid);
    void registerTrackItem(const QString &uuid, ProTimelineTrackItem *row, bool relayout);
    int rowHeight(const ProTimelineTrackItem *row) const;
    ProTimelineTrackItem *trackItem(const QString &trackUuid) const;
    ProTimelineClipItem *clipItem(const QString &clipUuid) const;

    // Layout and geometry.
    void updateLayout();
    void invalidateTracks();
    void invalidateWidth();
    double contentLength() const;
    void setCursorX(double x);
    double cursorX() const;
    ProTimelineSlider *cursorItem() const { return m_cursor; }
    ProTimelineRuler *ruler() const { return m_ruler; }
    ProTimelineDropTarget *dropTarget() const { return m_dropTarget; }
    ProTimelineTrackItem *placeholderTrack() const { return m_placeholderTrack; }
    ProTimelineAbstractItem *tracksArea() const { return m_tracksArea; }

    // Selection.
    void onSelectionChanged();
    SelectionType selectionType() const { return m_selectionType; }
    QStringList selectedTrackUuids() const { return m_selectedTracks; }
    // cursorFollow: 0 leaves the cursor, 1 moves it to the selection's left edge, 2 to its
    // right edge; applied at the next layout.
    void requestSelection(const QStringList &clipUuids, int cursorFollow);
    void selectAllFrom(ProTimelineClipItem *item);
    void selectTrackFrom(ProTimelineClipItem *item);
    void onTrackSelectClicked(const QString &trackUuid);

    // Rows offered to a drag.
    void highlightTracksOfType(Enums::TrackType type);
    void highlightTracks(const QStringList &uuids);

    // Paints the header column; called from that widget's paint event.
    void paintTrackHeaders();

    // Writing a dragged clip item to the document, or putting it back.
    void commitClipChanges(const QString &clipUuid);
    // The clip items of one gesture, written as one undo step.
    void commitClipGroup(const QStringList &clipUuids);
    void restoreClipItem(const QString &clipUuid);

    // Trial moves while dragging: the items move, the document does not change.
    bool moveItems(const QList<ProTimelineAbstractItem *> &items, bool allowPartialOverlap,
                   double dx);
    ProTimelineTrackItem *moveItemsToTrackAt(double y,
                                             const QList<ProTimelineAbstractItem *> &items,
                                             bool allowPartialOverlap, double dx);
    void moveItemsToTrack(const QList<ProTimelineAbstractItem *> &items, ProTimelineTrackItem *row);
    bool collidesWithClips(ProTimelineAbstractItem *item, bool allowPartialOverlap) const;

    // Transitions from overlaps with the neighbours on the same row.
    void updateClipTransitions(ProTimelineAbstractItem *item);
    ProTimelineClipItem *neighbourClipItem(bool right, ProTimelineClipItem *item) const;

    // Snapping to clip edges and the play cursor.
    void updateSnapPoints(bool skipSelected);
    QSet<double> snapPoints() const { return m_snapPoints; }
    bool snap(double &x, double low, double high) const;
    void showSnapLine(double x);
    void hideSnapLine();

    // Library items.
    bool moveDropTarget(const QPointF &scenePos);
    void hideDropTarget();
    bool dropLibraryItem(Enums::ClipType type, const QString &libraryUuid);
    void placeOnTimeline(Enums::ClipType type, const QString &libraryUuid, double durationFrames);
    void setTransitionZoneState(int state);
    QString findFreeTrack(Enums::ClipType type, double x, double width) const;
    QString createTrackAtPlaceholder(Enums::TrackType type);
    int trackIndexForY(double y) const;

    // Track headers.
    void onTrackMuteClicked(const QString &trackUuid, bool muted);
    void onSubtrackMuteClicked(const QString &trackUuid, bool muted);
    void onTrackDragStarted(const QString &trackUuid);
    void onTrackDragMoved(int y);
    void onTrackDragEnded();
    bool isTrackMuted(const QString &trackUuid) const;
    bool isSubtrackMuted(const QString &trackUuid) const;
    bool snapTrackDropLine(double &y) const;
    // y of the track drop line in the tracks area, or NoDropLine.
    static constexpr int NoDropLine = INT_MIN;
    int trackDropLineY() const { return m_trackDropLineY; }

public slots:
    // The view's scrolled() and resized() signals.
    void onViewScrolled();
    void onViewResized();

signals:
    void selectionTypeChanged(ProTimelineScene::SelectionType type);
    void clipAdded();

protected:
    bool event(QEvent *event) override;

private:
    Document *liveDocument() const;
    ProTimelineClipItem *itemWithClip(const QString &clipUuid, QSharedPointer<DocClip> &clip) const;
    void
    highlightRows(const std::function<bool(const QString &, const ProTimelineTrackItem *)> &wanted);
    void repaintView();
    double viewScale() const;
    int viewAvailableWidth() const;
    QList<ProTimelineTrackItem *> rowsByIndex() const;
    void clearRows();
    void placeItemFromClip(ProTimelineClipItem *item, const QSharedPointer<DocClip> &clip);
    void fitNewClip(Document *doc, const QString &clipUuid, const Time &duration);
    bool writeClipChanges(const QString &clipUuid, const QSharedPointer<DocClip> &clip,
                          ProTimelineClipItem *item);
    void writeNeighbourTransitions(ProTimelineClipItem *item, bool leftSide, bool rightSide);
    void giveUpTransitions(ProTimelineClipItem *item);
    // Moves every clip item waiting on the placeholder row onto the row of the given track.
    void takeOverPlaceholder(const QString &trackUuid);
    void closeUpStoryboardRow();
    void writeRowTransitions(ProTimelineTrackItem *row);
    void updateSideTransition(ProTimelineClipItem *item, bool right);
    void endJoin(ProTimelineClipItem *item, bool right);
    void releaseFormerPartner(ProTimelineClipItem *item, const TransitionInfo &former,
                              bool leftSide);

    QPointer<Document> m_document;
    QPointer<QWidget> m_headersArea;
    QPointer<QGraphicsView> m_view;
    ProTimelineAbstractItem *m_tracksArea = nullptr;
    ProTimelineRuler *m_ruler = nullptr;
    ProTimelineSlider *m_cursor = nullptr;
    bool m_tracksDirty = false;
    bool m_widthDirty = false;
    bool m_heightDirty = false;
    QStringList m_pendingSelection;
    int m_cursorFollow = 0;
    QHash<QString, QPointer<ProTimelineTrackItem>> m_trackItems;
    QStringList m_selectedTracks;
    QStringList m_candidateTracks;
    int m_trackDropLineY = NoDropLine;
    QString m_draggedTrackUuid;
    QHash<QString, QPointer<ProTimelineClipItem>> m_clipItems;
    ProTimelineSnapLine *m_snapLine = nullptr;
    QSet<double> m_snapPoints;
    SelectionType m_selectionType = NoSelection;
    ProTimelineTrackItem *m_placeholderTrack = nullptr;
    ProTimelineDropTarget *m_dropTarget = nullptr;
    bool m_committing = false;
    // While a group of clips is written, the storyboard row closes up once, at its end.
    bool m_committingGroup = false;
    QList<QMetaObject::Connection> m_viewConnections;
};
