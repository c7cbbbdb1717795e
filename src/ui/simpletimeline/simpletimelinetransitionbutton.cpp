#include "ui/simpletimeline/simpletimelinetransitionbutton.h"

#include "ui/simpletimeline/transitionpopup.h"
#include "ui/widgets/slidebutton.h"
#include "vordesktopapp/eventfilters/vorgeometrywatcher.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int kTransitionButtonType = 1034;
constexpr int kTransitionButtonPreviewButtonType = 1035;
constexpr const char *kTransitionButtonAddIcon = ":/svg/transition-icon-add.svg";
constexpr const char *kTransitionButtonPreviewIcon = ":/svg/play-8.svg";
constexpr int kTransitionButtonPreviewAnimation = 1013;
constexpr int kTransitionButtonPreviewSlideOffset = 1011;
constexpr int kTransitionButtonPreviewRelayoutDelay = 1056;
constexpr int kTransitionButtonPreviewStayOutDelay = 1057;
// The "add" sign rests at this opacity and reaches full opacity under the pointer.
constexpr double kTransitionButtonRestingOpacity = 0.6;
} // namespace

class SimpleTimelineTransitionButton::Private
{
public:
    explicit Private(SimpleTimelineTransitionButton *button) : q(button) {}

    bool hasTransition() const
    {
        return !uuid.isEmpty() && uuid != SimpleTimelineTransitionButton::noneTransitionUuid();
    }
    void updateVisibility();
    void followAnchor(const QRect &anchorRect);
    void setPreviewDelay(int metricId);
    SlideButton *ensurePreview();
    void applyOpacity(VorButton *button) const;

    SimpleTimelineTransitionButton *q;
    QString uuid;
    bool shown = true;
    bool anchorVisible = true;
    // Made when first wanted (a hover with a transition, a choice, a look from outside): a
    // storyboard of many tiles would otherwise carry as many hidden buttons, each one laid out,
    // restacked and walked by the painting.
    QPointer<SlideButton> preview;
    QPointer<QWidget> previewParent;
    bool parentless = false;
    QPointer<QObject> anchor;
    QString previewToolTip;
    int previewDelay = 0;
    double opacity = 1.0;
};

void SimpleTimelineTransitionButton::Private::updateVisibility()
{
    // Without a parent the button would become a window of its own.
    q->setVisible(shown && anchorVisible && q->parentWidget());
    if (preview)
        preview->relayout();
}

void SimpleTimelineTransitionButton::Private::followAnchor(const QRect &anchorRect)
{
    // The anchor's rectangle is in its parent's coordinates; the button may live elsewhere.
    QRect rect = anchorRect;
    auto *anchorWidget = qobject_cast<QWidget *>(anchor.data());
    QWidget *from = anchorWidget ? anchorWidget->parentWidget() : nullptr;
    QWidget *to = q->parentWidget();
    if (from && to && from != to)
        rect.moveTopLeft(to->mapFromGlobal(from->mapToGlobal(rect.topLeft())));
    QRect geometry(QPoint(0, 0), q->size());
    geometry.moveCenter(QPoint(rect.x() + rect.width(), rect.center().y()));
    q->move(geometry.topLeft());
}

void SimpleTimelineTransitionButton::Private::setPreviewDelay(int metricId)
{
    previewDelay = VorStyle::instance()->metric(metricId);
    if (preview)
        preview->setRelayoutDelay(previewDelay);
}

void SimpleTimelineTransitionButton::Private::applyOpacity(VorButton *button) const
{
    button->VorButton::setOpacity(opacity);
    button->setAttribute(Qt::WA_TransparentForMouseEvents, !VorPainting::fuzzyEqual(opacity, 1.0));
    button->update();
}

SlideButton *SimpleTimelineTransitionButton::Private::ensurePreview()
{
    if (preview || (!previewParent && !parentless))
        return preview.data();
    VorStyle *style = VorStyle::instance();
    preview = new SlideButton(previewParent, q);
    style->setupButton(preview, kTransitionButtonPreviewButtonType, kTransitionButtonPreviewIcon);
    preview->setObjectName(QStringLiteral("TransitionPreviewButton"));
    preview->setAnimationRange(style->animationParams(kTransitionButtonPreviewAnimation));
    preview->setSlideOffset(style->size(kTransitionButtonPreviewSlideOffset));
    preview->setRelayoutDelay(previewDelay);
    preview->setToolTip(previewToolTip);
    applyOpacity(preview);
    // Where the storyboard's restacking puts it: just under its button.
    preview->stackUnder(q);
    QObject::connect(preview.data(), &VorWidget::hided, q,
                     [this] { setPreviewDelay(kTransitionButtonPreviewRelayoutDelay); });
    QObject::connect(preview.data(), &VorButton::clicked, q,
                     &SimpleTimelineTransitionButton::previewClicked);
    // Last: the rule of the hover applies at once, the pointer may already be over the button.
    preview->setShowOnHover(hasTransition());
    return preview.data();
}

SimpleTimelineTransitionButton::SimpleTimelineTransitionButton(QObject *anchor, QWidget *parent)
    : VorButton(parent), d(std::make_unique<Private>(this))
{
    d->anchor = anchor;
    VorStyle *style = VorStyle::instance();
    style->setupButton(this, kTransitionButtonType, kTransitionButtonAddIcon);
    setObjectName(QStringLiteral("TransitionButton"));

    d->previewParent = parent;
    d->parentless = !parent;
    d->setPreviewDelay(kTransitionButtonPreviewRelayoutDelay);

    if (anchor) {
        connect(anchor, &QObject::destroyed, this, [this] {
            if (d->preview)
                d->preview->deleteLater();
            deleteLater();
        });
    }
    connect(this, &SimpleTimelineTransitionButton::transitionClicked, this, [this] {
        // After a choice the preview button stays out a while before the hover rule applies.
        if (!d->hasTransition() || !parentWidget() || !d->ensurePreview())
            return;
        d->preview->showAnimated();
        d->setPreviewDelay(kTransitionButtonPreviewStayOutDelay);
        d->preview->scheduleRelayout();
    });
    if (auto *anchorWidget = qobject_cast<QWidget *>(anchor)) {
        auto *watcher = new VorGeometryWatcher(anchorWidget);
        watcher->setObjectName(QStringLiteral("TransitionButtonWatcher"));
        connect(watcher, &VorGeometryWatcher::visibilityChanged, this, [this](bool visible) {
            d->anchorVisible = visible;
            d->updateVisibility();
        });
        connect(watcher, &VorGeometryWatcher::geometryChanged, this,
                [this](const QRect &rect) { d->followAnchor(rect); });
        d->followAnchor(anchorWidget->geometry());
        // A tile not shown yet has its button shown with it, by the watcher: shown earlier, the
        // button would stand alone where the tile will not be.
        d->anchorVisible = anchorWidget->isVisible();
    }
    connect(this, &VorButton::toggled, this, [this](bool on) {
        if (on) {
            TransitionPopup::instance()->showFor(this);
            return;
        }
        // The popup may have moved on to another button meanwhile.
        TransitionPopup *popup = TransitionPopup::existingInstance();
        if (popup && (!popup->target() || popup->target() == this))
            popup->hide();
    });
    d->updateVisibility();
}

SimpleTimelineTransitionButton::~SimpleTimelineTransitionButton()
{
    // The preview button is a sibling: it goes with this button.
    delete d->preview.data();
}

QString SimpleTimelineTransitionButton::noneTransitionUuid()
{
    return QStringLiteral("{70bf0ef1-45c0-400d-a8d8-e9a6f69cd34b}");
}

QString SimpleTimelineTransitionButton::randomTransitionUuid()
{
    return QStringLiteral("{12376f4e-d17e-4626-b074-02953fb16341}");
}

QString SimpleTimelineTransitionButton::transitionUuid() const
{
    return d->uuid;
}

void SimpleTimelineTransitionButton::setTransitionUuid(const QString &uuid)
{
    if (uuid == d->uuid)
        return;
    d->uuid = uuid;
    if (d->hasTransition()) {
        setIcon(TransitionPopup::instance()->iconPath(uuid));
        if (isHovered())
            d->ensurePreview();
        if (d->preview)
            d->preview->setShowOnHover(true);
    } else {
        setIcon(kTransitionButtonAddIcon);
        if (d->preview)
            d->preview->setShowOnHover(false);
    }
    d->updateVisibility();
}

bool SimpleTimelineTransitionButton::isShown() const
{
    return d->shown;
}

void SimpleTimelineTransitionButton::setShown(bool shown)
{
    if (shown == d->shown)
        return;
    d->shown = shown;
    d->updateVisibility();
}

void SimpleTimelineTransitionButton::setOpacity(double opacity)
{
    d->opacity = opacity;
    d->applyOpacity(this);
    if (d->preview)
        d->applyOpacity(d->preview);
}

void SimpleTimelineTransitionButton::raiseWithPreview()
{
    if (d->preview)
        d->preview->raise();
    raise();
}

void SimpleTimelineTransitionButton::setPreviewToolTip(const QString &text)
{
    d->previewToolTip = text;
    if (d->preview)
        d->preview->setToolTip(text);
}

QString SimpleTimelineTransitionButton::previewToolTip() const
{
    return d->previewToolTip;
}

QObject *SimpleTimelineTransitionButton::anchor() const
{
    return d->anchor.data();
}

SlideButton *SimpleTimelineTransitionButton::previewButton() const
{
    return d->ensurePreview();
}

int SimpleTimelineTransitionButton::previewRelayoutDelay() const
{
    return d->previewDelay;
}

bool SimpleTimelineTransitionButton::event(QEvent *event)
{
    // Made before the button takes the hover, so that the preview follows it as it always did:
    // out after its delay, not at once.
    if ((event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter) &&
        d->hasTransition())
        d->ensurePreview();
    return VorButton::event(event);
}

void SimpleTimelineTransitionButton::paintEvent(QPaintEvent *)
{
    // The rendering carries the painter's opacity already; only the resting fade is added.
    double factor = 1.0;
    if (!d->hasTransition() && !isChecked())
        factor = hoverOpacity() * (1.0 - kTransitionButtonRestingOpacity) +
                 kTransitionButtonRestingOpacity;
    QPainter painter(this);
    painter.setOpacity(factor);
    painter.drawPixmap(0, 0, renderToPixmap());
}
