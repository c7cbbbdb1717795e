#pragma once

#include "vordesktopapp/animators/voranimationparams.h"
#include "vordesktopapp/painting/vorbuttonpainter.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QPixmap>
#include <memory>

// The toolkit's push button and the base of its clickable controls: the look comes from the
// button painter it inherits, the style sets it up by type id. Clicks and toggles are reported
// on the next turn of the event loop, never from inside the mouse handler.
class VorButton : public VorWidget, public VorButtonPainter
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)

public:
    explicit VorButton(QWidget *parent = nullptr);
    ~VorButton() override;

    // The painter's state colours; the widget helper of the same name stays VorWidget's.
    using VorButtonPainter::setBackgroundColor;

    void setCheckable(bool checkable);
    bool isCheckable() const;
    bool isChecked() const;
    bool isDown() const;
    bool isHovered() const;
    void setChecked(bool checked);
    // As setChecked, without any signal.
    void setCheckedNoSignal(bool checked);
    void toggle();
    // A checked auto-exclusive button cannot be unchecked by clicking it.
    void setAutoExclusive(bool autoExclusive);
    bool autoExclusive() const;
    // The down state survives dragging off the button (drag handles).
    void setKeepPressedOutside(bool keep);
    // 1: a focused button (or its focus proxy) is drawn as hovered.
    void setFocusHighlightMode(int mode);
    int focusHighlightMode() const;
    // The button painted as paintEvent would, into a transparent pixmap at its pixel ratio.
    QPixmap renderToPixmap() const;

    VorPainting::WidgetState state() const;
    double hoverOpacity() const;
    double disableOpacity() const;
    void setDisableOpacityParams(const VorAnimationParams &params);
    void setHoverOpacityParams(const VorAnimationParams &params);
    void setPressOpacityParams(const VorAnimationParams &params);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The painter's hooks: relayout and repaint the widget.
    void sizeHintChanged() override;
    void textChanged(const QString &text) override;
    void layoutChanged() override;
    void appearanceChanged() override;

signals:
    void clicked();
    void toggled(bool checked);
    void hovered();
    void leaved();
    void stateChanged(VorPainting::WidgetState newState, VorPainting::WidgetState prevState);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class VorButtonFocusProxyFilter;
    void setCheckedImpl(bool checked, bool notify);
    void paintInto(QPainter *painter) const;
    void ensurePixmaps() const;
    void updateState();
    bool cursorOver() const;
    bool overAt(const QPoint &pos) const;

    class Private;
    std::unique_ptr<Private> d;
};
