/*
 * Paints the storyboard canvas that sits behind the clips: time stamps across the top, a ruler
 * with a tick per column, a column grid for the graphic row, and a band for the audio row, each
 * with an optional drop hint. applyStyle reads every size, colour and font from the style, and
 * retranslate reads the hint texts; the constructor calls both, and each one schedules a repaint.
 * The setters store their state and repaint only when a value actually changes. paintEvent splits
 * the region it is asked to paint into these areas, paints each one the region touches, and fills
 * whatever is left with the background.
 */
#include "ui/simpletimeline/simpletimelinecontentcontainer.h"

#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kCanvasSpacingMetric = 1044;
constexpr int kCanvasGraphicTileSize = 1008;
constexpr int kCanvasAudioTileSize = 1007;
constexpr int kCanvasGraphicMargins = 1024;
constexpr int kCanvasAudioMargins = 1022;
constexpr int kCanvasBackgroundColor = 1020;
constexpr int kCanvasStampsHeightMetric = 1052;
constexpr int kCanvasRulerTicksMetric = 1053;
constexpr int kCanvasRulerColor = 1025;
constexpr int kCanvasRulerWidthMetric = 1051;
constexpr int kCanvasTextColor = 1026;
constexpr int kCanvasStampsFontSize = 1015;
constexpr int kCanvasGridColor = 1023;
constexpr int kCanvasRowGapMetric = 34;
constexpr int kCanvasAudioBandColor = 1022;
constexpr int kCanvasAudioHintFontSize = 1016;
constexpr int kCanvasGraphicHintFontSize = 1017;
constexpr int kCanvasPillMargins = 1023;
constexpr double kCanvasHintOpacity = 0.5;

const char kCanvasContext[] = "MainWindow_SimpleTimeline";

} // namespace

SimpleTimelineContentContainer::SimpleTimelineContentContainer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContentContainer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    applyStyle();
    retranslate();
}

SimpleTimelineContentContainer::~SimpleTimelineContentContainer() = default;

void SimpleTimelineContentContainer::applyStyle()
{
    const VorStyle *style = VorStyle::instance();
    m_spacing = style->metric(kCanvasSpacingMetric);
    m_tileWidth = style->size(kCanvasGraphicTileSize).width();
    m_graphicMargins = style->margins(kCanvasGraphicMargins);
    m_audioMargins = style->margins(kCanvasAudioMargins);
    m_background = style->color(kCanvasBackgroundColor);
    m_stampsHeight = style->metric(kCanvasStampsHeightMetric);
    // Ticks hang from the bottom edge of the stamps row down to this line, so their length is the
    // ticks metric.
    m_rulerBottom = m_stampsHeight + style->metric(kCanvasRulerTicksMetric);
    m_rulerPen = QPen(style->color(kCanvasRulerColor), style->metric(kCanvasRulerWidthMetric), Qt::SolidLine,
                      Qt::FlatCap, Qt::BevelJoin);
    m_textPen = QPen(style->color(kCanvasTextColor));
    m_stampsFont = style->font(0, kCanvasStampsFontSize);
    m_gridColor = style->color(kCanvasGridColor);
    m_audioGap = style->metric(kCanvasRowGapMetric);
    // The audio band is the audio tile height plus its top and bottom margins; paintEvent places
    // the band flush with the widget's bottom edge.
    m_audioBandHeight =
        m_audioMargins.top() + style->size(kCanvasAudioTileSize).height() + m_audioMargins.bottom();
    m_audioBandColor = style->color(kCanvasAudioBandColor);
    m_audioHintFont = style->font(0, kCanvasAudioHintFontSize);
    m_pillColor = style->color(kCanvasBackgroundColor);
    m_graphicHintFont = style->font(0, kCanvasGraphicHintFontSize);
    m_pillMargins = style->margins(kCanvasPillMargins);
    update();
}

void SimpleTimelineContentContainer::retranslate()
{
    m_graphicHint = QCoreApplication::translate(kCanvasContext, "Drag & drop graphic files here");
    m_audioHint = QCoreApplication::translate(kCanvasContext, "Drag & drop audio here");
    update();
}

void SimpleTimelineContentContainer::setTimeStamps(const QVector<Time> &times)
{
    // A leading zero time is dropped so that stamp i labels the end of column i. For example,
    // times {0, 5, 10} are stored as {5, 10}.
    QVector<Time> stored = times;
    if (!stored.isEmpty() && stored.first().isZero())
        stored.removeFirst();
    // Identical stamps skip the repaint.
    if (stored == m_times)
        return;
    m_times = stored;
    update();
}

void SimpleTimelineContentContainer::setTimeStampsFade(double progress)
{
    const double opacity = 1.0 - progress;
    // Adding 1.0 to both sides lets qFuzzyCompare work when opacity reaches 0, where a plain
    // comparison against zero would never match. Progress 0 gives full opacity and progress 1
    // hides the stamps.
    if (qFuzzyCompare(opacity + 1.0, m_timeStampsOpacity + 1.0))
        return;
    m_timeStampsOpacity = opacity;
    update();
}

// Shared by the five boolean setters, so a repaint happens only on a real change.
void SimpleTimelineContentContainer::setFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    update();
}

void SimpleTimelineContentContainer::setGraphicHintVisible(bool visible)
{
    setFlag(m_graphicHintWanted, visible);
}

void SimpleTimelineContentContainer::setAudioHintVisible(bool visible)
{
    setFlag(m_audioHintWanted, visible);
}

void SimpleTimelineContentContainer::setGraphicPlacing(bool placing)
{
    setFlag(m_graphicPlacing, placing);
}

void SimpleTimelineContentContainer::setAudioPlacing(bool placing)
{
    setFlag(m_audioPlacing, placing);
}

void SimpleTimelineContentContainer::setLibraryEmpty(bool empty)
{
    setFlag(m_libraryEmpty, empty);
}

bool SimpleTimelineContentContainer::isGraphicHintShown() const
{
    // A hint shows only while the library has items, the hint is wanted, and no clip of that row
    // is being placed.
    return !m_libraryEmpty && m_graphicHintWanted && !m_graphicPlacing;
}

bool SimpleTimelineContentContainer::isAudioHintShown() const
{
    return !m_libraryEmpty && m_audioHintWanted && !m_audioPlacing;
}

void SimpleTimelineContentContainer::paintEvent(QPaintEvent *event)
{
    QRegion region = event->region();
    const QRect visible = visibleRegion().boundingRect();
    // x0 sits one pixel left of the first column and step is the column pitch. Clamping step to at
    // least 1 keeps the divisions below valid when the tile width and spacing are both zero.
    const int x0 = m_graphicMargins.left() - 1;
    const int step = std::max(1, m_tileWidth + m_spacing);
    const int timeCount = m_times.size();
    QPainter painter(this);

    // Each area is painted only where the event asks for it, and only its columns in view.
    auto take = [&](const QRect &area, const QColor &fill) {
        // take paints an area only if the event's region touches it, then removes that area from
        // the region so the final fill covers only what is left.
        if (area.isEmpty() || !region.intersects(area))
            return false;
        painter.fillRect(area, fill);
        region -= area;
        return true;
    };

    // The stamps area spans the visible width, inset 2 pixels from the top and from the stamps
    // height.
    const QRect stamps(QPoint(visible.left(), 2), QPoint(visible.right(), m_stampsHeight - 2));
    if (take(stamps, m_background)) {
        painter.setFont(m_stampsFont);
        painter.setPen(m_textPen);
        painter.setOpacity(m_timeStampsOpacity);
        const QFontMetrics metrics(m_stampsFont);
        // Only stamps whose column is in view are drawn. With x0 = 9, step = 100 and a visible
        // span of 0 to 450, i runs over 0 to 3, clamped by the number of stamps. Each stamp is
        // centred at x0 + (i + 1) * step, the boundary after its column.
        const int last = std::min(timeCount, (stamps.right() - x0) / step);
        for (int i = std::max(0, (stamps.left() - x0) / step); i < last; ++i) {
            const QString text = m_times.at(i).toString();
            const int width = metrics.horizontalAdvance(text);
            const int centre = x0 + (i + 1) * step;
            painter.drawText(QRect(centre - width / 2, 0, width, m_stampsHeight), Qt::AlignCenter,
                             text);
        }
        painter.setOpacity(1.0);
    }

    const int penWidth = m_rulerPen.width();
    // The ruler runs from x0 to width() - x0 and starts one pen width above the stamps line, so
    // the line's stroke falls inside the area that take fills.
    const QRect ruler(QPoint(std::max(x0, visible.left()), m_stampsHeight - penWidth),
                      QPoint(std::min(width() - x0, visible.right()), m_rulerBottom));
    if (take(ruler, m_background)) {
        painter.setPen(m_rulerPen);
        painter.drawLine(ruler.left(), m_stampsHeight, ruler.right(), m_stampsHeight);
        const int last = std::min(timeCount, (ruler.right() - x0) / step);
        // k starts at 0 or above because ruler.left() is never less than x0. Allowing k to equal
        // last draws one more tick than there are stamps, which marks the start of the first
        // column as well.
        for (int k = (ruler.left() - x0) / step; k <= last; ++k) {
            const int x = x0 + 1 + k * step;
            painter.drawLine(x, m_stampsHeight, x, m_rulerBottom);
        }
    }

    const int bandTop = height() - m_audioBandHeight;
    const QRect band(QPoint(visible.left(), bandTop), QPoint(visible.right(), height()));
    if (take(band, m_audioBandColor) && isAudioHintShown()) {
        painter.setFont(m_audioHintFont);
        painter.setPen(m_textPen);
        painter.setOpacity(kCanvasHintOpacity);
        painter.drawText(band.adjusted(0, 0, 0, -m_audioMargins.bottom()), Qt::AlignCenter,
                         m_audioHint);
        painter.setOpacity(1.0);
    }

    // The graphic area lies between its top margin and the row gap above the audio band.
    const QRect graphic(QPoint(visible.left(), m_graphicMargins.top()),
                        QPoint(visible.right(), bandTop - m_audioGap - m_graphicMargins.bottom()));
    if (take(graphic, m_background)) {
        painter.setPen(m_gridColor);
        // Grid lines fall at x0 + k * step, one pixel left of the matching ruler ticks.
        for (int k = (graphic.left() - x0) / step; k <= (graphic.right() - x0) / step; ++k) {
            const int x = x0 + k * step;
            painter.drawLine(x, graphic.top(), x, graphic.bottom());
        }
        if (isGraphicHintShown()) {
            const QFontMetrics metrics(m_graphicHintFont);
            // The pill is sized to the hint text, centred in the graphic area and then grown by
            // its margins. A radius of half its height gives it fully round ends.
            QRect pill(QPoint(), metrics.size(0, m_graphicHint));
            pill.moveCenter(graphic.center());
            pill = pill.marginsAdded(m_pillMargins);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_pillColor);
            VorPainting::drawRoundedInnerRect(&painter, pill, pill.height() / 2.0);
            // Antialiasing is switched off again so the text and the later fills are drawn without
            // it.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setFont(m_graphicHintFont);
            painter.setPen(m_textPen);
            painter.setOpacity(kCanvasHintOpacity);
            painter.drawText(pill, Qt::AlignCenter, m_graphicHint);
            painter.setOpacity(1.0);
        }
    }

    // Parts of the region that lie outside all four areas get the background, so no requested
    // pixel is left unpainted.
    for (const QRect &rest : region)
        painter.fillRect(rest, m_background);
}
