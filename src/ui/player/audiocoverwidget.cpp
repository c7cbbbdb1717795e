/*
 * Paints the thumbnail of the audio file set by setText, scaled to fit and centered in the
 * contents over the style's background color; an empty path paints nothing.
 */
#include "ui/player/audiocoverwidget.h"

#include "document/types.h"
#include "vordesktopapp/vorstyle.h"
#include "ui/thumbs/thumbcache.h"
#include "vordesktopapp/painting/vorpainting.h"

#include <QPainter>

AudioCoverWidget::AudioCoverWidget(QWidget *parent) : QWidget(parent)
{
    applyStyle();
}

AudioCoverWidget::~AudioCoverWidget() = default;

void AudioCoverWidget::setText(const QString &filePath)
{
    m_filePath = filePath;
    update();
}

QString AudioCoverWidget::text() const
{
    return m_filePath;
}

void AudioCoverWidget::applyStyle()
{
    m_background = VorStyle::instance()->color(1004);
    update();
}

void AudioCoverWidget::paintEvent(QPaintEvent *)
{
    if (m_filePath.isEmpty())
        return;
    const QRect contents = contentsRect();
    const QSize target = contents.size();
    const double ratio = devicePixelRatioF();
    ThumbCache *cache = ThumbCache::instance();
    ThumbCache::ResultCode result = ThumbCache::Ok;
    // The cache reports through result whether the thumbnail is still being generated or missing,
    // and in those cases a placeholder picture takes its place.
    QPixmap pixmap = cache->mediaThumbForClipWidget(QString(), m_filePath, Enums::AudioClip,
                                                    target, ratio, 0, false, false, 0, this,
                                                    &result);
    if (result == ThumbCache::Generating)
        pixmap = cache->generatingThumb(Enums::AudioClip, target, ratio);
    else if (result == ThumbCache::NoThumb)
        pixmap = cache->noMediaThumb(Enums::AudioClip, target, ratio);
    if (pixmap.isNull())
        return;
    // Size in device-independent pixels, then fitted to the target keeping aspect: a 200×100
    // pixmap at ratio 2 counts as 100×50 and in a 300×300 target becomes 300×150.
    const double pixmapRatio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
    QSize size(qRound(pixmap.width() / pixmapRatio), qRound(pixmap.height() / pixmapRatio));
    size.scale(target, Qt::KeepAspectRatio);
    const QRect rect = VorPainting::alignedRect(Qt::AlignCenter, contents, size);
    QPainter painter(this);
    // Only the picture's rectangle gets the background, not the whole widget.
    painter.fillRect(rect, m_background);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect, pixmap);
}
