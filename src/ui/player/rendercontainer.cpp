/*
 * Letterboxes the preview. A stacked widget holds the video render page and an audio cover page.
 * On each resize or aspect change, it is placed at the largest centred rect of the set aspect
 * ratio whose sides are even, and the new rect is announced through renderGeometryChanged. Left
 * clicks inside that rect emit playerClicked.
 */
#include "ui/player/rendercontainer.h"

#include "core/videorender.h"
#include "ui/player/audiocoverwidget.h"
#include "vordesktopapp/painting/vorpainting.h"

#include <QMouseEvent>
#include <QStackedWidget>

RenderContainer::RenderContainer(QWidget *parent, double aspectRatio)
    : VorWidget(parent),
      m_aspectRatio(aspectRatio),
      m_stack(new QStackedWidget(this)),
      m_videoWidget(new videorender(m_stack)),
      m_audioCover(new AudioCoverWidget(m_stack))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (QWidget *page : {static_cast<QWidget *>(m_videoWidget),
                          static_cast<QWidget *>(m_audioCover)}) {
        page->setFocusPolicy(Qt::NoFocus);
        // Ignored size policies let the stack's geometry alone decide the pages' size.
        page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        m_stack->addWidget(page);
    }
    connect(this, &VorWidget::resized, this, &RenderContainer::layoutStack);
}

RenderContainer::~RenderContainer() = default;

void RenderContainer::setAspectRatio(double aspectRatio)
{
    // Near-equal ratios skip a relayout.
    if (qFuzzyCompare(aspectRatio, m_aspectRatio))
        return;
    m_aspectRatio = aspectRatio;
    layoutStack();
}

double RenderContainer::aspectRatio() const
{
    return m_aspectRatio;
}

videorender *RenderContainer::videoRender() const
{
    return m_videoWidget;
}

AudioCoverWidget *RenderContainer::audioCover() const
{
    return m_audioCover;
}

QWidget *RenderContainer::stack() const
{
    return m_stack;
}

void RenderContainer::showAudioCover(const QString &filePath)
{
    m_audioCover->setText(filePath);
    m_stack->setCurrentWidget(m_audioCover);
}

void RenderContainer::showVideo()
{
    m_stack->setCurrentWidget(m_videoWidget);
    // Clears the cover text when returning to video.
    m_audioCover->setText(QString());
}

bool RenderContainer::isAudioCoverShown() const
{
    return m_stack->currentWidget() == m_audioCover;
}

QRect RenderContainer::pictureRect(const QRect &contents, double aspectRatio)
{
    QSize size(int(contents.height() * aspectRatio), contents.height());
    // Example: 1000x700 contents at 16:9 fit to about 1000x562, centred, and both sides are
    // already even.
    size.scale(contents.size(), Qt::KeepAspectRatio);
    QRect rect = VorPainting::alignedRect(Qt::AlignCenter, contents, size);
    // An empty rect is returned as is, before the ratio would divide by zero.
    if (rect.height() <= 0)
        return rect;
    const double ratio = double(rect.width()) / double(rect.height());
    // Odd sizes make the scaler blur the picture by half a pixel: keep both sides even.
    if (rect.height() % 2)
        rect.setHeight(rect.height() - 1);
    // Width is recomputed from the even height to keep the ratio, then made even too.
    int width = int(ratio * rect.height());
    if (width % 2)
        --width;
    rect.setWidth(width);
    return rect;
}

void RenderContainer::layoutStack()
{
    const QRect rect = pictureRect(contentsRect(), m_aspectRatio);
    m_stack->setGeometry(rect);
    emit renderGeometryChanged(rect);
}

void RenderContainer::mousePressEvent(QMouseEvent *event)
{
    // Only a lone left button pressed inside the picture counts; anything else is ignored and
    // passes to the parent.
    if (isEnabled() && event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton &&
        m_stack->geometry().contains(event->pos())) {
        emit playerClicked();
        return;
    }
    event->ignore();
}
