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
#include "ui/simpletimeline/clipdiagnosticstext.h"
#include "ui/simpletimeline/simpletimelineclipwidget_p.h"
#include "ui/simpletimeline/simpletimelinetrackwidget.h"
#include "ui/simpletimeline/simpletimelinetransitionbutton.h"
#include "ui/thumbs/thumbcache.h"
#include "vordesktopapp/eventfilters/vortooltipeventfilter.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

const QString SilenceLibraryUuid = QStringLiteral("5f181365-5301-4242-bbef-cdbcc8b25da2");
const char *const kContext = "MainWindow_SimpleTimeline";

constexpr int kTitleRole = 258;
constexpr int kDurationButtonType = 1002;
constexpr int kBadgeButtonType = 1037;
constexpr int kMenuItemType = 8;
constexpr const char *kFiltersIcon = ":/svg/filters-12x20.svg";

QString tileText(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate(kContext, text, disambiguation);
}

QStringList stringListOf(const QVariant &value)
{
    return value.isValid() && value.canConvert<QStringList>() ? value.toStringList()
                                                              : QStringList();
}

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
    if (!document)
        return;
    emit q->changeClipPropertyRequest(clipUuid, key, value);
}

void SimpleTimelineClipWidget::Private::requestPropertyPage(UiEnums::Page page)
{
    if (!document || !clip || clip->isFileMissing())
        return;
    emit q->showPropertyPageRequest(clip->uuid(), page);
}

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
    if (!document || !clip || !Enums::isVideoOrPhotoClipType(clip->type()) || clip->isFileMissing())
        return;
    const double docAspect = document->aspectRatio();
    const CropLogic::CropInfo info = CropLogic::readInfo(clip, docAspect);
    const bool wanted = info.preset == CropLogic::CropPreset::Custom ||
                        (info.preset != CropLogic::CropPreset::Invalid &&
                         !qFuzzyCompare(info.sourceAspect, docAspect));
    if (!wanted) {
        if (cropButton) {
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
        QObject::connect(cropButton.data(), &VorButton::clicked, q, [this] {
            if (!q->isChecked())
                emit q->clicked();
        });
        QObject::connect(cropButton.data(), &CropPopupButton::presetClicked, q,
                         [this](CropLogic::CropPreset preset) { onCropPresetClicked(preset); });
        QObject::connect(cropButton.data(), &CropPopupButton::applyToAllClicked, q,
                         [this](CropLogic::CropPreset preset) {
                             if (document)
                                 CropLogic::writePreset(document, QString(), preset);
                         });
    }
    cropButton->setPreset(info.preset,
                          docAspect > info.sourceAspect ? Qt::Horizontal : Qt::Vertical);
}

void SimpleTimelineClipWidget::Private::onCropPresetClicked(CropLogic::CropPreset preset)
{
    if (!document || !clip)
        return;
    if (preset != CropLogic::CropPreset::Custom) {
        CropLogic::writePreset(document, clip->uuid(), preset);
        return;
    }
    if (frameScaleStrategyOf(clip->property(ClipProperties::FrameScaleStrategy)) != Enums::Crop)
        document->setClipPropertyUndoable(clip->uuid(), ClipProperties::FrameScaleStrategy,
                                          QVariant::fromValue(Enums::Crop), false);
    requestPropertyPage(UiEnums::Page::Prop_Crop);
}

void SimpleTimelineClipWidget::Private::updateMotionButton(const QStringList &effects)
{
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
        motionButton = new MotionPopupButton(kBadgeButtonType, kFiltersIcon, q);
        motionButton->setDocClip(document, clip);
        motionButton->show();
        motionButton->setToolTip(tileText("Change motion"));
        layoutBadges();
        QObject::connect(motionButton.data(), &VorButton::toggled, q, [this](bool on) {
            if (on)
                selectFromBadge();
        });
        QObject::connect(motionButton.data(), &MotionPopupButton::changeClipPropertyRequest, q,
                         [this](const QString &uuid, const QString &key, const QVariant &value) {
                             requestProperty(uuid, key, value);
                         });
    }
    motionButton->setIcon(MotionPopup::motionIconPath(motionButton->motionUuid()));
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
    if (filtersButton)
        return;
    filtersButton = VorStyle::instance()->createButton(kBadgeButtonType, kFiltersIcon, q);
    filtersButton->show();
    filtersButton->setToolTip(tileText("Change filter"));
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
    textClip.clear();
    if (effects.isEmpty() || isMissing() || !document)
        return;
    textClip = document->clip(effects.first());
    if (textClip)
        return;
    // The caption may be added to the document right after its owner: one more look, later.
    const QString uuid = effects.first();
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
        if (!info.duration.isZero() && info.isSet())
            uuid = VideoPlayInfo::transitionDefinitionUuid(document, info);
    }
    transitionButton->setTransitionUuid(uuid);
}

void SimpleTimelineClipWidget::Private::layoutBadges()
{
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
    durationPixmap = QPixmap();
    durationRect = QRect();
}

Time SimpleTimelineClipWidget::Private::labelLength() const
{
    if (loop)
        return document ? document->graphicalDuration() : Time();
    return clip ? clip->duration() : Time();
}

void SimpleTimelineClipWidget::Private::updateDurationLabel(bool *geometryChanged)
{
    if (geometryChanged)
        *geometryChanged = false;
    const bool needPicture = !durationButton && durationPixmap.isNull();
    if (!needPicture && !durationRect.isNull())
        return;
    if (!q->isVisible())
        return;
    const Time length = labelLength();
    if (needPicture) {
        durationPixmap = q->durationPixmap(length);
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
    if (changed)
        updateMoveHandleVisibility();
}

QString SimpleTimelineClipWidget::Private::audioTitleText() const
{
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
    d->trackWidget = parent;
    d->document = document;
    d->clip = clip;
    setDevicePixelRatio(devicePixelRatioF());

    const Enums::ClipType type = clip ? clip->type() : Enums::UndefinedClip;
    switch (type) {
    case Enums::VideoClip:
    case Enums::PhotoClip:
    case Enums::ColorClip: {
        setTileKind(1);
        d->updateCropButton();
        if (document)
            connect(document, &Document::aspectRatioChanged, this,
                    [this] { d->updateCropButton(); });
        // Unreadable lists count as empty: nothing to show for them.
        d->updateTextClip(stringListOf(clip->property(ClipProperties::TextEffects)));
        d->updateMotionButton(stringListOf(clip->property(ClipProperties::MotionEffects)));
        d->updateFiltersButton(stringListOf(clip->property(ClipProperties::VideoEffects)));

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
        d->speed = speed();
        if (type != Enums::ColorClip)
            connect(this, &AbstractClipWidget::doubleClicked, this,
                    [this] { d->requestPropertyPage(UiEnums::Page::Prop_General); });
        break;
    }
    case Enums::AudioClip:
        d->loop = clip->property(ClipProperties::Loop).toBool();
        setTileKind(2);
        d->reopenBlockTimer.setSingleShot(true);
        d->silence = clip->libraryUuid() == SilenceLibraryUuid;
        setEnabled(!d->silence);
        d->createMoveHandle();
        connect(this, &AbstractClipWidget::doubleClicked, this,
                [this] { d->requestPropertyPage(UiEnums::Page::Prop_Audio); });
        break;
    default:
        break;
    }

    setSizePolicy(QSizePolicy::Fixed,
                  isGraphicTile() ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &AbstractClipWidget::clicked);
    connect(this, &QWidget::customContextMenuRequested, this,
            &SimpleTimelineClipWidget::showContextMenu);

    applyStyle();
    retranslate();

    if (d->isMissing() && d->durationButton)
        d->durationButton->setEnabled(false);

    const QString kind = isGraphicTile() ? QStringLiteral("GraphicClip")
                         : isAudioTile() ? QStringLiteral("AudioClip")
                                         : QStringLiteral("UnknownType");
    setObjectName(QStringLiteral("%1 (%2, %3)").arg(kind, clipUuid().left(12), d->title));
    new VorTooltipEventFilter(this, [this](const QPoint &pos) { return toolTipText(pos); });
}

SimpleTimelineClipWidget::~SimpleTimelineClipWidget()
{
    d->finishHandleDrag();
}

QSharedPointer<DocClip> SimpleTimelineClipWidget::docClip() const
{
    return d->clip;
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
        d->speedPixmap = QPixmap();
        update();
    } else if (key == ClipProperties::Reverse) {
        update();
    }
}

void SimpleTimelineClipWidget::onDocumentDurationChanged()
{
    if (!d->loop)
        return;
    d->clearDurationCaches();
    update();
}

void SimpleTimelineClipWidget::setBlurProgress(double progress)
{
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
        d->transitionButton->setHasNextClip(hasNextClip);
}

void SimpleTimelineClipWidget::raiseTransitionButton()
{
    if (d->transitionButton)
        d->transitionButton->raiseAll();
}

QString SimpleTimelineClipWidget::toolTipText(const QPoint &pos) const
{
    Application *app = Application::instance();
    if (app && app->maintenanceMode() && d->document && d->clip)
        return clipDiagnosticsText(d->document, d->clip);
    if (!d->textEditRect.isEmpty() && d->textEditRect.contains(pos))
        return tileText("Change text");
    if (isMediaMissing())
        return QStringLiteral("%1:\n%2").arg(missedFileText(),
                                             QDir::toNativeSeparators(d->clip->filePath()));
    if (d->titleElided)
        return d->title;
    return QString();
}

bool SimpleTimelineClipWidget::eventFilter(QObject *watched, QEvent *event)
{
    return AbstractClipWidget::eventFilter(watched, event);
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
    if (isGraphicTile())
        return QSize(d->graphicTileSize.width(), d->graphicTileSize.height() / 4);
    if (isAudioTile())
        return QSize(1, d->audioTileSize.height());
    return QWidget::minimumSizeHint();
}

QRect SimpleTimelineClipWidget::closeButtonRect() const
{
    if (!isAudioTile())
        return AbstractClipWidget::closeButtonRect();
    if (d->silence)
        return QRect();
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
    d->clearDurationCaches();
    d->speedPixmap = QPixmap();
    update();
}

void SimpleTimelineClipWidget::retranslate()
{
    AbstractClipWidget::retranslate();
    Application *app = Application::instance();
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
    if (hasCloseButton())
        setCloseButtonToolTip(
            tileText("Remove from timeline", "Tooltip for \"X\" button inside clip"));
}

void SimpleTimelineClipWidget::showContextMenu()
{
    auto *menu = new VorPopupMenu(Qt::Vertical, this);
    menu->setBorderWidth(0);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<SimpleTimelineClipWidget> self(this);
    const bool present = !d->isMissing();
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
    if (present && d->clip->hasOwnMediaLength()) {
        menu->addAction(
            QStringLiteral(":/svg/trim-16.svg"), tileText("Trim"),
            [self] {
                if (self && self->d->document)
                    emit self->showPropertyPageRequest(self->clipUuid(), UiEnums::Page::Prop_Trim);
            },
            kMenuItemType);
    }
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
    AbstractClipWidget::mousePressEvent(event);
    event->accept();
    if (!isEnabled() || (d->trackWidget && !d->trackWidget->isEnabled()) ||
        event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton ||
        event->type() == QEvent::MouseButtonDblClick)
        return;
    if (!d->textEditRect.isEmpty() && d->textEditRect.contains(event->pos())) {
        d->requestPropertyPage(UiEnums::Page::Prop_Text);
        return;
    }
    d->beginTileDrag(event->globalPos());
}

void SimpleTimelineClipWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (auto *track = qobject_cast<SimpleTimelineTrackWidget *>(d->trackWidget))
        track->cancelDrag();
    AbstractClipWidget::mouseDoubleClickEvent(event);
}

void SimpleTimelineClipWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    const bool overText = !d->textEditRect.isEmpty() && d->textEditRect.contains(event->pos());
    if (overText &&
        (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != Qt::PointingHandCursor))
        setCursor(Qt::PointingHandCursor);
    else if (!overText && testAttribute(Qt::WA_SetCursor))
        unsetCursor();
}

void SimpleTimelineClipWidget::keyPressEvent(QKeyEvent *event)
{
    if (d->handleDragKey(event, true))
        return;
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
    const QRect vis = visibleRegion().boundingRect();
    if (vis.isEmpty())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), d->backgroundColor);
    bool labelMoved = false;
    d->updateDurationLabel(&labelMoved);
    // The close button of an audio tile sits where its label is.
    if (labelMoved && isAudioTile())
        updateCloseButtonGeometry();
}

void SimpleTimelineClipWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
}

void SimpleTimelineClipWidget::resizeEvent(QResizeEvent *event)
{
    d->durationRect = QRect();
    AbstractClipWidget::resizeEvent(event);
    if (isGraphicTile())
        d->layoutBadges();
}

void SimpleTimelineClipWidget::showEvent(QShowEvent *event)
{
    d->durationRect = QRect();
    QWidget::showEvent(event);
}

QDebug operator<<(QDebug debug, const SimpleTimelineClipWidget *tile)
{
    return debug << (tile ? QSharedPointer<const DocClip>(tile->docClip())
                          : QSharedPointer<const DocClip>());
}

// ---- audio handle and popup -------------------------------------------------------------------

void SimpleTimelineClipWidget::Private::beginTileDrag(const QPoint &globalPos)
{
    if (auto *track = qobject_cast<SimpleTimelineTrackWidget *>(trackWidget))
        track->beginDragTracking(globalPos);
}

void SimpleTimelineClipWidget::Private::createMoveHandle() {}

void SimpleTimelineClipWidget::Private::styleMoveHandle() {}

int SimpleTimelineClipWidget::Private::moveHandleWidth() const
{
    return 0;
}

bool SimpleTimelineClipWidget::Private::handleDragKey(QKeyEvent *, bool)
{
    return false;
}

void SimpleTimelineClipWidget::Private::finishHandleDrag() {}

void SimpleTimelineClipWidget::Private::updateMoveHandleVisibility() {}

void SimpleTimelineClipWidget::Private::showAudioPopup() {}

void SimpleTimelineClipWidget::Private::onGlobalMouseMoved() {}

void SimpleTimelineClipWidget::Private::closeAudioPopup() {}
