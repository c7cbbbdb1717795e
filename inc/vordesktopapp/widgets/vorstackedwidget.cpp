/*
 * Animates the stack between two sizes while a snapshot of its content stands in for the real
 * pages. collapseAnimated and expandAnimated record the sizes at progress 0 and 1, grab a picture,
 * and call prepareAnimationPage, which puts that picture on an AnimationPage as the current page
 * and creates the shared animator on first use. The animator's progress sets both the page's
 * opacity and the widget's fixed size. waitForAnimator runs the event loop until the animator
 * stops, and finishAnimation then restores the real page, the size limits and the size policy, and
 * deletes the snapshot.
 */
#include "vordesktopapp/widgets/vorstackedwidget.h"

#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorprogressanimator.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {

// The picture of the content shown while the size animates, anchored to the far edge.
class AnimationPage : public QWidget
{
public:
    // Takes no focus and lets mouse events through, so clicks during an animation reach the
    // widgets below.
    AnimationPage(int edge, const QPixmap &pixmap) : m_edge(edge), m_pixmap(pixmap)
    {
        setObjectName(QStringLiteral("VorAnimationPage"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setOpacity(double opacity)
    {
        if (qFuzzyCompare(opacity, m_opacity))
            return;
        m_opacity = opacity;
        update();
    }
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        // The grab is in device pixels, so dividing by the ratio gives logical size: 400x300 at
        // ratio 2 draws as 200x150.
        const QSize logical = m_pixmap.size() / m_pixmap.devicePixelRatio();
        QPoint at(0, 0);
        // For a left or top edge the picture is aligned to the far side, so its leading part is
        // cut off as the widget shrinks: a 200 wide picture in a 120 wide page is drawn at x =
        // -80.
        if (m_edge == Qt::LeftEdge)
            at.setX(width() - logical.width());
        else if (m_edge == Qt::TopEdge)
            at.setY(height() - logical.height());
        painter.drawPixmap(QRect(at, logical), m_pixmap);
    }
    void resizeEvent(QResizeEvent *) override { update(); }

private:
    double m_opacity = 1.0;
    int m_edge = Qt::LeftEdge;
    QPixmap m_pixmap;
};

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
int rounded(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

class VorStackedWidget::Private
{
public:
    bool sizeHintOfAllPages = true;
    // An AnimationPage (kept as a plain widget: the class is file-local).
    QPointer<QWidget> animationPage;
    // The cast holds because prepareAnimationPage only ever stores an AnimationPage; the QPointer
    // becomes null once that page is deleted.
    AnimationPage *page() const { return static_cast<AnimationPage *>(animationPage.data()); }
    VorProgressAnimator *animator = nullptr;
    // Sizes at progress 0 and 1; the progress handler interpolates between them.
    QSize sizeAtZero;
    QSize sizeAtOne;
    // Saved before each animation and put back in finishAnimation.
    QSizePolicy savedSizePolicy;
};

VorStackedWidget::VorStackedWidget(QWidget *parent) : QStackedWidget(parent), d(new Private) {}

VorStackedWidget::~VorStackedWidget() = default;

void VorStackedWidget::setSizeHintOfAllPages(bool all)
{
    if (all == d->sizeHintOfAllPages)
        return;
    d->sizeHintOfAllPages = all;
    updateGeometry();
}

bool VorStackedWidget::sizeHintOfAllPages() const
{
    return d->sizeHintOfAllPages;
}

QSize VorStackedWidget::sizeHint() const
{
    // With the flag off, an empty stack gives an invalid QSize.
    if (d->sizeHintOfAllPages)
        return QStackedWidget::sizeHint();
    QWidget *page = currentWidget();
    return page ? page->sizeHint() : QSize();
}

QSize VorStackedWidget::minimumSizeHint() const
{
    if (d->sizeHintOfAllPages)
        return QWidget::minimumSizeHint();
    QWidget *page = currentWidget();
    return page ? page->minimumSizeHint() : QSize();
}

void VorStackedWidget::collapseAnimated(int edge)
{
    const bool sideways = edge == Qt::LeftEdge || edge == Qt::RightEdge;
    // Only the moving dimension goes to zero: 300x200 collapsing to the left edge ends at 0x200.
    d->sizeAtZero = sideways ? QSize(0, height()) : QSize(width(), 0);
    d->sizeAtOne = size();
    d->savedSizePolicy = sizePolicy();
    // Pins the size, so from here on only the progress handler changes it.
    setFixedSize(size());
    QWidget *page = currentWidget();
    // The grab covers the whole stack with its background before the snapshot replaces the current
    // page, which is remembered so it can be restored.
    const QPixmap pixmap =
        VorPainting::grabWidget(this, 0, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    prepareAnimationPage(edge, pixmap);
    d->page()->setOpacity(1.0);
    // Always the full way, whatever an earlier run left.
    d->animator->jumpForward();
    // Runs progress from 1 down to 0 with the backward easing, so opacity and size shrink
    // together.
    d->animator->backward();
    waitForAnimator();
    // Hidden before finishAnimation, so putting the real page back does not show it.
    hide();
    finishAnimation(page);
}

void VorStackedWidget::expandAnimated(int edge, const QSize &startSize, QWidget *page,
                                      const QSize &endSize)
{
    d->sizeAtZero = startSize;
    d->sizeAtOne = endSize;
    QPixmap pixmap;
    if (page) {
        // Resized first, so the picture matches what the page will look like at its final size.
        page->resize(endSize);
        pixmap =
            VorPainting::grabWidget(page, 0, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    d->savedSizePolicy = sizePolicy();
    setFixedSize(startSize);
    prepareAnimationPage(edge, pixmap);
    d->page()->setOpacity(0.0);
    show();
    // Runs progress from 0 up to 1, fading the snapshot in while the size grows.
    d->animator->jumpBackward();
    d->animator->forward();
    waitForAnimator();
    finishAnimation(page);
}

void VorStackedWidget::waitForAnimator()
{
    // WaitForMoreEvents sleeps until an event arrives; user input is held back, but timers and
    // queued signals still run, so their handlers run before this returns.
    while (d->animator->isRunning())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
}

void VorStackedWidget::prepareAnimationPage(int edge, const QPixmap &pixmap)
{
    // Created once and reused by every later animation; both directions take 250 ms.
    if (!d->animator) {
        VorAnimationParams params;
        params.forwardEasing = QEasingCurve::OutCubic;
        params.forwardDuration = 250;
        params.backwardEasing = QEasingCurve::InCubic;
        params.backwardDuration = 250;
        params.startValue = 0.0;
        params.endValue = 1.0;
        d->animator = new VorProgressAnimator(this, params);
        d->animator->jumpForward();
        // Example: from 0x200 to 300x200 at p = 0.5, the delta is 300x0 and the size becomes
        // 150x200.
        connect(d->animator, &VorProgressAnimator::progressChanged, this, [this](double p) {
            if (d->animationPage)
                d->page()->setOpacity(p);
            const QSize delta = d->sizeAtOne - d->sizeAtZero;
            setFixedSize(d->sizeAtZero.width() + rounded(delta.width() * p),
                         d->sizeAtZero.height() + rounded(delta.height() * p));
        });
    }
    // A page left from an earlier animation that did not finish goes first.
    delete d->animationPage.data();
    auto *page = new AnimationPage(edge, pixmap);
    d->animationPage = page;
    addWidget(page);
    setCurrentWidget(page);
    page->update();
    // Every other page is hidden, so only the snapshot paints while the size moves.
    for (int i = 0; i < count(); ++i) {
        if (widget(i) != page)
            widget(i)->hide();
    }
}

void VorStackedWidget::finishAnimation(QWidget *page)
{
    for (int i = 0; i < count(); ++i) {
        QWidget *w = widget(i);
        // Only the target page and the snapshot are left out; every other page is hidden.
        if (w != page && w != d->animationPage)
            w->hide();
    }
    if (page) {
        page->show();
        setCurrentWidget(page);
    }
    // Lifts the limits that setFixedSize set during the animation.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizePolicy(d->savedSizePolicy);
    // After the delete the QPointer is null, so a late progress signal only resizes.
    if (d->animationPage) {
        removeWidget(d->animationPage);
        delete d->animationPage.data();
    }
}
