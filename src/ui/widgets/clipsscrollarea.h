#pragma once

#include <QScrollArea>
#include <memory>

class ClipWidgetsGroup;
class ClipWidgetsSelectionPainter;
class VorScrollAreaWatcher;

// The scroll area that holds rows of clip tiles: smooth wheel scrolling, kinetic scrolling by a
// middle-button drag, and programmatic scrolling that brings a tile into view with room to
// spare. It owns the tiles' selection group and the layer that frames the selected tile.
class ClipsScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    ClipsScrollArea(QWidget *content, QWidget *parent = nullptr);
    ~ClipsScrollArea() override;

    ClipWidgetsGroup *group() const;
    ClipWidgetsSelectionPainter *selectionPainter() const;
    VorScrollAreaWatcher *scrollAreaWatcher() const;

    void applyStyle();
    // Horizontal: the plain wheel scrolls sideways.
    void setWheelOrientation(Qt::Orientation orientation);

    // The part of the content in view, in content coordinates.
    QRect visibleRect() const;
    // Scrolls sideways so that the content rectangle and 32 px around it come into view.
    void ensureRectVisible(const QRect &rect);
    // For a descendant of the area; anything else is left alone.
    void ensureWidgetVisible(QWidget *widget);
    bool isWidgetVisible(QWidget *widget) const;
    // An animated scroll to a content position.
    void scrollTo(const QPoint &pos);
    // Whether a middle-button drag scrolls now; it does not while a drag of something else runs.
    bool isGestureGrabbed() const;

private:
    void regrabGesture();
    QRect contentGeometry(QWidget *widget) const;

    class Private;
    std::unique_ptr<Private> d;
};
