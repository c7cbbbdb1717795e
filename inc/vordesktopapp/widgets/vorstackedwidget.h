#pragma once

#include <QStackedWidget>
#include <memory>

// A stacked widget that can collapse to nothing or grow out of nothing with an animation:
// while its size moves, a picture of its content slides with the moving edge and fades.
class VorStackedWidget : public QStackedWidget
{
public:
    explicit VorStackedWidget(QWidget *parent = nullptr);
    ~VorStackedWidget() override;

    // On (the default): the hints of all pages; off: those of the current page only.
    void setSizeHintOfAllPages(bool all);
    bool sizeHintOfAllPages() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Both return when the animation has ended; the edge is a Qt::Edge value. Collapsing
    // hides the widget at the end; expanding shows the page at endSize.
    void collapseAnimated(int edge);
    void expandAnimated(int edge, const QSize &startSize, QWidget *page, const QSize &endSize);

private:
    void prepareAnimationPage(int edge, const QPixmap &pixmap);
    void finishAnimation(QWidget *page);
    void waitForAnimator();

    class Private;
    std::unique_ptr<Private> d;
};
