/*
 * Declares the frame painter: the public setters and virtual hooks an owning widget uses, and the
 * protected notify helpers and drawFrame for subclasses that paint with their own colours. It also
 * holds the cached geometry state. m_dirty links these parts: setters raise it and
 * ensureGeometryIsValid clears it, so contentRect and the built path are current only after that
 * call.
 */
#pragma once

#include "vordesktopapp/animators/vorvisibilityanimatable.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/painting/vorstatecolors.h"

#include <QMargins>
#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <functional>

class QPainter;

// Mix-in that draws the box of a toolkit widget: margins, a border of four widths, optional
// rounding, a background and padding around the content. One colour per widget state for the
// border and the background. Owners forward their size and paint events to it.
class VorFramePainter : public VorVisibilityAnimatable
{
public:
    // Per-corner radii, compared field by field. isNull is true only when all four are zero, and a
    // non-null radius selects the rounded drawing style.
    struct BorderRadius
    {
        int topLeft = 0;
        int topRight = 0;
        int bottomRight = 0;
        int bottomLeft = 0;
        bool operator==(const BorderRadius &o) const
        {
            return topLeft == o.topLeft && topRight == o.topRight && bottomRight == o.bottomRight &&
                   bottomLeft == o.bottomLeft;
        }
        bool isNull() const { return !topLeft && !topRight && !bottomRight && !bottomLeft; }
    };
    using PathBuilder = std::function<QPainterPath(const VorFramePainter *, const QRect &)>;

    explicit VorFramePainter(QWidget *owner);
    virtual ~VorFramePainter();

    virtual void setMargins(const QMargins &margins);
    virtual QMargins padding() const;
    virtual void setPadding(const QMargins &padding);
    // The frame's own extent: margins, border widths and padding.
    virtual QSize sizeHint() const;
    virtual QSize minimumSizeHint() const;
    // Recomputes contentRect and the built path only while the geometry is dirty.
    virtual void ensureGeometryIsValid();
    // Hooks for the owners.
    virtual void sizeHintChanged();
    virtual void layoutChanged();
    virtual void appearanceChanged();
    virtual void paint(QPainter *painter, VorPainting::WidgetState state);

    void setBorderWidths(const QMargins &widths);
    void setBorderRadius(int topLeft, int topRight, int bottomRight, int bottomLeft);
    void setBorderRadius(int radius) { setBorderRadius(radius, radius, radius, radius); }
    void setGeometry(const QRect &rect);
    void setSize(const QSize &size);
    void setPathBuilder(const PathBuilder &builder);
    void setBackgroundColor(const VorStateColors &colors);
    void setBorderColor(const VorStateColors &colors);
    // Bounded to 0..1.
    void setOpacity(double opacity);

    QMargins margins() const { return m_margins; }
    QMargins borderWidths() const { return m_borderWidths; }
    BorderRadius borderRadius() const { return m_radius; }
    VorStateColors borderColor() const { return m_borderColor; }
    VorStateColors backgroundColor() const { return m_backgroundColor; }
    double opacity() const { return m_opacity; }
    PathBuilder pathBuilder() const { return m_pathBuilder; }
    QRect frameRect() const { return m_frameRect; }
    // As last computed; call ensureGeometryIsValid() first.
    QRect contentRect() const { return m_contentRect; }
    QWidget *widget() const { return m_owner; }

protected:
    void notifySizeHintChanged();
    void notifyLayoutChanged();
    void notifyAppearanceChanged();
    // Lets subclasses skip work while the geometry is waiting to be recomputed.
    bool isGeometryDirty() const { return m_dirty; }
    // Draws with explicit colours and bypasses the per-state colour lookup done in paint.
    void drawFrame(QPainter *painter, const QColor &borderColor, const QColor &backgroundColor);

private:
    void changeGeometryAndSizeHint();

    QMargins m_margins;
    QMargins m_borderWidths;
    // Both colour sets default to transparent, so a new painter draws nothing until colours are
    // set.
    VorStateColors m_borderColor{QColor(Qt::transparent)};
    BorderRadius m_radius;
    VorStateColors m_backgroundColor{QColor(Qt::transparent)};
    QMargins m_padding;
    double m_opacity = 1.0;
    PathBuilder m_pathBuilder;
    // Records whether a builder is set, because std::function values cannot be compared for
    // equality.
    bool m_hasPathBuilder = false;
    // Empty when no builder is set or the builder returns an empty path; drawFrame then falls back
    // to the rectangle styles.
    QPainterPath m_path;
    // Starts true so that the first paint computes the geometry.
    bool m_dirty = true;
    // Set only by setGeometry and setSize; the margin and padding setters leave it unchanged.
    QRect m_frameRect;
    QRect m_contentRect;
    // Guarded pointer that becomes null when the widget is destroyed.
    QPointer<QWidget> m_owner;
};
