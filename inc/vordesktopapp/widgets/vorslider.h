#pragma once

#include "vordesktopapp/utils/vorstyleable.h"

#include <QAbstractSlider>
#include <QColor>
#include <QPair>
#include <QRectF>
#include <memory>

class SliderButton;
class VorSliderPrivate;

// The toolkit's slider: it paints its own groove and its handles are child widgets. One
// position handle always; on demand two trim handles mark a sub-range that the position then
// keeps within. Trim handles may live in an ancestor so they can be larger than the slider.
class VorSlider : public QAbstractSlider, public VorStyleable
{
    Q_OBJECT

public:
    enum GrooveClickBehavior { AlwaysNotifyPressed = 0, NotifyPressedAfterDragStart = 1 };
    Q_ENUM(GrooveClickBehavior)

    struct GroovePart
    {
        QRectF rect;
        QColor color;
    };

    VorSlider(int styleTypeId, Qt::Orientation orientation, QWidget *parent = nullptr,
              bool deferStyle = false);
    explicit VorSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr,
                       bool deferStyle = false);
    ~VorSlider() override;

    void applyStyle() override;
    // QAbstractSlider's own setter reports no change to sliderChange; this one does, so the
    // handles follow a slider turned after construction (by its style).
    void setOrientation(Qt::Orientation orientation);

    void setTrimEnabled(bool enabled);
    bool isTrimEnabled() const;
    // Sorted and bounded by the range; the duration limits apply only to handle moves.
    void setTrimRange(int a, int b);
    void setTrimRangeSilently(int a, int b);
    QPair<int, int> trimRange() const;
    void setMinTrimDuration(int duration);
    int minTrimDuration() const;
    // 0 or less: no maximum.
    void setMaxTrimDuration(int duration);
    int maxTrimDuration() const;
    void setValueFreeOfTrim(bool free);
    bool isValueFreeOfTrim() const;
    // 1: the position stops one value short of its upper bound.
    void setPosHandleEndMode(int mode);
    void setGrooveClickBehavior(GrooveClickBehavior behavior);
    GrooveClickBehavior grooveClickBehavior() const;
    // 0: a groove press starts dragging the handle (the slider is held down until release);
    // 1: the pressed position is applied at once as a move action.
    void setClickMode(int mode);
    int clickMode() const;
    // While trimming, the position handle stays this many values short of the upper trim.
    void setPosHandleMargin(int margin);
    int posHandleMargin() const;
    void setHandleAnimated(bool animated);
    bool isHandleAnimated() const;
    void setGrooveColors(const QColor &before, const QColor &after);
    void setGrooveThickness(int thickness);
    void setTrimColors(const QColor &beforeLower, const QColor &lowerToPos,
                       const QColor &posToUpper, const QColor &afterUpper);
    // The slider or one of its ancestors (null: the slider); any other widget is refused
    // with a warning.
    void setTrimHandlesParent(QWidget *parent);
    QWidget *trimHandlesParent() const;
    void setLowerTrimHandleHotSpot(const QPoint &point);
    void setUpperTrimHandleHotSpot(const QPoint &point);
    void setTrimHandleHotSpots(const QPoint &lower, const QPoint &upper);
    void setPosHandleHotSpot(const QPoint &point);

    SliderButton *posHandle() const;
    SliderButton *lowerTrimHandle() const;
    SliderButton *upperTrimHandle() const;
    // The slider of any of its handles; null when gone.
    static VorSlider *fromTrimHandle(QObject *handle);

    void setValueSilently(int value);
    // Signals are held back until endUpdate, which reports each changed quantity once.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const;

    QPoint handleSpan() const;
    // The pixel range of the position handle's centre (first, last); the same as handleSpan.
    QPoint handlePos() const { return handleSpan(); }
    int effectiveMinimum() const;
    int effectiveMaximum() const;
    bool isHovered() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    virtual void drawGroove(QPainter *painter, const GroovePart parts[4]);
    virtual int valueFromPoint(const QPoint &point) const;
    virtual QPoint pointFromValue(int value) const;

signals:
    void lowerTrimPressed(int val);
    void lowerTrimMoved(int val);
    void lowerTrimReleased(int val);
    void lowerTrimChanged(int val);
    void upperTrimPressed(int val);
    void upperTrimMoved(int val);
    void upperTrimReleased(int val);
    void upperTrimChanged(int val);
    void hovered();
    void leaved();

protected:
    void sliderChange(SliderChange change) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class VorSliderPrivate;
    void init(int styleTypeId, Qt::Orientation orientation, bool deferStyle);
    VorSliderPrivate *d;
};
