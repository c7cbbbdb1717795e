/*
 * Shows one document clip as a storyboard tile: a graphic tile for video, photo and colour clips,
 * an audio tile for audio clips. The tile changes the document only for a custom crop and
 * otherwise emits change and page requests, which are dropped without a document. Graphic tiles
 * carry crop, motion, filters and duration badges and a transition button, kept in step with clip
 * properties by onClipPropertyChanged. Audio tiles have a move handle and, when too narrow for
 * their label, open an AudioPopup holding a full-size copy whose signals are forwarded. Label and
 * speed pictures stay cached until timing, style or pixel ratio change.
 */
#include "ui/simpletimeline/simpletimelineclipwidget.h"

#include "application.h"
#include "core/videoplayinfo.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "ui/properties/croppopupbutton.h"
#include "ui/properties/durationpopupbutton.h"
#include "ui/properties/motionpopup.h"
#include "ui/properties/motionpopupbutton.h"
#include "ui/simpletimeline/audiomovehandle.h"
#include "ui/simpletimeline/audiopopup.h"
#include "ui/simpletimeline/clipdiagnosticstext.h"
#include "ui/simpletimeline/simpletimelineclipwidget_p.h"
#include "ui/simpletimeline/simpletimelinetrackwidget.h"
#include "ui/simpletimeline/simpletimelinetransitionbutton.h"
#include "ui/thumbs/thumbcache.h"
#include "ui/widgets/badgeshadow.h"
#include "vordesktopapp/eventfilters/vorglobalmousewatcher.h"
#include "vordesktopapp/eventfilters/vortooltipeventfilter.h"
#include "vordesktopapp/painting/voricon.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>

namespace {

// Clips of this library item are silence: their tiles are disabled, striped, and have no handle,
// painted label or close button.
const QString SilenceLibraryUuid = QStringLiteral("5f181365-5301-4242-bbef-cdbcc8b25da2");
// Translation context of every text the tile shows.
const char *const kContext = "MainWindow_SimpleTimeline";

constexpr int kTitleRole = 258;
constexpr int kDurationButtonType = 1002;
constexpr int kBadgeButtonType = 1037;
constexpr int kMenuItemType = 8;
constexpr const char *kFiltersIcon = ":/svg/filters-12x20.svg";
constexpr int kSnapToleranceId = 1054;
constexpr int kLoopIconSpacingId = 1042;
// Height in pixels of the dark gradient painted behind a caption or title.
constexpr int kCaptionShadeHeight = 40;

// The tile that the pointer entered last: at most one tile of a window is under the pointer.
QPointer<SimpleTimelineClipWidget> &lastHoveredTile()
{
    // One pointer shared by every tile of the program; the QPointer clears itself when that tile
    // is deleted.
    static QPointer<SimpleTimelineClipWidget> tile;
    return tile;
}

QString tileText(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate(kContext, text, disambiguation);
}

// A missing property, or one that cannot be converted, gives an empty list, which the update
// functions read as nothing to show.
QStringList stringListOf(const QVariant &value)
{
    return value.isValid() && value.canConvert<QStringList>() ? value.toStringList()
                                                              : QStringList();
}

// Accepts the enum itself or a plain integer; anything else falls back to Fit.
Enums::FrameScaleStrategy frameScaleStrategyOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Enums::FrameScaleStrategy>())
        return value.value<Enums::FrameScaleStrategy>();
    bool ok = false;
    const int v = value.toInt(&ok);
    return ok ? Enums::FrameScaleStrategy(v) : Enums::Fit;
}

} // namespace

// ---- private part -----------------------------------------------------------------------------

void SimpleTimelineClipWidget::Private::requestProperty(const QString &clipUuid, const QString &key,
                                                        const QVariant &value)
{
    // Without a document no request leaves the tile.
    if (!document)
        return;
    emit q->changeClipPropertyRequest(clipUuid, key, value);
}

void SimpleTimelineClipWidget::Private::requestPropertyPage(UiEnums::Page page)
{
    // There is no property page for a tile without a clip or with a missing file.
    if (!document || !clip || clip->isFileMissing())
        return;
    emit q->showPropertyPageRequest(clip->uuid(), page);
}

// Selects the tile when one of its badges is pressed; the QPointer keeps the clicked signal from
// being emitted on a tile that a receiver of the check change has deleted.
void SimpleTimelineClipWidget::Private::selectFromBadge()
{
    if (q->isChecked())
        return;
    const QPointer<SimpleTimelineClipWidget> self(q);
    q->setChecked(true);
    if (self)
        emit q->clicked();
}

bool SimpleTimelineClipWidget::Private::isMissing() const
{
    return !clip || clip->isFileMissing();
}

void SimpleTimelineClipWidget::Private::updateCropButton()
{
    // Returns early, leaving any existing button as it is, when there is no document or clip, the
    // type fails isVideoOrPhotoClipType, or the file is missing.
    if (!document || !clip || !Enums::isVideoOrPhotoClipType(clip->type()) || clip->isFileMissing())
        return;
    const double docAspect = document->aspectRatio();
    const CropLogic::CropInfo info = CropLogic::readInfo(clip, docAspect);
    // The badge shows for a custom crop, or for any valid preset when the picture's aspect differs
    // from the document's: a 4:3 photo (1.33) in a 16:9 document (1.78) gets one, a 16:9 photo
    // does not.
    const bool wanted = info.preset == CropLogic::CropPreset::Custom ||
                        (info.preset != CropLogic::CropPreset::Invalid &&
                         !qFuzzyCompare(info.sourceAspect, docAspect));
    if (!wanted) {
        if (cropButton) {
            // The pointer is cleared before the later delete, so layoutBadges, which skips null
            // badges, already leaves the button's place out.
            CropPopupButton *button = cropButton.data();
            cropButton.clear();
            button->hide();
            button->deleteLater();
            layoutBadges();
        }
        return;
    }
    if (!cropButton) {
        cropButton = new CropPopupButton(q);
        cropButton->setVisible(true);
        layoutBadges();
        // A click on the badge selects the tile if it is not selected yet.
        QObject::connect(cropButton.data(), &VorButton::clicked, q, [this] {
            if (!q->isChecked())
                emit q->clicked();
        });
        QObject::connect(cropButton.data(), &CropPopupButton::presetClicked, q,
                         [this](CropLogic::CropPreset preset) { onCropPresetClicked(preset); });
        // Apply-to-all writes the preset with an empty clip uuid.
        QObject::connect(cropButton.data(), &CropPopupButton::applyToAllClicked, q,
                         [this](CropLogic::CropPreset preset) {
                             if (document)
                                 CropLogic::writePreset(document, QString(), preset);
                         });
    }
    // Horizontal when the document is wider than the picture, vertical otherwise.
    cropButton->setPreset(info.preset,
                          docAspect > info.sourceAspect ? Qt::Horizontal : Qt::Vertical);
}

void SimpleTimelineClipWidget::Private::onCropPresetClicked(CropLogic::CropPreset preset)
{
    if (!document || !clip)
        return;
    // A ready-made preset is written at once; only a custom crop needs the crop page.
    if (preset != CropLogic::CropPreset::Custom) {
        CropLogic::writePreset(document, clip->uuid(), preset);
        return;
    }
    // A custom crop needs the Crop scale strategy, so it is set undoably before the page opens,
    // unless it is set already.
    if (frameScaleStrategyOf(clip->property(ClipProperties::FrameScaleStrategy)) != Enums::Crop)
        document->setClipPropertyUndoable(clip->uuid(), ClipProperties::FrameScaleStrategy,
                                          QVariant::fromValue(Enums::Crop), false);
    requestPropertyPage(UiEnums::Page::Prop_Crop);
}

void SimpleTimelineClipWidget::Private::updateMotionButton(const QStringList &effects)
{
    // The motion badge goes away without motion effects, without the media or without a document.
    if (effects.isEmpty() || isMissing() || !document) {
        if (motionButton) {
            motionButton->hide();
            motionButton->deleteLater();
            motionButton.clear();
            layoutBadges();
        }
        return;
    }
    if (!motionButton) {
        // The filters icon is only a starting picture; setIcon below replaces it with the motion's
        // own.
        motionButton = new MotionPopupButton(kBadgeButtonType, kFiltersIcon, q);
        motionButton->setDocClip(document, clip);
        motionButton->show();
        motionButton->setToolTip(tileText("Change motion"));
        layoutBadges();
        // Opening the motion popup selects the tile.
        QObject::connect(motionButton.data(), &VorButton::toggled, q, [this](bool on) {
            if (on)
                selectFromBadge();
        });
        QObject::connect(motionButton.data(), &MotionPopupButton::changeClipPropertyRequest, q,
                         [this](const QString &uuid, const QString &key, const QVariant &value) {
                             requestProperty(uuid, key, value);
                         });
    }
    // Refreshed on every call, so a changed motion changes the picture.
    motionButton->setIcon(MotionPopup::motionIconPath(motionButton->motionUuid()));
    // The motion pictures are drawn in colour: tinted like the badges' glyphs they would be a
    // plain dark square.
    motionButton->setIconColorized(false);
}

void SimpleTimelineClipWidget::Private::updateFiltersButton(const QStringList &effects)
{
    if (effects.isEmpty() || isMissing()) {
        if (filtersButton) {
            filtersButton->hide();
            filtersButton->deleteLater();
            filtersButton.clear();
            layoutBadges();
        }
        return;
    }
    // An existing filters badge shows nothing that depends on the effects, so it is kept as it is.
    if (filtersButton)
        return;
    filtersButton = VorStyle::instance()->createButton(kBadgeButtonType, kFiltersIcon, q);
    filtersButton->show();
    filtersButton->setToolTip(tileText("Change filter"));
    // The tile is selected first; if a receiver of clicked deletes it, the page request is
    // skipped.
    QObject::connect(filtersButton.data(), &VorButton::clicked, q, [this] {
        const QPointer<SimpleTimelineClipWidget> self(q);
        emit q->clicked();
        if (self)
            requestPropertyPage(UiEnums::Page::Prop_Filters);
    });
    layoutBadges();
}

void SimpleTimelineClipWidget::Private::updateTextClip(const QStringList &effects)
{
    // Cleared on every call, so a removed caption disappears on the next paint.
    textClip.clear();
    q->update();
    if (effects.isEmpty() || isMissing() || !document)
        return;
    // Only the first text effect is shown as the caption.
    textClip = document->clip(effects.first());
    if (textClip)
        return;
    // The caption may be added to the document right after its owner: one more look, later.
    const QString uuid = effects.first();
    // The timer's context is the tile, so the lookup is dropped if the tile is deleted first; if
    // the clip is still missing then, the tile simply shows no caption.
    QTimer::singleShot(0, q, [this, uuid] {
        textClip = document ? document->clip(uuid) : QSharedPointer<DocClip>();
        q->update();
    });
}

void SimpleTimelineClipWidget::Private::updateTransitionButton()
{
    if (!clip || !transitionButton)
        return;
    QString uuid;
    if (document) {
        const auto info = clip->property(ClipProperties::RightTransition).value<TransitionInfo>();
        // A transition of zero length, or one not set, leaves the uuid empty and the button
        // without a transition.
        if (!info.duration.isZero() && info.isSet())
            uuid = VideoPlayInfo::transitionDefinitionUuid(document, info);
    }
    transitionButton->setTransitionUuid(uuid);
}

void SimpleTimelineClipWidget::Private::layoutBadges()
{
    // Badges go left to right along the bottom edge in the fixed order crop, motion, filters,
    // skipping absent ones; with a left margin of 4, widths of 20 and spacing of 2 they land at 4,
    // 26 and 48.
    int x = badgeMargins.left();
    const QList<QWidget *> badges{cropButton.data(), motionButton.data(), filtersButton.data()};
    for (QWidget *badge : badges) {
        if (!badge)
            continue;
        badge->move(x, q->height() - badgeMargins.bottom() - badge->height());
        x += badge->width() + badgeSpacing;
    }
}

void SimpleTimelineClipWidget::Private::clearDurationCaches()
{
    // An empty picture and rectangle make updateDurationLabel rebuild both on its next call.
    durationPixmap = QPixmap();
    durationRect = QRect();
}

Time SimpleTimelineClipWidget::Private::labelLength() const
{
    // A looping audio clip's label shows the graphic row's length, which visibleEnd also uses as
    // its end.
    if (loop)
        return document ? document->graphicalDuration() : Time();
    return clip ? clip->duration() : Time();
}

// Rebuilds the label picture, or the duration button's text, and the label's rectangle, but only
// when one has been cleared, and only on a visible tile. Audio tiles centre the label vertically
// at the right of their visible part and set durationFits; graphic tiles put it in the
// bottom-right corner inside the margins. The optional flag reports whether the rectangle moved.
void SimpleTimelineClipWidget::Private::updateDurationLabel(bool *geometryChanged)
{
    if (geometryChanged)
        *geometryChanged = false;
    // Tiles with a duration button show the length as the button's text; the others need a painted
    // picture.
    const bool needPicture = !durationButton && durationPixmap.isNull();
    if (!needPicture && !durationRect.isNull())
        return;
    if (!q->isVisible())
        return;
    const Time length = labelLength();
    if (needPicture) {
        durationPixmap = q->durationPixmap(length);
        // No update is asked for from inside a paint, where the new picture is about to be drawn
        // anyway.
        if (!q->testAttribute(Qt::WA_WState_InPaintEvent))
            q->update();
    } else if (durationButton) {
        durationButton->setText(length.toString());
    }
    const QRect old = durationRect;
    QSize size;
    if (durationButton) {
        size = durationButton->sizeHint();
    } else {
        // The picture is in device pixels: a 120x40 picture at ratio 2 takes 60x20 widget pixels.
        const double ratio = durationPixmap.devicePixelRatio();
        size =
            QSize(qRound(durationPixmap.width() / ratio), qRound(durationPixmap.height() / ratio));
    }
    QRect r(QPoint(), size);
    if (q->isAudioTile()) {
        const QRect vis = q->visibleRegion().boundingRect();
        const int left = vis.right() - q->closeButtonMargins().right() - size.width();
        const int top = (vis.top() + vis.height() - size.height()) / 2;
        r.moveTo(left, top);
        const int handleWidth = moveHandleWidth();
        // The room between the handle (or the visible left edge) and the label, less both content
        // margins, must exceed 15 pixels. Label left 200, handle 24 and margins 6 + 6 give 164,
        // which fits. Otherwise the label is not drawn, the close button and handle go, and
        // hovering opens the popup instead.
        durationFits = (r.x() - qMax(vis.x(), handleWidth) - audioContentMargins.right() -
                        audioContentMargins.left()) > 15;
    } else {
        r.moveTo(q->width() - durationMargins.right() - size.width(),
                 q->height() - durationMargins.bottom() - size.height());
    }
    if (durationButton)
        static_cast<QWidget *>(durationButton)->setGeometry(r);
    durationRect = r;
    const bool changed = r != old;
    if (geometryChanged)
        *geometryChanged = changed;
    // The handle's place depends on the label's, so it is checked again whenever the label moves.
    if (changed)
        updateMoveHandleVisibility();
}

QString SimpleTimelineClipWidget::Private::audioTitleText() const
{
    // For missing media the title is prefixed with the missing-file text, or that text is used
    // alone.
    if (!isMissing())
        return title;
    if (title.isEmpty())
        return q->missedFileText();
    return q->missedFileText() + QStringLiteral(": ") + title;
}

// ---- the tile ---------------------------------------------------------------------------------

SimpleTimelineClipWidget::SimpleTimelineClipWidget(Document *document, QSharedPointer<DocClip> clip,
                                                   QWidget *parent, QWidget *transitionButtonParent)
    : AbstractClipWidget(parent), d(std::make_unique<Private>(this))
{
    // The parent is taken as the row: mousePressEvent checks that it is enabled, and drags are
    // started on it.
    d->trackWidget = parent;
    d->document = document;
    d->clip = clip;
    setDevicePixelRatio(devicePixelRatioF());
    setCloseButtonOnDemand(true);

    const Enums::ClipType type = clip ? clip->type() : Enums::UndefinedClip;
    switch (type) {
    case Enums::VideoClip:
    case Enums::PhotoClip:
    case Enums::ColorClip: {
        setTileKind(1);
        d->updateCropButton();
        // The crop badge depends on the document's aspect, so it follows every change of it.
        if (document)
            connect(document, &Document::aspectRatioChanged, this,
                    [this] { d->updateCropButton(); });
        // Unreadable lists count as empty: nothing to show for them.
        d->updateTextClip(stringListOf(clip->property(ClipProperties::TextEffects)));
        d->updateMotionButton(stringListOf(clip->property(ClipProperties::MotionEffects)));
        d->updateFiltersButton(stringListOf(clip->property(ClipProperties::VideoEffects)));

        // The transition button lives in transitionButtonParent; picking a transition requests it
        // for this clip, and apply-to-all requests it with an empty clip uuid.
        d->transitionButton = new SimpleTimelineTransitionButton(this, transitionButtonParent);
        d->updateTransitionButton();
        connect(d->transitionButton, &SimpleTimelineTransitionButton::transitionClicked, this,
                [this](const QString &uuid) {
                    d->requestProperty(clipUuid(), ClipProperties::RightTransition, uuid);
                });
        connect(d->transitionButton, &SimpleTimelineTransitionButton::applyToAllClicked, this,
                [this](const QString &uuid) {
                    d->requestProperty(QString(), ClipProperties::RightTransition, uuid);
                });
        connect(d->transitionButton, &SimpleTimelineTransitionButton::previewClicked, this,
                &SimpleTimelineClipWidget::transitionPreviewClicked);

        if (type == Enums::PhotoClip || type == Enums::ColorClip) {
            // Photo and colour clips get a duration badge, which then shows the length instead of
            // the painted label.
            d->durationButton = new DurationPopupButton(kDurationButtonType, "", this);
            d->durationButton->setDocClip(clip);
            connect(d->durationButton, &VorButton::toggled, this, [this](bool on) {
                if (on)
                    d->selectFromBadge();
            });
            connect(d->durationButton, &DurationPopupButton::changeClipPropertyRequest, this,
                    [this](const QString &uuid, const QString &key, const QVariant &value) {
                        d->requestProperty(uuid, key, value);
                    });
        }
        // Cached for the speed badge; onClipPropertyChanged keeps it current.
        d->speed = speed();
        // Colour clips have no General page to open on a double click.
        if (type != Enums::ColorClip)
            connect(this, &AbstractClipWidget::doubleClicked, this,
                    [this] { d->requestPropertyPage(UiEnums::Page::Prop_General); });
        break;
    }
    case Enums::AudioClip:
        d->loop = clip->property(ClipProperties::Loop).toBool();
        setTileKind(2);
        // Single shot: it only has to run for a while after the popup has been dismissed.
        d->reopenBlockTimer.setSingleShot(true);
        d->silence = clip->libraryUuid() == SilenceLibraryUuid;
        // Silence tiles take no input.
        setEnabled(!d->silence);
        d->createMoveHandle();
        // A drag whose release never comes still ends when the keyboard goes elsewhere; the
        // storyboard tile and its copy in the popup hand it to each other during a drag.
        connect(this, &AbstractClipWidget::focusLost, this, [this] {
            auto *next = qobject_cast<SimpleTimelineClipWidget *>(QApplication::focusWidget());
            // When the focus moves to the copy of the same clip in the popup, the drag is left
            // running.
            if (!next || next->docClip() != d->clip)
                d->finishHandleDrag();
        });
        connect(this, &AbstractClipWidget::doubleClicked, this,
                [this] { d->requestPropertyPage(UiEnums::Page::Prop_Audio); });
        break;
    default:
        break;
    }

    // Graphic tiles stretch to the row's height; audio tiles keep a fixed height.
    setSizePolicy(QSizePolicy::Fixed,
                  isGraphicTile() ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    // Entering this tile makes it take the hover from the window's previous tile.
    connect(this, &AbstractClipWidget::hovered, this, [this] { d->takeHover(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Signals call their slots in the order they were connected, so a right click selects the tile
    // before its menu opens.
    connect(this, &QWidget::customContextMenuRequested, this, &AbstractClipWidget::clicked);
    connect(this, &QWidget::customContextMenuRequested, this,
            &SimpleTimelineClipWidget::showContextMenu);

    applyStyle();
    retranslate();

    // The duration cannot be changed while the media is missing.
    if (d->isMissing() && d->durationButton)
        d->durationButton->setEnabled(false);

    const QString kind = isGraphicTile() ? QStringLiteral("GraphicClip")
                         : isAudioTile() ? QStringLiteral("AudioClip")
                                         : QStringLiteral("UnknownType");
    setObjectName(QStringLiteral("%1 (%2, %3)").arg(kind, clipUuid().left(12), d->title));
    // The tooltip is worked out for each pointer position by toolTipText.
    new VorTooltipEventFilter(this, [this](const QPoint &pos) { return toolTipText(pos); });
}

SimpleTimelineClipWidget::~SimpleTimelineClipWidget()
{
    // A drag still running sends its closing request before the tile goes.
    d->finishHandleDrag();
    // The popup is a window of its own: it goes first, with the copy of this tile it shows.
    delete d->popup.data();
}

QSharedPointer<DocClip> SimpleTimelineClipWidget::docClip() const
{
    return d->clip;
}

QString SimpleTimelineClipWidget::captionClipUuid() const
{
    return d->textClip ? d->textClip->uuid() : QString();
}

QString SimpleTimelineClipWidget::clipUuid() const
{
    return d->clip ? d->clip->uuid() : QString();
}

Enums::ClipType SimpleTimelineClipWidget::clipType() const
{
    return d->clip ? d->clip->type() : Enums::UndefinedClip;
}

QString SimpleTimelineClipWidget::libraryUuid() const
{
    return d->clip ? d->clip->libraryUuid() : QString();
}

Time SimpleTimelineClipWidget::position() const
{
    return d->clip ? d->clip->position() : Time();
}

Time SimpleTimelineClipWidget::duration() const
{
    return d->clip ? d->clip->duration() : Time();
}

Time SimpleTimelineClipWidget::end() const
{
    return d->clip ? d->clip->end() : Time();
}

Time SimpleTimelineClipWidget::visibleStart() const
{
    // A looping clip counts as visible from the document's start to the graphic length.
    if (d->loop || !d->clip)
        return Time();
    return d->clip->visibleStart();
}

Time SimpleTimelineClipWidget::visibleEnd() const
{
    if (d->loop)
        return d->document ? d->document->graphicalDuration() : Time();
    return d->clip ? d->clip->visibleEnd() : Time();
}

double SimpleTimelineClipWidget::speed() const
{
    // Clips without their own media length always run at 1; a missing or non-numeric Speed also
    // gives 1.
    if (!d->clip || !d->clip->hasOwnMediaLength())
        return 1.0;
    const QVariant value = d->clip->property(ClipProperties::Speed);
    if (!value.isValid() || !value.canConvert<double>())
        return 1.0;
    return value.toDouble();
}

bool SimpleTimelineClipWidget::isLoop() const
{
    return d->loop;
}

bool SimpleTimelineClipWidget::isMediaMissing() const
{
    return d->clip && d->clip->isFileMissing();
}

// Passes a changed property to every part that depends on it; a key can trigger the crop or timing
// refresh as well as one of the branches below.
void SimpleTimelineClipWidget::onClipPropertyChanged(const QString &key, const QVariant &value)
{
    if (ClipProperties::isCropProperty(key))
        d->updateCropButton();
    if (ClipProperties::isTimingProperty(key)) {
        d->clearDurationCaches();
        update();
    }
    if (key == ClipProperties::TextEffects) {
        d->updateTextClip(value.toStringList());
    } else if (key == ClipProperties::MotionEffects) {
        d->updateMotionButton(value.toStringList());
    } else if (key == ClipProperties::VideoEffects) {
        d->updateFiltersButton(value.toStringList());
    } else if (key == ClipProperties::LeftTrimSize) {
        update();
    } else if (key == ClipProperties::RightTransition) {
        d->updateTransitionButton();
    } else if (key == ClipProperties::Loop) {
        d->loop = value.toBool();
        d->clearDurationCaches();
        d->updateMoveHandleVisibility();
        update();
    } else if (key == ClipProperties::Speed) {
        d->speed = value.toDouble();
        // The speed badge is rebuilt on the next paint.
        d->speedPixmap = QPixmap();
        update();
    } else if (key == ClipProperties::Reverse) {
        update();
    }
}

void SimpleTimelineClipWidget::onDocumentDurationChanged()
{
    // Only looping tiles show the document's length, so only they need the caches cleared.
    if (!d->loop)
        return;
    d->clearDurationCaches();
    update();
}

void SimpleTimelineClipWidget::setBlurProgress(double progress)
{
    // The badges fade as the storyboard blurs: a progress of 0.25 leaves them at opacity 0.75.
    const double opacity = 1.0 - progress;
    if (d->cropButton)
        d->cropButton->setOpacity(opacity);
    if (d->motionButton)
        d->motionButton->setOpacity(opacity);
    if (d->filtersButton)
        d->filtersButton->setOpacity(opacity);
    if (d->transitionButton)
        d->transitionButton->setOpacity(opacity);
}

void SimpleTimelineClipWidget::setHasNextClip(bool hasNextClip)
{
    if (d->transitionButton)
        d->transitionButton->setShown(hasNextClip);
}

void SimpleTimelineClipWidget::raiseTransitionButton()
{
    if (d->transitionButton)
        d->transitionButton->raiseWithPreview();
}

QString SimpleTimelineClipWidget::toolTipText(const QPoint &pos) const
{
    Application *app = Application::instance();
    // In maintenance mode the clip report replaces every other tooltip.
    if (app && app->maintenanceMode() && d->document && d->clip)
        return clipDiagnosticsText(d->document, d->clip);
    // Over a clickable caption the tooltip offers to edit the text.
    if (!d->textEditRect.isEmpty() && d->textEditRect.contains(pos))
        return tileText("Change text");
    if (isMediaMissing())
        return QStringLiteral("%1:\n%2").arg(missedFileText(),
                                             QDir::toNativeSeparators(d->clip->filePath()));
    // An elided title shows in full as the tooltip.
    if (d->titleElided)
        return d->title;
    return QString();
}

bool SimpleTimelineClipWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The popup of a selected tile is framed in the selection colour.
    if (d->popup && watched == d->popup.data() && event->type() == QEvent::Paint && isChecked()) {
        // The filled rectangle replaces the popup's own painting, and the copy tile laid out
        // inside it paints over the fill.
        QPainter painter(d->popup.data());
        painter.fillRect(d->popup->rect(), VorStyle::instance()->color(0));
        return true;
    }
    return AbstractClipWidget::eventFilter(watched, event);
}

// Returns the width an audio tile needs to show everything, used as the fixed size of the popup
// copy. Graphic tiles return their normal size, and an empty title the normal audio size. Content
// margins 8 + 8, a handle of 24, a title of 150, a label of 60 and a margin of 6 add up to 256.
QSize SimpleTimelineClipWidget::fullAudioTileSize() const
{
    if (isGraphicTile())
        return d->graphicTileSize;
    if (!isAudioTile())
        return QSize();
    const QString text = d->audioTitleText();
    if (text.isEmpty())
        return d->audioTileSize;
    int width = d->audioContentMargins.left() + d->audioContentMargins.right();
    if (d->moveHandle && !d->isMissing())
        width += d->moveHandleWidth();
    else if (d->loop)
        width += VorIconsProvider::instance()->icon(":/svg/loop-20.svg").size().width() +
                 VorStyle::instance()->metric(kLoopIconSpacingId);
    width += QFontMetrics(d->audioFont).horizontalAdvance(text);
    // The label's width comes from its cached rectangle, which is empty until updateDurationLabel
    // has run.
    width += d->durationRect.width() + d->durationMargins.right();
    return QSize(width, d->audioTileSize.height());
}

QSize SimpleTimelineClipWidget::sizeHint() const
{
    if (isGraphicTile())
        return d->graphicTileSize;
    if (isAudioTile())
        return d->audioTileSize;
    return QWidget::minimumSizeHint();
}

QSize SimpleTimelineClipWidget::minimumSizeHint() const
{
    // A graphic tile can shrink to a quarter of its height but keeps its width.
    if (isGraphicTile())
        return QSize(d->graphicTileSize.width(), d->graphicTileSize.height() / 4);
    // An audio tile can shrink to a single pixel wide, which is why it may need the popup.
    if (isAudioTile())
        return QSize(1, d->audioTileSize.height());
    return QWidget::minimumSizeHint();
}

QRect SimpleTimelineClipWidget::closeButtonRect() const
{
    if (!isAudioTile())
        return AbstractClipWidget::closeButtonRect();
    // Silence tiles never offer removal through the close button.
    if (d->silence)
        return QRect();
    // An audio tile's close button takes the label's place, and only when the label fits; the
    // label is laid out first in case the cache was cleared.
    d->updateDurationLabel(nullptr);
    return d->durationFits ? d->durationRect : QRect();
}

void SimpleTimelineClipWidget::applyStyle()
{
    AbstractClipWidget::applyStyle();
    VorStyle *style = VorStyle::instance();
    d->durationMargins = style->margins(1002);
    d->graphicTileSize = style->size(1008);
    d->audioTileSize = style->size(1007);
    d->tileSpacing = style->metric(1044);
    if (isGraphicTile()) {
        d->badgeMargins = style->margins(1001);
        d->badgeSpacing = style->metric(1001);
    }
    if (isAudioTile()) {
        d->audioTextColor = style->color(1021);
        d->audioFont = style->font(0, 1014, false);
        d->audioContentMargins = style->margins(1021);
        d->contentMargins = style->margins(1022);
        d->styleMoveHandle();
    }
    // The default colour id stays for colour and unknown types.
    int colorId = 1001;
    switch (clipType()) {
    case Enums::VideoClip:
        colorId = 1002;
        break;
    case Enums::AudioClip:
        colorId = 1004;
        break;
    case Enums::PhotoClip:
        colorId = 1003;
        break;
    default:
        break;
    }
    d->backgroundColor = style->color(colorId);
    d->layoutBadges();
    // The cached pictures were drawn with the old style, so they are dropped.
    d->clearDurationCaches();
    d->speedPixmap = QPixmap();
    update();
}

void SimpleTimelineClipWidget::retranslate()
{
    AbstractClipWidget::retranslate();
    Application *app = Application::instance();
    // The title comes from the application's library data; it is empty without an application or
    // clip.
    d->title = app && d->clip
                   ? app->libraryItemData(clipType(), libraryUuid(), kTitleRole).toString()
                   : QString();
    if (d->motionButton)
        d->motionButton->setToolTip(tileText("Change motion"));
    if (d->filtersButton)
        d->filtersButton->setToolTip(tileText("Change filter"));
    if (d->cropButton)
        d->cropButton->updateToolTip();
    if (d->durationButton)
        d->durationButton->setToolTip(tileText("Change duration"));
    if (d->transitionButton) {
        d->transitionButton->setToolTip(tileText("Change transition"));
        d->transitionButton->setPreviewToolTip(tileText("Preview transition"));
    }
    // Only a tile that has a close button needs its tooltip.
    if (hasCloseButton())
        setCloseButtonToolTip(
            tileText("Remove from timeline", "Tooltip for \"X\" button inside clip"));
}

void SimpleTimelineClipWidget::showContextMenu()
{
    // The menu deletes itself when closed; each action holds a QPointer to the tile, so choosing
    // it after the tile is gone does nothing.
    auto *menu = new VorPopupMenu(Qt::Vertical, this);
    menu->setBorderWidth(0);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<SimpleTimelineClipWidget> self(this);
    const bool present = !d->isMissing();
    // Looping is offered only for audio with its media present, and the action toggles the current
    // state.
    if (present && isAudioTile()) {
        menu->addAction(
            QStringLiteral(":/svg/loop-16.svg"),
            d->loop ? tileText("Don't loop this audio") : tileText("Loop this audio"),
            [self] {
                if (self)
                    self->d->requestProperty(self->clipUuid(), ClipProperties::Loop,
                                             QVariant(!self->d->loop));
            },
            kMenuItemType);
    }
    // Trimming is offered only for clips with their own media length.
    if (present && d->clip->hasOwnMediaLength()) {
        menu->addAction(
            QStringLiteral(":/svg/trim-16.svg"), tileText("Trim"),
            [self] {
                if (self && self->d->document)
                    emit self->showPropertyPageRequest(self->clipUuid(), UiEnums::Page::Prop_Trim);
            },
            kMenuItemType);
    }
    // A looping clip cannot be duplicated.
    if (present && !d->loop) {
        menu->addAction(
            QStringLiteral(":/svg/duplicate.svg"), tileText("Duplicate"),
            [self] {
                if (self)
                    self->d->requestProperty(self->clipUuid(), ClipProperties::DuplicateHelper,
                                             QVariant());
            },
            kMenuItemType);
    }
    // Removal is always offered, even for a missing file.
    menu->addAction(
        QStringLiteral(":/svg/trash.svg"),
        tileText("Remove from timeline", "Clip context menu item"),
        [self] {
            if (self && self->d->document)
                emit self->closeClicked();
        },
        kMenuItemType);
    VorPopup::showAtCursor(menu);
}

void SimpleTimelineClipWidget::mousePressEvent(QMouseEvent *event)
{
    // The press is accepted after the base handles it, so it does not pass on to the row.
    AbstractClipWidget::mousePressEvent(event);
    event->accept();
    // Only a plain left press on an enabled tile in an enabled row does anything; double-click
    // presses are left to mouseDoubleClickEvent.
    if (!isEnabled() || (d->trackWidget && !d->trackWidget->isEnabled()) ||
        event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton ||
        event->type() == QEvent::MouseButtonDblClick)
        return;
    // A press on the caption opens the text page instead of starting a drag.
    if (!d->textEditRect.isEmpty() && d->textEditRect.contains(event->pos())) {
        d->requestPropertyPage(UiEnums::Page::Prop_Text);
        return;
    }
    d->beginTileDrag(event->globalPos());
}

void SimpleTimelineClipWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The drag tracking that the first press began is cancelled before the double click is
    // handled.
    if (auto *track = qobject_cast<SimpleTimelineTrackWidget *>(d->trackWidget))
        track->cancelDrag();
    AbstractClipWidget::mouseDoubleClickEvent(event);
}

void SimpleTimelineClipWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    const bool overText = !d->textEditRect.isEmpty() && d->textEditRect.contains(event->pos());
    // A pointing hand over the caption; the cursor is set only when it has to change, and unset
    // only if this tile set one.
    if (overText &&
        (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != Qt::PointingHandCursor))
        setCursor(Qt::PointingHandCursor);
    else if (!overText && testAttribute(Qt::WA_SetCursor))
        unsetCursor();
}

void SimpleTimelineClipWidget::keyPressEvent(QKeyEvent *event)
{
    // During a handle drag, modifier keys and Escape go to the handle first.
    if (d->handleDragKey(event, true))
        return;
    // Delete removes the tile's clip, but only when there is a document.
    if (event->matches(QKeySequence::Delete)) {
        event->accept();
        if (d->document)
            emit closeClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SimpleTimelineClipWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (d->handleDragKey(event, false))
        return;
    QWidget::keyReleaseEvent(event);
}

void SimpleTimelineClipWidget::paintEvent(QPaintEvent *)
{
    // Nothing is drawn while no part of the tile is visible.
    const QRect vis = visibleRegion().boundingRect();
    if (vis.isEmpty())
        return;
    if (vis != d->lastVisibleRect) {
        d->lastVisibleRect = vis;
        // The label of an audio tile stays in the visible part of it.
        if (isAudioTile())
            d->durationRect = QRect();
    }
    const double ratio = devicePixelRatioF();
    // A new screen pixel ratio makes the cached pictures, drawn for the old one, useless.
    if (!(ClipPainter::devicePixelRatio() == ratio)) {
        setDevicePixelRatio(ratio);
        d->clearDurationCaches();
        d->speedPixmap = QPixmap();
    }
    QPainter painter(this);
    const QSharedPointer<DocClip> clip = d->clip;
    if (!clip) {
        painter.fillRect(rect(), d->backgroundColor);
        return;
    }
    // One read of the clip's state per paint: the document is never waited on twice.
    const Enums::ClipType type = clip->type();
    const QHash<QString, QVariant> props = clip->properties();
    const bool reversed = props.value(ClipProperties::Reverse).toBool();
    const bool missing = clip->isFileMissing();
    VorStyle *style = VorStyle::instance();

    // Silence tiles are striped instead of filled.
    if (d->silence)
        paintSilenceStripes(&painter);
    else
        painter.fillRect(rect(), d->backgroundColor);

    bool thumbReady = false;
    if (type == Enums::VideoClip || type == Enums::PhotoClip) {
        ThumbCache::ResultCode code = ThumbCache::NoThumb;
        const QPixmap thumb = paintThumbnail(&painter, props, reversed, &code);
        thumbReady = code == ThumbCache::Ok;
        // thumbGeneratingDone is emitted once, on the first paint after the cache stops reporting
        // Generating.
        if (code != d->lastThumbResult) {
            const bool wasGenerating = d->lastThumbResult == ThumbCache::Generating;
            d->lastThumbResult = code;
            if (wasGenerating)
                emit thumbGeneratingDone();
        }
    } else if (type == Enums::AudioClip && !d->silence) {
        paintColumnLines(&painter);
    } else if (type == Enums::ColorClip) {
        // Colour clips draw their brush through the cache's colour picture.
        if (ThumbCache *cache = ThumbCache::instance())
            painter.drawPixmap(0, 0,
                               cache->colorThumb(clip->libraryUuid(),
                                                 props.value(ClipProperties::Brush).value<QBrush>(),
                                                 size(), ClipPainter::devicePixelRatio()));
    }

    bool labelMoved = false;
    d->updateDurationLabel(&labelMoved);
    // The close button of an audio tile sits where its label is.
    if (labelMoved && isAudioTile())
        updateCloseButtonGeometry();

    QRect textRect = isAudioTile() ? vis.marginsRemoved(d->audioContentMargins) : vis;
    // The painted label shows on graphic tiles without a duration button, and on non-silence audio
    // tiles where it fits, once its picture exists; text then stops at its left edge.
    const bool durationDrawn = ((isGraphicTile() && !d->durationButton) ||
                                (isAudioTile() && d->durationFits && !d->silence)) &&
                               !d->durationPixmap.isNull();
    if (durationDrawn) {
        painter.drawPixmap(d->durationRect, d->durationPixmap);
        textRect.setRight(d->durationRect.left());
    }

    if (missing) {
        // On audio tiles the missing-file picture covers only the visible part and carries no
        // text.
        const QRect area = isAudioTile() ? vis : rect();
        painter.drawPixmap(
            area, missedFilePixmap(area.size(), isAudioTile() ? QString() : missedFileText()));
    }

    QRect speedRect;
    // The speed badge sits above the label, right-aligned with it, and only when the speed is not
    // 1; 'g' with precision -1 writes 1.5 as "x1.5".
    if (durationDrawn && isGraphicTile() && !qFuzzyCompare(d->speed, 1.0)) {
        if (d->speedPixmap.isNull())
            d->speedPixmap = badgePixmap(QStringLiteral("x%1").arg(d->speed, 0, 'g', -1));
        const double r = d->speedPixmap.devicePixelRatio();
        speedRect = QRect(QPoint(), QSize(qRound(d->speedPixmap.width() / r),
                                          qRound(d->speedPixmap.height() / r)));
        speedRect.moveTo(d->durationRect.right() - speedRect.width() + 1,
                         d->durationRect.y() - d->badgeSpacing - speedRect.height());
        painter.drawPixmap(speedRect, d->speedPixmap);
    }

    // The reverse badge goes left of the speed badge, or takes its place when there is none.
    if (reversed) {
        const VorIcon icon = VorIconsProvider::instance()->icon(":/svg/reverse-20.svg");
        QRect r(QPoint(), icon.size());
        if (!speedRect.isEmpty())
            r.moveTo(speedRect.x() - d->badgeSpacing - r.width(), speedRect.y());
        else
            r.moveTo(d->durationRect.right() - r.width() + 1,
                     d->durationRect.y() - d->badgeSpacing - r.height());
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(style->color(1005));
        const int radius = style->metric(1000);
        painter.drawRoundedRect(r, radius, radius, Qt::AbsoluteSize);
        icon.paint(&painter, r, Qt::AlignCenter, QSize(), style->color(1006), VorPainting::Normal);
        painter.restore();
    }

    if (isAudioTile())
        paintAudioTitle(&painter, textRect);

    // Reset on every paint; paintCaption sets it again, so clicks and tooltips use the caption as
    // last painted.
    d->textEditRect = QRect();
    if (isGraphicTile())
        paintCaption(&painter, type, thumbReady);
    BadgeShadow::paintChildren(&painter, this);
}

// Draws parallelograms one tile-height wide, stepped by the height and starting 0.7 h to the left,
// so the first is cut at the edge. At height 40 the corners are (0,40), (20,0), (40,0) and
// (20,40), drawn at x = -28, 12, 52 and so on until past the width. A height of 0 draws nothing,
// and the h > 0 test ends the loop in that case.
void SimpleTimelineClipWidget::paintSilenceStripes(QPainter *painter) const
{
    const double h = height();
    const QPolygonF stripe(
        {QPointF(0, h), QPointF(h - h / 2, 0), QPointF(h, 0), QPointF(h / 2, h)});
    painter->save();
    painter->setPen(Qt::NoPen);
    QColor fill = d->backgroundColor;
    fill.setAlphaF(0.2);
    painter->setBrush(fill);
    painter->setRenderHint(QPainter::Antialiasing);
    double x = -0.7 * h;
    painter->translate(x, 0);
    while (width() + h > x && h > 0) {
        painter->drawPolygon(stripe);
        painter->translate(h, 0);
        x += h;
    }
    painter->restore();
}

QPixmap SimpleTimelineClipWidget::paintThumbnail(QPainter *painter,
                                                 const QHash<QString, QVariant> &props,
                                                 bool reversed, ThumbCache::ResultCode *code)
{
    ThumbCache *cache = ThumbCache::instance();
    const QSharedPointer<DocClip> clip = d->clip;
    if (!cache)
        return QPixmap();
    // A reversed clip starts from its right trim.
    const Time start = reversed ? clip->rightTrim() : clip->leftTrim();
    const Time position = clip->position();
    // Untrimmed clips show the frame at the cache's library factor of their length, so a factor of
    // 0.3 on a 10 s clip gives 3 s; trimmed ones show their first visible frame, scaled by the
    // speed to media time.
    const Time offset =
        start.isZero()
            ? Time(qint64(double(clip->duration().ticks()) * cache->libraryThumbPositionFactor()))
            : Time(qint64(double((clip->visibleStart() - position).ticks()) * speed()));
    const qint64 mediaTime = clip->mediaTimeAt((position + offset).ticks());
    const auto flips =
        props.value(ClipProperties::RotateFlip).value<ClipProperties::RotateFlipStruct>();
    const QPixmap thumb = cache->mediaThumbForClipWidget(
        clip->uuid(), clip->filePath(), clip->type(), size(), ClipPainter::devicePixelRatio(),
        mediaTime, flips.vFlip, flips.hFlip, flips.angle, this, code);
    painter->drawPixmap(0, 0, thumb);
    return thumb;
}

void SimpleTimelineClipWidget::paintColumnLines(QPainter *painter) const
{
    // Lines repeat once per audio tile width plus spacing.
    const int period = d->audioTileSize.width() + d->tileSpacing;
    if (period <= 0)
        return;
    painter->save();
    painter->setPen(QPen(QBrush(d->backgroundColor.lighter(110)), 3.0, Qt::SolidLine, Qt::SquareCap,
                         Qt::BevelJoin));
    // The lines go on from the columns of the graphic row above.
    int x = period - ((this->x() - d->contentMargins.left()) % period);
    for (; x < width(); x += period)
        painter->drawLine(x - 1, rect().top(), x - 1, rect().bottom());
    painter->restore();
}

void SimpleTimelineClipWidget::paintAudioTitle(QPainter *painter, QRect textRect)
{
    // The loop icon and then a visible handle each push the title to the right.
    if (d->loop) {
        const VorIcon icon = VorIconsProvider::instance()->icon(":/svg/loop-20.svg");
        icon.paint(painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, QSize(), QColor(),
                   VorPainting::Normal);
        textRect.setLeft(textRect.left() + icon.size().width() +
                         VorStyle::instance()->metric(kLoopIconSpacingId));
    }
    if (d->moveHandle && d->moveHandle->isVisible())
        textRect.setLeft(textRect.left() + d->moveHandle->width());
    d->titleElided = false;
    QString text = d->audioTitleText();
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(d->audioFont);
    // A title cut down to the ellipsis alone is not drawn at all.
    d->titleElided = metrics.horizontalAdvance(text) > textRect.width();
    if (d->titleElided) {
        text = metrics.elidedText(text, Qt::ElideRight, qMax(0, textRect.width()));
        if (text == QStringLiteral("\u2026"))
            text.clear();
    }
    if (text.isEmpty())
        return;
    painter->save();
    painter->setFont(d->audioFont);
    painter->setPen(d->audioTextColor);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

void SimpleTimelineClipWidget::paintCaption(QPainter *painter, Enums::ClipType type,
                                            bool thumbReady)
{
    const QSharedPointer<DocClip> caption = d->textClip;
    const bool hasCaption = !caption.isNull();
    // Graphic tiles show the caption text if there is one; failing that, the library title while
    // no thumbnail is ready, and never for colour clips.
    const bool needTitle = !thumbReady && type != Enums::ColorClip;
    if (!hasCaption && !needTitle)
        return;
    QRect r = rect().marginsRemoved(d->durationMargins);
    // The text stops where the close button begins.
    if (isCloseButtonShown())
        r.setRight(closeButtonRect().left());
    if (r.isEmpty())
        return;
    QString text;
    if (hasCaption) {
        text = caption->property(ClipProperties::Html).toString();
        // Line breaks and tabs become spaces, so the text stays on one line.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\t'), QLatin1Char(' '));
    } else {
        text = d->title;
    }
    if (text.isEmpty())
        return;
    // The top strip darkens so that light text stays readable over the thumbnail.
    const QRect strip(0, 0, width(), kCaptionShadeHeight);
    QLinearGradient shade(strip.topLeft(), strip.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 192));
    shade.setColorAt(0.9, QColor(0, 0, 0, 8));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(shade);
    painter->drawRect(strip);
    painter->restore();
    QRect textBox;
    const QPixmap picture = titlePixmap(text, r.size(), &textBox);
    if (picture.isNull())
        return;
    painter->drawPixmap(r.topLeft(), picture);
    // Only a caption over a ready thumbnail is clickable, within its text box plus one pixel on
    // each side.
    if (hasCaption && !needTitle)
        d->textEditRect = textBox.translated(r.topLeft()).adjusted(-1, -1, 1, 1);
}

void SimpleTimelineClipWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The popup stays beside the tile while the storyboard scrolls.
    if (d->popup && d->popup->isVisible())
        d->popup->move(d->popup->x() + event->pos().x() - event->oldPos().x(), d->popup->y());
    // A tile that moved may no longer be under the pointer.
    d->dropHoverUnlessPointerIsOver();
}

void SimpleTimelineClipWidget::resizeEvent(QResizeEvent *event)
{
    // The label is laid out again for the new size.
    d->durationRect = QRect();
    AbstractClipWidget::resizeEvent(event);
    if (isGraphicTile())
        d->layoutBadges();
    d->dropHoverUnlessPointerIsOver();
}

void SimpleTimelineClipWidget::showEvent(QShowEvent *event)
{
    // Laid out again once shown, since updateDurationLabel does nothing while the tile is hidden.
    d->durationRect = QRect();
    QWidget::showEvent(event);
}

QDebug operator<<(QDebug debug, const SimpleTimelineClipWidget *tile)
{
    // Prints the tile's clip; a null tile prints a null clip pointer.
    return debug << (tile ? QSharedPointer<const DocClip>(tile->docClip())
                          : QSharedPointer<const DocClip>());
}

// ---- hover ------------------------------------------------------------------------------------

// The window system tells a widget that the pointer left it only when the pointer moves, and
// only while it counts that widget as the one under the pointer. A tile that the row moves away
// from under a resting pointer (a neighbour removed, a drop) hears nothing, nor does a tile once
// the row has held the mouse for a click or a drag on it. So a tile that the pointer enters takes
// the hover from the other tiles of its window, and a tile that moves checks where the pointer is.
void SimpleTimelineClipWidget::Private::takeHover()
{
    // The previous tile drops its hover only if it is in the same window and still counts as
    // hovered.
    SimpleTimelineClipWidget *previous = lastHoveredTile();
    lastHoveredTile() = q;
    if (previous && previous != q && previous->window() == q->window() &&
        (previous->underMouse() || previous->isCloseButtonShown()))
        previous->d->dropHover();
}

void SimpleTimelineClipWidget::Private::dropHoverUnlessPointerIsOver()
{
    if (!q->underMouse() && !q->isCloseButtonShown())
        return;
    // The pointer is really over the visible tile, so the hover stays.
    if (q->isVisible() && q->rect().contains(q->mapFromGlobal(QCursor::pos())))
        return;
    dropHover();
}

void SimpleTimelineClipWidget::Private::dropHover()
{
    if (lastHoveredTile() == q)
        lastHoveredTile() = nullptr;
    // The cleared attribute and a synthetic Leave give the tile the same state as after a real
    // leave.
    q->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(q, &leave);
}

// ---- audio handle and popup -------------------------------------------------------------------

void SimpleTimelineClipWidget::Private::beginTileDrag(const QPoint &globalPos)
{
    QPoint at = globalPos;
    // A press on the copy in the popup closes any other popup and starts the row's drag at the
    // centre of the storyboard tile that the copy stands for.
    if (auto *popupWindow = qobject_cast<AudioPopup *>(q->window())) {
        QWidget *active = QApplication::activePopupWidget();
        if (active && active != popupWindow)
            active->close();
        if (SimpleTimelineClipWidget *owner = popupWindow->owner())
            at = owner->mapToGlobal(owner->rect().center());
    }
    if (auto *track = qobject_cast<SimpleTimelineTrackWidget *>(trackWidget))
        track->beginDragTracking(at);
}

void SimpleTimelineClipWidget::Private::createMoveHandle()
{
    // Hidden until updateMoveHandleVisibility finds room for it.
    moveHandle = new AudioMoveHandle(q);
    moveHandle->hide();
    // Hovering an audio tile may open the popup; showAudioPopup decides.
    QObject::connect(q, &AbstractClipWidget::hovered, q, [this] { showAudioPopup(); });
}

void SimpleTimelineClipWidget::Private::styleMoveHandle()
{
    if (!moveHandle)
        return;
    // Snapping follows the graphic row's columns: one graphic tile width plus spacing per step.
    moveHandle->setGridStep(graphicTileSize.width() + tileSpacing);
    moveHandle->setSnapTolerance(VorStyle::instance()->metric(kSnapToleranceId));
}

int SimpleTimelineClipWidget::Private::moveHandleWidth() const
{
    return moveHandle ? moveHandle->sizeHint().width() : 0;
}

bool SimpleTimelineClipWidget::Private::handleDragKey(QKeyEvent *event, bool press)
{
    // Keys reach the handle only during its drag: modifier keys replay the move, Escape ends the
    // drag, and any other key goes on as usual.
    if (!moveHandle || !moveHandle->isDragging())
        return false;
    if (moveHandle->handleModifierKey(event)) {
        event->accept();
        return true;
    }
    if (press && event->matches(QKeySequence::Cancel)) {
        moveHandle->finishDrag();
        event->accept();
        return true;
    }
    return false;
}

void SimpleTimelineClipWidget::Private::finishHandleDrag()
{
    if (moveHandle)
        moveHandle->finishDrag();
}

void SimpleTimelineClipWidget::Private::updateMoveHandleVisibility()
{
    // A held handle stays where it is: hiding it would end the drag it carries.
    if (!moveHandle || moveHandle->isDown() || moveHandle->isDragging())
        return;
    // Looping, silence and missing-media tiles have no handle.
    if (loop || silence || isMissing()) {
        moveHandle->hide();
        return;
    }
    // Until the label has been laid out there is nothing to measure against, and the handle keeps
    // its state.
    if (durationRect.isEmpty())
        return;
    if (!durationFits) {
        moveHandle->hide();
        return;
    }
    QRect free = q->contentsRect();
    free.setRight(durationRect.left());
    const QSize hint = moveHandle->sizeHint();
    // Shown only when the free width left of the label is more than twice the handle's width, so a
    // 24-pixel handle needs over 48; it sits at the left, centred vertically.
    const bool visible = 2 * hint.width() < free.width();
    if (visible) {
        moveHandle->resize(hint);
        moveHandle->move(0, (free.height() - hint.height()) / 2);
    }
    moveHandle->setVisible(visible);
}

void SimpleTimelineClipWidget::Private::showAudioPopup()
{
    QWidget *active = QApplication::activePopupWidget();
    // Opens only for an enabled tile whose label does not fit, with no popup open or being made,
    // no reopen block running, no other kind of popup active and no mouse button held.
    if (!q->isEnabled() || durationFits || popup || popupTile || reopenBlockTimer.isActive() ||
        (active && !qobject_cast<AudioPopup *>(active)) ||
        QApplication::mouseButtons() != Qt::NoButton)
        return;
    // The copy uses the same document and clip, with the row as its track widget, so its presses
    // and drags act on the row; its size is the full width its contents need.
    popupTile = new SimpleTimelineClipWidget(document, clip, trackWidget, nullptr);
    popupTile->setFixedSize(q->fullAudioTileSize());
    SimpleTimelineClipWidget *copy = popupTile.data();
    // Forwarded so that a click, removal or request on the copy acts as if made on this tile.
    QObject::connect(copy, &AbstractClipWidget::clicked, q, &AbstractClipWidget::clicked);
    QObject::connect(copy, &AbstractClipWidget::closeClicked, q, &AbstractClipWidget::closeClicked);
    QObject::connect(copy, &SimpleTimelineClipWidget::changeClipPropertyRequest, q,
                     &SimpleTimelineClipWidget::changeClipPropertyRequest);
    QObject::connect(copy, &SimpleTimelineClipWidget::showPropertyPageRequest, q,
                     &SimpleTimelineClipWidget::showPropertyPageRequest);
    popup = new AudioPopup(q);
    // This tile filters the popup's events to paint the selection frame in eventFilter.
    popup->installEventFilter(q);
    auto *layout = new QHBoxLayout(popup->centralWidget());
    layout->addWidget(copy);
    // The frame follows selection changes.
    QObject::connect(q, &AbstractClipWidget::checkedChanged, popup.data(),
                     [this] { popup->update(); });
    QObject::connect(q, &AbstractClipWidget::clicked, popup.data(), [this] { popup->update(); });
    popup->placeNearRect(qobject_cast<VorWindow *>(q->window()), VorWidget::globalRect(q),
                         Qt::TopEdge, Qt::AlignLeft, true,
                         QPoint(-(q->height() / 2), -layout->contentsMargins().left()), 1);
    auto *watcher = new VorGlobalMouseWatcher(popup.data());
    // The watcher belongs to the popup and goes with it; queued checks close the popup once the
    // pointer leaves both it and the tile.
    QObject::connect(
        watcher, &VorGlobalMouseWatcher::mouseMoved, q, [this] { onGlobalMouseMoved(); },
        Qt::QueuedConnection);
}

void SimpleTimelineClipWidget::Private::onGlobalMouseMoved()
{
    // A popup with a drag in it stays open.
    if (!popup || !popupTile || popup->isDragging())
        return;
    QWidget *active = QApplication::activePopupWidget();
    if (active && active != popup.data()) {
        // A menu opened from the tile or its copy keeps ours open.
        if (active->parentWidget() != q && active->parentWidget() != popupTile.data())
            closeAudioPopup();
        return;
    }
    const QPoint cursor = QCursor::pos();
    // A top-level popup's geometry is in screen coordinates, so it compares directly with the
    // cursor.
    if (!popup->geometry().contains(cursor) && !VorWidget::globalRect(q).contains(cursor))
        closeAudioPopup();
}

void SimpleTimelineClipWidget::Private::closeAudioPopup()
{
    if (!popup || popup->isDragging())
        return;
    // The QPointer members clear themselves when the popup and the copy in its layout are deleted,
    // which lets showAudioPopup open a new popup later.
    delete popup.data();
}
