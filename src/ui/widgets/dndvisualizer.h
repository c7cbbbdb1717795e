#pragma once

#include "ui/widgets/cursorpoller.h"

#include <QMargins>
#include <QMetaType>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <memory>

class VorWindow;
struct DragParams;
struct DropIndicatorParams;

// The program's own drag image and drop feedback over the main window, in place of the
// platform's: drag sources set the drag parameters, which show a shrinking picture that follows
// the cursor; drop targets show, highlight and hide the drop indicator and test the cursor
// against it. One per application, owned by the UI root.
class DndVisualizer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double indicatorHighlight READ indicatorHighlight WRITE setIndicatorHighlight)
    Q_PROPERTY(double iconShade READ iconShade WRITE setIconShade)
    Q_PROPERTY(double iconScale READ iconScale WRITE setIconScale)

public:
    enum DragType { NoDrag = 0, DragFromLibrary = 1, DragFromTimeline = 2 };
    Q_ENUM(DragType)

    explicit DndVisualizer(QObject *parent = nullptr);
    ~DndVisualizer() override;

    // A new picture restarts the shrink even when the parameters compare equal; a null picture
    // only stores the parameters.
    void setDragParams(const DragParams &params);
    // The end of a drag: default parameters, the icon hidden and no longer following.
    void resetDragParams();
    // An enabled icon shows its picture plainly; a disabled one is shaded (a refused drop).
    void setDragIconEnabled(bool enabled);

    void showDropIndicator(const DropIndicatorParams &params);
    void hideDropIndicator();
    bool isDropIndicatorVisible() const;
    // Edges included; false while the indicator is hidden.
    bool dropIndicatorContains(const QPoint &globalPos) const;
    void setIndicatorHighlighted(bool on);

    double indicatorHighlight() const;
    void setIndicatorHighlight(double value);
    double iconShade() const;
    void setIconShade(double value);
    double iconScale() const;
    void setIconScale(double value);

    // Where the following icon reads the cursor; tests put a fake cursor here.
    void setCursorSource(CursorPoller::Source source);

signals:
    void dragParamsChanged(DragParams params);
    void dragIconEnabledChanged(bool val);

private:
    void createOverlays(VorWindow *mainWindow);
    void setupAnimations();

    class Private;
    std::unique_ptr<Private> d;
};

// What is being dragged. The picture takes no part in the comparison.
struct DragParams
{
    DndVisualizer::DragType dragType = DndVisualizer::NoDrag;
    // The drag carries a graphic (non-audio) item.
    bool hasGraphic = false;
    bool hasAudio = false;
    QPixmap pixmap;
    // The point of the picture under the cursor when the drag starts.
    QPoint hotSpot;
    // Frame widths around the picture inside the icon.
    QMargins iconMargins;
    // Free for drag sources; compared and passed on only.
    int extra = 0;

    bool operator==(const DragParams &other) const;
    bool operator!=(const DragParams &other) const { return !(*this == other); }
};

struct DropIndicatorParams
{
    // Global coordinates; an empty rectangle dims the whole window.
    QRect targetRect;
    QMargins margins;
    bool shadeOutside = false;
    bool fillInside = false;
    QString text;
};

Q_DECLARE_METATYPE(DragParams)
