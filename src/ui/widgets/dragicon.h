#pragma once

#include "ui/widgets/overlaywindow.h"
#include "vordesktopapp/animators/vorvisibilityanimatable.h"

#include <QMargins>
#include <QPixmap>
#include <memory>

// The picture of what is being dragged, floating under the cursor. When a drag starts it lies
// where the dragged item was, held at the point the user grabbed; as it shrinks it slides until
// the cursor sits at its top centre. A shade darkens the picture while a drop would be refused.
class DragIcon : public OverlayWindow, public VorVisibilityAnimatable
{
    Q_OBJECT

public:
    explicit DragIcon(QWidget *parent = nullptr);
    ~DragIcon() override;

    // The picture, the point of it under the cursor at the start, the frame widths around it
    // and how far below the top edge the cursor sits once the shrink is over.
    void setup(const QPixmap &pixmap, const QPoint &hotSpot, const QMargins &iconMargins,
               int anchorY);

    // The scales at the start and at the end of the shrink.
    void setScaleRange(double start, double end);
    double scaleStart() const;
    double scaleEnd() const;
    void setScale(double scale);
    double scale() const;

    // 0 shows the picture as it is, 1 fully shaded.
    void setShade(double shade);
    double shade() const;

    // Follows the cursor: the global position in logical pixels.
    void setCursorPos(const QPoint &globalPos);
    QPoint cursorPos() const;
    // Size and place for the current scale and cursor; an empty size hides the icon.
    void updatePosition();

    QSize baseSize() const;
    int anchorY() const;
    QColor borderColor() const;
    QColor shadeColor() const;

    void applyStyle() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
