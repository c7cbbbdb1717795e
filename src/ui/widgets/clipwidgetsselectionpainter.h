#pragma once

#include "ui/widgets/clipwidgetsgroup.h"

#include <QWidget>
#include <memory>

// A transparent layer over the tiles' content widget that draws the selection frame just outside
// the selected tile and, on request, the selected tile itself above whatever lies between. It
// follows the tile's geometry and visibility; its stacking is the owner's business.
class ClipWidgetsSelectionPainter : public QWidget
{
    Q_OBJECT

public:
    explicit ClipWidgetsSelectionPainter(QWidget *parent = nullptr);
    ~ClipWidgetsSelectionPainter() override;

    void applyStyle();
    void setRenderSelection(bool render);
    void setSelection(AbstractClipWidgetPtr selection);
    void syncGeometry();

signals:
    void invalidated();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void watchParent();

    class Private;
    std::unique_ptr<Private> d;
};
