#include "ui/simpletimeline/simpletimelinetransitionbutton.h"

#include "ui/simpletimeline/transitionpopup.h"
#include "ui/widgets/slidebutton.h"
#include "vordesktopapp/eventfilters/vorgeometrywatcher.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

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

    SimpleTimelineTransitionButton *q;
    QString uuid;
    bool shown = true;
    bool anchorVisible = true;
    QPointer<SlideButton> preview;
    QPointer<QObject> anchor;
    QString previewToolTip;
    int previewDelay = 0;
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

SimpleTimelineTransitionButton::SimpleTimelineTransitionButton(QObject *anchor, QWidget *parent)
    : VorButton(parent), d(std::make_unique<Private>(this))
{
    d->anchor = anchor;
    VorStyle *style = VorStyle::instance();
    style->setupButton(this, kTransitionButtonType, kTransitionButtonAddIcon);
    setObjectName(QStringLiteral("TransitionButton"));

    d->preview = new SlideButton(parent, this);
    style->setupButton(d->preview, kTransitionButtonPreviewButtonType,
                       kTransitionButtonPreviewIcon);
    d->preview->setObjectName(QStringLiteral("TransitionPreviewButton"));
    d->preview->setAnimationRange(style->animationParams(kTransitionButtonPreviewAnimation));
    d->preview->setSlideOffset(style->size(kTransitionButtonPreviewSlideOffset));
    d->preview->setShowOnHover(false);
    d->setPreviewDelay(kTransitionButtonPreviewRelayoutDelay);

    if (anchor) {
        connect(anchor, &QObject::destroyed, this, [this] {
            if (d->preview)
                d->preview->deleteLater();
            deleteLater();
        });
    }
    connect(d->preview.data(), &VorWidget::hided, this,
            [this] { d->setPreviewDelay(kTransitionButtonPreviewRelayoutDelay); });
    connect(d->preview.data(), &VorButton::clicked, this,
            &SimpleTimelineTransitionButton::previewClicked);
    connect(this, &SimpleTimelineTransitionButton::transitionClicked, this, [this] {
        // After a choice the preview button stays out a while before the hover rule applies.
        if (!d->hasTransition() || !d->preview || !parentWidget())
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
    const bool through = !VorPainting::fuzzyEqual(opacity, 1.0);
    const QList<VorButton *> buttons{this, d->preview.data()};
    for (VorButton *button : buttons) {
        if (!button)
            continue;
        button->VorButton::setOpacity(opacity);
        button->setAttribute(Qt::WA_TransparentForMouseEvents, through);
        button->update();
    }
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
    return d->preview.data();
}

int SimpleTimelineTransitionButton::previewRelayoutDelay() const
{
    return d->previewDelay;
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
