/*
 * Paints the preview widget: a held frozen snapshot, black when there is no document or it has
 * zero graphical duration, or else the media processor's current frame. Each paint first has the
 * processor update its frame, then reports the window's backing-store size, ratio and format so
 * the processor can draw frames ahead for exactly that target; such a frame is copied straight in.
 * A frame not drawn ahead is scaled here and cached by its cache key until the frame or the target
 * changes. An optional yellow overlay shows paint time, cache depth and frame production time.
 */
#include "core/videorender.h"

#include "core/mediaprocessor.h"
#include "document/document.h"

#include <QElapsedTimer>
#include <QPaintEngine>
#include <QPainter>

videorender::videorender(QWidget *parent) : QWidget(parent, Qt::WindowFlags()) {}

videorender::~videorender() = default;

void videorender::setMediaProcessor(mediaprocessor *processor)
{
    m_processor = processor;
}

void videorender::setShowStatistics(bool show)
{
    m_showStatistics = show;
    update();
}

QPaintEngine *videorender::paintEngine() const
{
    return QWidget::paintEngine();
}

void videorender::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    // A held frozen pixmap replaces live painting until unfreezeFrame clears it; drawPixmap scales
    // it into the area over black.
    if (!m_frozen.isNull()) {
        painter.fillRect(area, Qt::black);
        painter.drawPixmap(area, m_frozen);
        return;
    }
    Document *doc = m_processor ? m_processor->document() : nullptr;
    if (!doc || doc->graphicalDuration().isZero()) {
        painter.fillRect(area, Qt::black);
        return;
    }
    m_processor->updateFrame();
    // onWindow is true only when this paint draws on an image device with a whole pixel ratio and
    // no transform; it decides whether drawFrame may keep a scaled copy.
    const bool onWindow = followPaintDevice(painter, area);
    {
        // The block bounds the lifetime of the frame returned by lockCurrentFrame, so it is
        // released before the statistics overlay is drawn.
        const mediaprocessor::CurrentFrame frame = m_processor->lockCurrentFrame();
        QElapsedTimer timer;
        timer.start();
        if (!frame.display().isNull()) {
            // Drawn ahead for exactly this area and device: a copy.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(area.topLeft(), frame.display());
            // Only the draw call is timed, in whole milliseconds, so a fast copy often reads 0.
            m_lastPaintTime = int(timer.elapsed());
        } else if (frame.image() && !frame.image()->isNull()) {
            drawFrame(painter, area, *frame.image(), onWindow);
            m_lastPaintTime = int(timer.elapsed());
        } else {
            // With no frame the area stays black and the paint time becomes -1, which the overlay
            // shows as "-".
            painter.fillRect(area, Qt::black);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            m_lastPaintTime = -1;
        }
    }
    if (!m_showStatistics)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(QFont(QStringLiteral("Arial"), 8));
    painter.setPen(Qt::yellow);
    const QHash<QString, qint64> stats = m_processor->statistics();
    // The overlay appears only when the statistics hold all three of the reader, decoder and
    // processing entries, though the text shows none of their values.
    if (!stats.contains(QStringLiteral("reader")) || !stats.contains(QStringLiteral("decoder")) ||
        !stats.contains(QStringLiteral("processing")))
        return;
    // The two-argument arg fills %1 and %2 at once, leaving the adapter name empty; the next two
    // calls fill %3 and %4 in turn.
    const QString text =
        QStringLiteral(" adapter name: %1\r\n frame paint time: %2\r\n cache dept: %3 %\r\n "
                       "frame production time: %4 ")
            .arg(QString(),
                 m_lastPaintTime < 0 ? QStringLiteral("-") : QString::number(m_lastPaintTime))
            .arg(m_processor->cacheDepth())
            .arg(m_processor->frameProductionTime());
    // The text is placed in the whole widget rect, not the contents area.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, text);
}

// The frames are drawn ahead for what this paint draws on when that is the window's backing
// store (an image); other devices (a grab) leave the target alone and get the frame scaled here.
// True when the paint draws on such an image.
bool videorender::followPaintDevice(QPainter &painter, const QRect &area)
{
    // A pixmap device, as in the render() call of freezeFrame, is not an image, so that paint
    // scales the frame directly and leaves the display target unchanged.
    QPaintDevice *device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return false;
    const qreal ratio = devicePixelRatioF();
    // Only a whole ratio maps the area onto whole device pixels.
    if (ratio != qRound(ratio) || painter.worldTransform().type() != QTransform::TxNone)
        return false;
    // The target is the area in device pixels: a 400x300 area at ratio 2 gives 800x600.
    m_deviceSize = area.size() * qRound(ratio);
    m_deviceRatio = ratio;
    // The cast holds because the device type was checked to be an image above.
    m_deviceFormat = static_cast<QImage *>(device)->format();
    m_processor->setDisplayTarget(m_deviceSize, m_deviceRatio, m_deviceFormat);
    return true;
}

// A frame not drawn ahead (paused, or waiting for the clock to start) is scaled once and copied
// by the repaints that show it again.
void videorender::drawFrame(QPainter &painter, const QRect &area, const QImage &frame,
                            bool onWindow)
{
    // Off the window the frame is scaled straight into the painter and nothing is cached.
    if (!onWindow) {
        mediaprocessor::drawScaledFrame(&painter, area, frame);
        return;
    }
    // The cached copy is reused only when it came from this same frame and matches the size,
    // format and ratio that the last window paint recorded.
    const bool scaled = m_scaledKey == frame.cacheKey() && m_scaled.size() == m_deviceSize &&
                        m_scaled.format() == m_deviceFormat &&
                        m_scaled.devicePixelRatio() == m_deviceRatio;
    if (!scaled) {
        // The buffer is reallocated only on a size or format change; a new frame for the same
        // target reuses it.
        if (m_scaled.size() != m_deviceSize || m_scaled.format() != m_deviceFormat)
            m_scaled = QImage(m_deviceSize, m_deviceFormat);
        // The ratio is set to 1 so the scaler fills the whole buffer in device pixels; it is
        // restored after scaling so drawImage places the copy at its logical size.
        m_scaled.setDevicePixelRatio(1);
        QPainter scaler;
        // A null buffer (an empty area gives one) or a painter that cannot start drops the cache,
        // and the frame is scaled straight into the widget.
        if (m_scaled.isNull() || !scaler.begin(&m_scaled)) {
            m_scaled = QImage();
            mediaprocessor::drawScaledFrame(&painter, area, frame);
            return;
        }
        mediaprocessor::drawScaledFrame(&scaler, m_scaled.rect(), frame);
        scaler.end();
        m_scaled.setDevicePixelRatio(m_deviceRatio);
        // The key is recorded only after a completed scale, so a failed attempt never matches
        // later.
        m_scaledKey = frame.cacheKey();
    }
    // Source mode copies the pixels, alpha included, instead of blending them over what is
    // underneath.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), m_scaled);
}

void videorender::freezeFrame()
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap has device-pixel size and the matching ratio so that render() captures at full
    // resolution.
    QPixmap pixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    render(&pixmap);
    m_frozen = pixmap;
}

void videorender::unfreezeFrame()
{
    // Clearing the pixmap and scheduling a repaint brings back live frames.
    m_frozen = QPixmap();
    update();
}
