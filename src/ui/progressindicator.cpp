/*
 * Draws a ring whose filled arc follows the share of ticks done, with a percentage, a caption and
 * a remaining-time estimate stacked inside. While cancelling or paused, a single fitted line
 * replaces them. Setters store state, skip unchanged values and call update; paintEvent draws from
 * that state through shownLines. Progress changes, pause changes and the widget's visibility are
 * also passed to the taskbar through the Ui, when the UI instance is a Ui.
 */
#include "ui/progressindicator.h"

#include "core/time.h"
#include "ui.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

Ui *indicatorUi()
{
    return qobject_cast<Ui *>(VorUi::instance());
}

// Rounds half up: 0.125 gives 13 and 0.994 gives 99, so 100% appears only from 0.995.
int ringPercent(double progress)
{
    return int(std::floor(progress * 100.0 + 0.5));
}

} // namespace

ProgressIndicator::ProgressIndicator(QWidget *parent) : VorWidget(parent)
{
    const VorStyle *style = VorStyle::instance();
    m_ringWidth = style->metric(1012);
    setFixedSize(style->size(1002));
    m_ringColor = style->color(0);
    m_restColor = m_ringColor.darker(175);
    m_textColor = style->textColor();
    m_percentFont = style->font(1, 1008);
    m_captionFont = style->font(1, 1009);
    m_estimateFont = style->font(2, 1009);
    // A font's file is read when its first text is measured. The page shows at the press of
    // Export, when the disk may be busy; the dialog that holds it is built before that.
    for (const QFont &font : {m_captionFont, m_estimateFont})
        QFontMetrics(font).height();
    // fitted works from rect(), so setFixedSize must come first. The texts are still empty here;
    // setTexts refits whenever a text changes.
    m_cancellingFont = fitted(m_cancellingText);
    m_pausedFont = fitted(m_pausedText);
    connect(this, &VorWidget::visibilityChanged, this, [](bool visible) {
        if (Ui *ui = indicatorUi())
            ui->setTaskbarProgressVisible(visible);
    });
}

ProgressIndicator::~ProgressIndicator() = default;

QFont ProgressIndicator::fitted(const QString &text) const
{
    // The text stays three ring widths inside the edge. A 100×100 widget with a 6-pixel ring
    // leaves a 64×64 area.
    const int inset = 3 * m_ringWidth;
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    return VorPainting::fittedFont(m_percentFont, area, text, false, 0.5);
}

void ProgressIndicator::setTotal(quint64 ticks)
{
    m_total = ticks;
}

void ProgressIndicator::setCurrentTime(qint64 ticks)
{
    // A total of 0 leaves progress at 0, negative ticks count as 0, and overshoot is capped at 1.
    // With a total of 1000, 250 ticks give 0.25 and 1500 give 1.0.
    double progress = 0.0;
    if (m_total > 0)
        progress = std::min(1.0, double(quint64(std::max<qint64>(0, ticks))) / double(m_total));
    // An unchanged value skips both the repaint and the taskbar update.
    if (progress == m_progress)
        return;
    if (Ui *ui = indicatorUi())
        ui->setTaskbarProgress(ringPercent(progress));
    m_progress = progress;
    update();
}

void ProgressIndicator::setEstimate(qint64 remainingMs)
{
    QTime estimate;
    // Anything negative, or 86,400,000 ms and above, leaves the QTime null, which shownLines shows
    // as the calculating text.
    if (remainingMs >= 0 && remainingMs < 24LL * 3600 * 1000)
        estimate = QTime::fromMSecsSinceStartOfDay(int(remainingMs));
    if (estimate == m_estimate)
        return;
    m_estimate = estimate;
    update();
}

void ProgressIndicator::setCancelling(bool cancelling)
{
    if (cancelling == m_cancelling)
        return;
    m_cancelling = cancelling;
    update();
}

void ProgressIndicator::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (Ui *ui = indicatorUi())
        ui->setTaskbarProgressPaused(paused);
    update();
}

void ProgressIndicator::setTexts(const QString &caption, const QString &calculating,
                                 const QString &paused, const QString &cancelling)
{
    m_caption = caption;
    m_calculating = calculating;
    // Refits only on a real change, because fitting measures the font against the text.
    if (paused != m_pausedText) {
        m_pausedText = paused;
        m_pausedFont = fitted(paused);
    }
    if (cancelling != m_cancellingText) {
        m_cancellingText = cancelling;
        m_cancellingFont = fitted(cancelling);
    }
    update();
}

QStringList ProgressIndicator::shownLines() const
{
    // Cancelling takes precedence over paused; both give one line, which paintEvent uses to pick
    // the single-line layout.
    if (m_cancelling)
        return {m_cancellingText};
    if (m_paused)
        return {m_pausedText};
    const QString estimate = m_estimate.isNull()
                                 ? m_calculating
                                 : Time::fromMsec(m_estimate.msecsSinceStartOfDay()).toString();
    return {QStringLiteral("%1%").arg(ringPercent(m_progress)), m_caption, estimate};
}

void ProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the pen width, since the stroke is centred on the path, so the ring stays
    // inside the widget.
    const QRectF ring(m_ringWidth / 2, m_ringWidth / 2, width() - m_ringWidth,
                      height() - m_ringWidth);
    const QPointF top(ring.center().x(), ring.top());
    const QPen donePen(m_ringColor, m_ringWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    const QPen restPen(m_restColor, m_ringWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);

    QPainterPath done(top);
    // 90° is 12 o'clock and a negative sweep runs clockwise, so 0.25 fills to 3 o'clock. The rest
    // arc sweeps the other 270° the opposite way from the same top point, and the two arcs meet.
    done.arcTo(ring, 90, -m_progress * 360);
    painter.strokePath(done, donePen);
    QPainterPath rest(top);
    rest.arcTo(ring, 90, 360 - m_progress * 360);
    painter.strokePath(rest, restPen);

    painter.setPen(m_textColor);
    const QStringList lines = shownLines();
    if (lines.size() == 1) {
        const QFont &font = m_cancelling ? m_cancellingFont : m_pausedFont;
        painter.setFont(font);
        painter.drawText(rect().adjusted(0, 0, 0, -font.pixelSize() / 5), Qt::AlignCenter,
                         lines.first());
        return;
    }
    const QFont fonts[3] = {m_percentFont, m_captionFont, m_estimateFont};
    QSize boxes[3];
    int totalHeight = 0;
    for (int i = 0; i < 3; ++i) {
        boxes[i] = QFontMetrics(fonts[i]).size(0, lines.at(i));
        totalHeight += boxes[i].height();
    }
    // The three lines form one block centred vertically. Heights 40, 16 and 16 in a 150-pixel
    // widget start the block at y = 39.
    int y = (height() - totalHeight) / 2;
    for (int i = 0; i < 3; ++i) {
        // Each line is centred horizontally on the ring's centre.
        const QRectF box(ring.center().x() - boxes[i].width() / 2.0, y, boxes[i].width(),
                         boxes[i].height());
        painter.setFont(fonts[i]);
        painter.drawText(box, Qt::AlignCenter, lines.at(i));
        y += boxes[i].height();
    }
}
