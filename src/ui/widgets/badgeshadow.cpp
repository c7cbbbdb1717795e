#include "ui/widgets/badgeshadow.h"

#include "vordesktopapp/widgets/vorbutton.h"

#include <QCache>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace {

struct Shadow
{
    QImage image;
    // From the badge's top left corner to the image's, in device pixels.
    QPoint offset;
};

// A few looks at a time: the resting one, the disabled one and the frames of a fade.
QCache<quint64, Shadow> &shadowCache()
{
    static QCache<quint64, Shadow> cache(64);
    return cache;
}

quint64 lookKey(const QImage &look, const QColor &color, double blurRadius)
{
    uint seed = qHash(look.size().width()) ^ (qHash(look.size().height()) << 8);
    seed = qHash(color.rgba(), seed);
    seed = qHash(blurRadius, seed);
    // Only the coverage counts: the shadow is made from the picture's alpha.
    QByteArray alpha;
    alpha.reserve(look.width() * look.height());
    for (int y = 0; y < look.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(look.constScanLine(y));
        for (int x = 0; x < look.width(); ++x)
            alpha.append(char(qAlpha(line[x])));
    }
    return (quint64(qHash(alpha, seed)) << 32) | quint64(qHash(alpha, ~seed));
}

QImage lookOf(const VorButton *badge)
{
    const QPixmap picture = badge->renderToPixmap();
    if (picture.isNull())
        return QImage();
    QImage look = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    look.setDevicePixelRatio(picture.devicePixelRatio());
    return look;
}

// The toolkit's own drop shadow of the picture, without the picture: the effect is given an
// offset that puts the shadow beside the picture, and only the shadow's part is kept.
Shadow makeShadow(const QImage &look, const QColor &color, double blurRadius, int spread)
{
    const int apart = look.width() + 4 * spread;
    QGraphicsScene scene;
    QImage plain = look;
    plain.setDevicePixelRatio(1.0);
    auto *item = scene.addPixmap(QPixmap::fromImage(plain));
    auto *effect = new QGraphicsDropShadowEffect;
    effect->setColor(color);
    effect->setBlurRadius(blurRadius);
    effect->setOffset(apart, 0);
    item->setGraphicsEffect(effect);
    // The picture itself must be in the rendered area, or the scene leaves the item out.
    const QRect area(-spread, -spread, apart + look.width() + 2 * spread,
                     look.height() + 2 * spread);
    QImage rendered(area.size(), QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::transparent);
    {
        QPainter painter(&rendered);
        scene.render(&painter, QRectF(rendered.rect()), QRectF(area), Qt::IgnoreAspectRatio);
    }
    Shadow shadow;
    shadow.offset = QPoint(-spread, -spread);
    shadow.image =
        rendered.copy(QRect(QPoint(apart, 0), look.size() + QSize(2 * spread, 2 * spread)));
    return shadow;
}

// Whether any of the rectangle (in the widget's coordinates) lies inside all the widgets around
// it: only then is it worth marking for painting. A widget out of view marked all the same would
// cost the painting a walk past all its siblings.
bool inView(const QWidget *widget, QRect rect)
{
    for (; widget; widget = widget->parentWidget()) {
        if (!widget->isVisible())
            return false;
        rect &= widget->rect();
        if (rect.isEmpty() || widget->isWindow())
            return !rect.isEmpty();
        rect.translate(widget->pos());
    }
    return !rect.isEmpty();
}

} // namespace

BadgeShadow::BadgeShadow(VorButton *badge, const QColor &color, double blurRadius)
    : QObject(badge), m_badge(badge), m_color(color), m_blurRadius(blurRadius)
{
    setObjectName(QStringLiteral("BadgeShadow"));
    badge->installEventFilter(this);
}

void BadgeShadow::attach(VorButton *badge, const QColor &color, double blurRadius)
{
    if (!badge)
        return;
    if (BadgeShadow *shadow = of(badge)) {
        shadow->m_color = color;
        shadow->m_blurRadius = blurRadius;
        if (QWidget *parent = badge->parentWidget())
            parent->update(shadow->shadowRect());
        return;
    }
    new BadgeShadow(badge, color, blurRadius);
}

BadgeShadow *BadgeShadow::of(const QWidget *badge)
{
    return badge ? badge->findChild<BadgeShadow *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void BadgeShadow::paintChildren(QPainter *painter, const QWidget *parent)
{
    if (!painter || !parent)
        return;
    for (QObject *child : parent->children()) {
        auto *badge = qobject_cast<VorButton *>(child);
        if (!badge || badge->isHidden())
            continue;
        if (BadgeShadow *shadow = of(badge))
            shadow->paint(painter);
    }
}

QColor BadgeShadow::color() const
{
    return m_color;
}

double BadgeShadow::blurRadius() const
{
    return m_blurRadius;
}

int BadgeShadow::spread() const
{
    // The effect reaches its blur radius beyond the badge, in device pixels.
    return qCeil(m_blurRadius) + 1;
}

QRect BadgeShadow::shadowRect() const
{
    const double ratio = m_badge->devicePixelRatioF();
    const int margin = qCeil(spread() / ratio);
    return m_badge->geometry().adjusted(-margin, -margin, margin, margin);
}

void BadgeShadow::paint(QPainter *painter) const
{
    if (!painter || m_blurRadius <= 0 || !m_color.isValid())
        return;
    const QImage look = lookOf(m_badge);
    if (look.isNull())
        return;
    const quint64 key = lookKey(look, m_color, m_blurRadius);
    QCache<quint64, Shadow> &cache = shadowCache();
    Shadow *shadow = cache.object(key);
    if (!shadow) {
        shadow = new Shadow(makeShadow(look, m_color, m_blurRadius, spread()));
        cache.insert(key, shadow);
    }
    // In device pixels, as the effect draws it: the blur is never scaled.
    const double ratio = look.devicePixelRatio();
    QImage image = shadow->image;
    image.setDevicePixelRatio(ratio);
    painter->drawImage(QPointF(m_badge->pos()) + QPointF(shadow->offset) / ratio, image);
}

bool BadgeShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_badge)
        return false;
    QWidget *parent = m_badge->parentWidget();
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (parent) {
            const QRect now = shadowRect();
            const QRect area = m_lastRect.united(now);
            if (inView(parent, area))
                parent->update(area);
            m_lastRect = now;
        }
        break;
    case QEvent::Paint: {
        // The badge repaints when its look changes (state, opacity, icon); the shadow around it
        // follows on the next turn.
        const QImage look = lookOf(m_badge);
        const quint64 key = look.isNull() ? 0 : lookKey(look, m_color, m_blurRadius);
        if (m_paintedLook && key != m_paintedLook && parent)
            parent->update(shadowRect());
        m_paintedLook = key;
        break;
    }
    default:
        break;
    }
    return false;
}
