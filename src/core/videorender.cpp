#include "core/videorender.h"

#include "core/mediaprocessor.h"
#include "document/document.h"

#include <QElapsedTimer>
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
    painter.fillRect(area, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        const mediaprocessor::CurrentFrame frame = m_processor->lockCurrentFrame();
        if (frame.image() && !frame.image()->isNull()) {
            QElapsedTimer timer;
            timer.start();
            painter.drawImage(area, *frame.image());
            m_lastPaintTime = int(timer.elapsed());
        } else {
            m_lastPaintTime = -1;
        }
    }
    if (!m_showStatistics)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(QFont(QStringLiteral("Arial"), 8));
    painter.setPen(Qt::yellow);
    const QHash<QString, qint64> stats = m_processor->statistics();
    if (!stats.contains(QStringLiteral("reader")) || !stats.contains(QStringLiteral("decoder")) ||
        !stats.contains(QStringLiteral("processing")))
        return;
    const QString text =
        QStringLiteral(" adapter name: %1\r\n frame paint time: %2\r\n cache dept: %3 %\r\n "
                       "frame production time: %4 ")
            .arg(QString(),
                 m_lastPaintTime < 0 ? QStringLiteral("-") : QString::number(m_lastPaintTime))
            .arg(m_processor->cacheDepth())
            .arg(m_processor->frameProductionTime());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, text);
}

void videorender::freezeFrame()
{
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    render(&pixmap);
    m_frozen = pixmap;
}

void videorender::unfreezeFrame()
{
    m_frozen = QPixmap();
    update();
}
