#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its widgets left to right and starts a new row when the next one would cross the right
// edge, like words in a paragraph; its height depends on its width.
class FlowLayout : public QLayout
{
    Q_OBJECT

public:
    // A negative spacing takes the default: the parent's style metric, else the item widget's
    // push-button layout spacing.
    FlowLayout(int margin, int hSpacing, int vSpacing);
    FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

    // Indexes outside the list are brought to its nearest end (a warning says so).
    void insertWidget(int index, QWidget *widget);
    void insertItem(int index, QLayoutItem *item);
    // Nothing happens when either index lies outside the list.
    void moveItem(int from, int to);
    QWidget *widgetAt(int index) const;

    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);
    int horizontalSpacing() const;
    int verticalSpacing() const;

private:
    int defaultSpacing(QStyle::PixelMetric pm) const;
    int itemSpacing(QLayoutItem *item, int spacing, Qt::Orientation orientation) const;
    int arrangeItems(const QRect &rect, bool measureOnly) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
};
