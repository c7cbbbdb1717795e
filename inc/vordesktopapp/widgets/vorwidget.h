#pragma once

#include <QColor>
#include <QMargins>
#include <QPalette>
#include <QRect>
#include <QVector>
#include <QWidget>

class QLayout;

// Plain widget that reports its own visibility, enabling and geometry changes as signals, so
// owners and animators can follow it without event filters. Optionally its height follows its
// width. Also hosts the toolkit's static geometry, palette and layout helpers.
class VorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VorWidget(QWidget *parent = nullptr);
    ~VorWidget() override;

    void setHeightForWidthEnabled(bool on);
    bool isHeightForWidthEnabled() const;

    static QRect globalRect(QWidget *widget);
    static void setBackgroundColor(QWidget *widget, const QColor &color);
    static void setBackgroundBrush(QWidget *widget, const QBrush &brush);
    static void setPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color);
    static void setPaletteBrush(QWidget *widget, QPalette::ColorRole role, const QBrush &brush);
    static void clearLayout(QLayout *layout);
    static void invalidateLayout(QLayout *layout);
    static void updateGeometryRecursively(QWidget *widget);
    static void setWidgetsVisible(const QList<QWidget *> &widgets, bool visible);
    static void addLayoutHeight(int &height, QLayout *layout);
    static void addWidgetHeight(int &height, QWidget *widget);
    static void addContentsMargins(QWidget *widget, const QMargins &margins);
    static QSize grownBy(const QSize &size, const QMargins &margins);
    static QRect rectAtEdge(const QRect &anchor, QRect rect, Qt::Edge edge,
                            Qt::AlignmentFlag alignment, const QPoint &offset);
    static QRect keepOnScreen(const QRect &anchor, QRect rect, int step, int border);

signals:
    void showed();
    void hided();
    void visibilityChanged(bool isVisible);
    void enabledChanged(bool isEnabled);
    void moved(const QPoint &pos);
    void resized(const QSize &size);
    void geometryChanged(const QRect &geometry);

protected:
    bool event(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_heightForWidth = false;
};

// The work area of the screen that holds the point (the primary screen's when none does).
QRect availableGeometryAt(const QPoint &pos);

// Colours spread over the hue circle, for telling many series apart.
QVector<QColor> distinctColors(int count);
