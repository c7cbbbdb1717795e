/*
 * Private state of the storyboard tile, owned by the tile through its unique pointer and reached
 * directly by the audio tile's move handle and hover popup, which the tile names as friends. The
 * tile forwards its work to the methods declared here. Those methods share the cached layout
 * values, badge buttons and duration pixmaps kept in the fields below. The document and the badge
 * buttons are held through QPointer, so a deleted Document or button reads as null rather than as
 * a dangling pointer.
 */
#pragma once

#include "document/croplogic.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTimer>

class AudioMoveHandle;
class AudioPopup;
class CropPopupButton;
class DurationPopupButton;
class QKeyEvent;
class MotionPopupButton;
class SimpleTimelineTransitionButton;
class VorButton;

// The tile's state; shared with the audio tile's handle and hover popup.
class SimpleTimelineClipWidget::Private
{
public:
    // q is the owning tile, set once here; the Private never outlives it because the tile holds it
    // by unique pointer.
    explicit Private(SimpleTimelineClipWidget *tile) : q(tile) {}

    // Requests leave the tile only while its document exists.
    void requestProperty(const QString &clipUuid, const QString &key, const QVariant &value);
    void requestPropertyPage(UiEnums::Page page);
    void selectFromBadge();

    void updateCropButton();
    void onCropPresetClicked(CropLogic::CropPreset preset);
    void updateMotionButton(const QStringList &effects);
    void updateFiltersButton(const QStringList &effects);
    void updateTextClip(const QStringList &effects);
    void updateTransitionButton();
    void layoutBadges();
    void clearDurationCaches();

    void updateDurationLabel(bool *geometryChanged);
    QString audioTitleText() const;
    Time labelLength() const;
    bool isMissing() const;

    void beginTileDrag(const QPoint &globalPos);
    void createMoveHandle();
    void styleMoveHandle();
    int moveHandleWidth() const;
    bool handleDragKey(QKeyEvent *event, bool press);
    void finishHandleDrag();
    void updateMoveHandleVisibility();
    void showAudioPopup();
    void onGlobalMouseMoved();
    void closeAudioPopup();

    void takeHover();
    void dropHoverUnlessPointerIsOver();
    void dropHover();

    SimpleTimelineClipWidget *q;
    QWidget *trackWidget = nullptr;
    // A QPointer, so it turns null when the Document is destroyed; code that sends requests tests
    // it first.
    QPointer<Document> document;
    QSharedPointer<DocClip> clip;
    QSharedPointer<DocClip> textClip;
    QRect lastVisibleRect;
    QMargins badgeMargins;
    int badgeSpacing = 0;
    // These badges are guarded pointers, so layout and update code sees null once a button is
    // deleted.
    QPointer<CropPopupButton> cropButton;
    QPointer<MotionPopupButton> motionButton;
    QPointer<VorButton> filtersButton;
    // Guarded: the button lives in the storyboard's layer, which may go first.
    QPointer<SimpleTimelineTransitionButton> transitionButton;
    QString title;
    bool titleElided = false;
    QRect textEditRect;
    bool loop = false;
    bool silence = false;
    // Plain pointers, unlike the guarded badges above: nothing here turns them null if their
    // widgets go.
    AudioMoveHandle *moveHandle = nullptr;
    QRect durationRect;
    bool durationFits = false;
    QMargins durationMargins;
    DurationPopupButton *durationButton = nullptr;
    QPixmap durationPixmap;
    double speed = 1.0;
    QPixmap speedPixmap;
    QColor backgroundColor;
    QColor audioTextColor;
    QFont audioFont;
    QMargins audioContentMargins;
    QMargins contentMargins;
    QSize graphicTileSize;
    QSize audioTileSize;
    int tileSpacing = 0;
    // The last thumbnail result code, kept as an int between paints.
    int lastThumbResult = 0;
    QPointer<AudioPopup> popup;
    // Guarded, like popup, so both read as null once their widgets are deleted.
    QPointer<SimpleTimelineClipWidget> popupTile;
    QTimer reopenBlockTimer;
};
