#pragma once

#include "vordesktopapp/animators/vorvisibilityanimatable.h"

#include <QFont>
#include <QMargins>
#include <QPixmap>
#include <QWidget>
#include <memory>

// Drop feedback over a whole window: it dims the window, or everything around the drop target,
// frames the target with a dotted line and can write a text in it. The frame and the text turn
// to the highlight colour as the highlight goes from 0 to 1. Mouse events pass through it.
class DropIndicator : public QWidget, public VorVisibilityAnimatable
{
    Q_OBJECT

public:
    explicit DropIndicator(QWidget *parent = nullptr);
    ~DropIndicator() override;

    // The target in global coordinates; an empty one dims the whole widget.
    void setTargetRect(const QRect &globalRect);
    QRect targetRect() const;
    void setMargins(const QMargins &margins);
    QMargins margins() const;
    void setShadeOutside(bool on);
    bool shadeOutside() const;
    void setFillInside(bool on);
    bool fillInside() const;
    void setText(const QString &text);
    QString text() const;
    void setHighlight(double highlight);
    double highlight() const;

    QColor dimColor() const;
    QColor frameColor() const;
    QColor textColor() const;
    int frameWidth() const;

    void applyStyle();

    // A picture of what the indicator covers, drawn under the dim in place of the live widgets
    // (an opaque indicator); a null pixmap goes back to dimming the live widgets.
    void setBackdrop(const QPixmap &backdrop);
    QPixmap backdrop() const;

    // Each channel moved from "from" towards "to" by t, truncated and kept within 0..255.
    static QColor mixColors(const QColor &from, const QColor &to, double t);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
