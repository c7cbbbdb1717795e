/*
 * Measures, lays out and paints a button's content inside the frame of VorFramePainter: an icon, a
 * primary text, a secondary text and an arrow box. Setters that change the geometry go through
 * relayout, which announces a new size hint and a new layout. Colour and opacity setters only
 * announce a new appearance, and text and font setters also drop the cached text metrics.
 * updateTextMetrics refills that cache lazily from the const size hints, and ensureGeometryIsValid
 * turns it into the rectangles that drawContent paints from.
 */
#include "vordesktopapp/painting/vorbuttonpainter.h"

#include "vordesktopapp/painting/voriconsprovider.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

VorButtonPainter::VorButtonPainter(QWidget *owner) : VorFramePainter(owner) {}

VorButtonPainter::~VorButtonPainter() = default;

void VorButtonPainter::relayout()
{
    notifySizeHintChanged();
    notifyLayoutChanged();
}

void VorButtonPainter::textChanged(const QString &) {}

void VorButtonPainter::secondaryTextChanged(const QString &) {}

void VorButtonPainter::setText(const QString &text)
{
    // With a separator set, this compares the whole new text against the primary part alone.
    if (text == m_text)
        return;
    if (m_separator.isNull()) {
        m_text = text;
    } else {
        // Split at the first separator: with '|' set, "Save|Ctrl+S" gives "Save" and "Ctrl+S", and
        // a text without the separator clears the secondary text.
        const int at = text.indexOf(m_separator);
        if (at < 0) {
            m_text = text;
            m_secondaryText.clear();
        } else {
            m_text = text.left(at);
            m_secondaryText = text.mid(at + 1);
        }
    }
    invalidateMetrics();
    relayout();
    // The hook runs last, after the metrics are dropped and relayout is announced, and receives
    // the primary part only.
    textChanged(m_text);
}

void VorButtonPainter::setSecondaryText(const QString &text)
{
    if (text == m_secondaryText)
        return;
    m_secondaryText = text;
    invalidateMetrics();
    relayout();
    secondaryTextChanged(text);
}

void VorButtonPainter::setTextSeparator(QChar separator)
{
    if (separator == m_separator)
        return;
    m_separator = separator;
    // Re-splits the current text under the new separator; m_text is emptied first so the equality
    // check in setText cannot return early.
    if (!separator.isNull() && m_text.contains(separator)) {
        const QString text = m_text;
        m_text.clear();
        setText(text);
    }
    relayout();
}

void VorButtonPainter::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    invalidateMetrics();
    relayout();
}

void VorButtonPainter::setSecondaryFont(const QFont &font)
{
    if (font == m_secondaryFont)
        return;
    m_secondaryFont = font;
    invalidateMetrics();
    relayout();
}

void VorButtonPainter::setIcon(const VorIcon &icon)
{
    // No equality check here: setting an icon always relays out.
    m_icon = icon;
    relayout();
}

void VorButtonPainter::setIcon(const QString &name)
{
    // An empty name clears the icon instead of asking the provider.
    setIcon(name.isEmpty() ? VorIcon() : VorIconsProvider::instance()->icon(name));
}

void VorButtonPainter::setIcon(const char *name)
{
    // A null pointer counts as an empty name.
    setIcon(name ? QString::fromUtf8(name) : QString());
}

void VorButtonPainter::setIconPosition(int edge)
{
    if (edge == m_iconPosition)
        return;
    m_iconPosition = edge;
    relayout();
}

void VorButtonPainter::setIconSize(const QSize &size)
{
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    relayout();
}

void VorButtonPainter::setAlignment(int alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    relayout();
}

void VorButtonPainter::setSecondaryTextPosition(int position)
{
    if (position == m_secondaryPosition)
        return;
    m_secondaryPosition = position;
    relayout();
}

void VorButtonPainter::setSecondaryTextSpacing(int spacing)
{
    if (spacing == m_secondarySpacing)
        return;
    m_secondarySpacing = spacing;
    relayout();
}

void VorButtonPainter::setSpacing(int spacing)
{
    setSpacing(spacing, spacing);
}

void VorButtonPainter::setSpacing(int horizontal, int vertical)
{
    if (horizontal == m_hSpacing && vertical == m_vSpacing)
        return;
    m_hSpacing = horizontal;
    m_vSpacing = vertical;
    relayout();
}

void VorButtonPainter::setArrow(const VorArrowParams &arrow)
{
    if (m_arrow.sameGeometry(arrow))
        return;
    m_arrow = arrow;
    relayout();
}

void VorButtonPainter::setTextColor(const VorStateColors &colors)
{
    if (colors == m_textColor)
        return;
    m_textColor = colors;
    notifyAppearanceChanged();
}

void VorButtonPainter::setArrowColor(const VorStateColors &colors)
{
    if (colors == m_arrowColor)
        return;
    m_arrowColor = colors;
    notifyAppearanceChanged();
}

void VorButtonPainter::setSecondaryTextOpacity(double opacity)
{
    // Compared fuzzily, so a value that differs only by rounding notifies nothing.
    if (VorPainting::fuzzyEqual(opacity, m_secondaryOpacity))
        return;
    m_secondaryOpacity = opacity;
    notifyAppearanceChanged();
}

void VorButtonPainter::setIconColorized(bool colorized)
{
    if (colorized == m_iconColorized)
        return;
    m_iconColorized = colorized;
    notifySizeHintChanged();
    notifyAppearanceChanged();
}

void VorButtonPainter::updateTextMetrics() const
{
    if (m_metricsValid)
        return;
    m_metricsValid = true;
    // -1 by -1 marks a missing text; such a size is empty, so contentSizeHint counts that text as
    // absent.
    const QSize invalid(-1, -1);
    m_textSize = m_textMinSize = m_secondarySize = m_secondaryMinSize = invalid;
    m_textCapHeight = m_secondaryCapHeight = 0;
    if (m_text.isEmpty() && m_secondaryText.isEmpty())
        return;
    const QFontMetrics fm(m_font);
    if (!m_text.isEmpty()) {
        m_textSize = fm.size(0, m_text);
        // The minimum is the size of an ellipsis alone, the furthest drawContent can elide the
        // text.
        m_textMinSize = fm.size(0, QStringLiteral("..."));
        m_textCapHeight = fm.capHeight();
    }
    if (m_secondaryText.isEmpty())
        return;
    // A secondary font equal to the primary one reuses the metrics already taken.
    if (m_secondaryFont == m_font) {
        m_secondarySize = fm.size(0, m_secondaryText);
        m_secondaryMinSize = m_textMinSize;
        m_secondaryCapHeight = m_textCapHeight;
    } else {
        const QFontMetrics sfm(m_secondaryFont);
        m_secondarySize = sfm.size(0, m_secondaryText);
        m_secondaryMinSize = sfm.size(0, QStringLiteral("..."));
        m_secondaryCapHeight = sfm.capHeight();
    }
}

QSize VorButtonPainter::effectiveIconSize() const
{
    // An invalid m_iconSize, the default, falls back to the icon's own size.
    return m_iconSize.isValid() ? m_iconSize : m_icon.size();
}

QSize VorButtonPainter::sizeHint() const
{
    updateTextMetrics();
    // The natural size uses the full texts; minimumSizeHint passes the ellipsis sizes instead.
    return contentSizeHint(m_textSize, m_secondarySize);
}

QSize VorButtonPainter::minimumSizeHint() const
{
    updateTextMetrics();
    return contentSizeHint(m_textMinSize, m_secondaryMinSize);
}

QSize VorButtonPainter::contentSizeHint(const QSize &t, const QSize &s) const
{
    const bool hasI = hasIcon();
    const bool hasT = !t.isEmpty();
    const bool hasS = !s.isEmpty();
    const QSize box = m_arrow.boxSize();
    const bool hasA = !box.isEmpty();
    const QSize iconSize = effectiveIconSize();
    int w = 0, h = 0;
    // Parts sit side by side when the icon is on the left or right, or the secondary text is
    // beside the primary; otherwise they stack. For example, a 16x16 icon on the left with a 40x14
    // text, no secondary text or arrow, and spacing 4 gives w = 16 + 40 + 4 = 60 and h = 16,
    // before the frame's hint is added.
    if (m_iconPosition == Qt::LeftEdge || m_iconPosition == Qt::RightEdge ||
        m_secondaryPosition == 1) {
        if (hasI) {
            w = iconSize.width();
            h = std::max(0, iconSize.height());
        }
        if (hasT || hasS) {
            if (m_secondaryPosition == 1) {
                w += t.width() + s.width() + m_hSpacing;
                if (hasT)
                    h = std::max(h, t.height());
                if (hasS)
                    h = std::max(h, s.height());
            } else {
                w += std::max(t.width(), s.width());
                // Primary over secondary within the row: widths take the larger, heights add up.
                h = std::max(h, (hasT ? t.height() : 0) + (hasS ? s.height() : 0));
            }
        }
        const int parts = int(hasI) + int(hasT || hasS) + int(hasA);
        // One horizontal spacing between each pair of neighbouring parts: icon, text block and
        // arrow.
        w += m_hSpacing * (parts - 1);
    } else {
        if (hasI) {
            w = std::max(0, iconSize.width());
            h = std::max(0, iconSize.height());
        }
        if (hasT) {
            w = std::max(w, t.width());
            h += t.height();
        }
        if (hasS) {
            w = std::max(w, s.width());
            h += s.height();
        }
        // The arrow sits beside the stacked column, so only one horizontal spacing is added for
        // it.
        if (hasA && (hasI || hasT || hasS))
            w += m_hSpacing;
        // One vertical spacing between stacked items: an icon over one text adds one.
        h += m_vSpacing * (int(hasI) + int(hasT) + int(hasS) - 1);
    }
    if (hasA) {
        w += box.width();
        // The arrow box adds its width, and raises the height only if it is taller than the rest.
        h = std::max(h, box.height());
    }
    return QSize(w, h) + VorFramePainter::sizeHint();
}

void VorButtonPainter::ensureGeometryIsValid()
{
    updateTextMetrics();
    // The frame geometry is made valid before contentRect is read.
    VorFramePainter::ensureGeometryIsValid();
    const QRect c = contentRect();
    // An invalid content area clears every rectangle, and drawContent then paints nothing.
    if (!c.isValid()) {
        m_iconRect = QRect();
        m_textRect = m_secondaryRect = QRectF();
        m_arrowRect = QRect();
        return;
    }
    using VorPainting::alignedRect;
    using VorPainting::alignedRectF;
    const bool texts = hasText() || hasSecondaryText();
    const QSize box = m_arrow.boxSize();
    if (hasIcon()) {
        int alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        // An icon alone is centred; with a text or arrow beside it, it moves to its edge.
        if (texts || !box.isEmpty()) {
            switch (m_iconPosition) {
            case Qt::TopEdge:
                alignment = Qt::AlignTop | Qt::AlignHCenter;
                break;
            case Qt::LeftEdge:
                alignment = Qt::AlignLeft | Qt::AlignVCenter;
                break;
            case Qt::RightEdge:
                alignment = Qt::AlignRight | Qt::AlignVCenter;
                break;
            case Qt::BottomEdge:
                alignment = Qt::AlignBottom | Qt::AlignHCenter;
                break;
            default:
                break;
            }
        }
        m_iconRect = alignedRect(alignment, c, effectiveIconSize(), true);
    } else {
        m_iconRect = QRect();
    }
    if (!box.isEmpty()) {
        // The arrow keeps to the right when it shares the area, and is centred when alone.
        const int alignment = (hasIcon() || texts) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                   : int(Qt::AlignHCenter | Qt::AlignVCenter);
        m_arrowRect = alignedRect(alignment, c, box, true);
    } else {
        m_arrowRect = QRect();
    }
    if (!texts) {
        m_textRect = m_secondaryRect = QRectF();
        return;
    }
    // The texts get what remains after removing the icon's side plus one spacing, and the arrow
    // plus one spacing on the right. With content 100 wide, a 16-pixel icon on the left, a
    // 10-pixel arrow box and spacing 4, that leaves 100 - 20 - 14 = 66 pixels.
    QRect r = c;
    if (hasIcon()) {
        switch (m_iconPosition) {
        case Qt::TopEdge:
            r.setTop(r.top() + m_iconRect.height() + m_vSpacing);
            break;
        case Qt::LeftEdge:
            r.setLeft(r.left() + m_iconRect.width() + m_hSpacing);
            break;
        case Qt::RightEdge:
            r.setRight(r.right() - m_iconRect.width() - m_hSpacing);
            break;
        case Qt::BottomEdge:
            r.setBottom(r.bottom() - m_iconRect.height() - m_vSpacing);
            break;
        default:
            break;
        }
    }
    if (!m_arrowRect.isNull())
        r.setRight(r.right() - m_arrowRect.width() - m_hSpacing);
    const QRectF rf(r);
    if (hasText() && !hasSecondaryText()) {
        m_textRect = alignedRectF(m_alignment, rf, m_textSize, true);
        m_secondaryRect = QRectF();
    } else if (hasText() && m_secondaryPosition == 1) {
        m_textRect = alignedRectF(Qt::AlignLeft | Qt::AlignVCenter, rf, m_textSize, true);
        m_secondaryRect =
            alignedRectF(Qt::AlignRight | Qt::AlignVCenter, rf, m_secondarySize, true);
    } else if (hasText()) {
        QRect r2 = r;
        // Stacked: the primary text is bottom-aligned in the upper part and the secondary hangs
        // below it after the spacing. For an area 40 high from y 0 with spacing 4, the upper part
        // ends at 17. A 14-pixel primary then spans 4 to 18, and the secondary starts at 22.
        r2.setBottom(r2.bottom() - (r.height() / 2 + m_secondarySpacing / 2));
        // Only the horizontal alignment flags are kept, since stacking fixes the vertical
        // placement.
        const int horizontal = m_alignment & 0x1f;
        m_textRect = alignedRectF(horizontal | Qt::AlignBottom, QRectF(r2), m_textSize, true);
        QRectF moved(r2);
        moved.moveTop(std::round(m_textRect.top() + m_textRect.height() + m_secondarySpacing));
        m_secondaryRect = alignedRectF(horizontal | Qt::AlignTop, moved, m_secondarySize, true);
    } else {
        m_textRect = QRectF();
        // A lone secondary text takes the alignment a lone primary would.
        m_secondaryRect = alignedRectF(m_alignment, rf, m_secondarySize, true);
    }
}

void VorButtonPainter::paint(QPainter *painter, VorPainting::WidgetState state)
{
    VorFramePainter::paint(painter, state);
    drawContent(painter, colorForState(m_textColor, state), colorForState(m_arrowColor, state),
                state);
}

void VorButtonPainter::drawContent(QPainter *painter, const QColor &textColor,
                                   const QColor &arrowColor, VorPainting::WidgetState state)
{
    ensureGeometryIsValid();
    if (m_iconRect.isValid()) {
        const QColor iconColor = m_iconColorized ? textColor : QColor();
        // With colorizing on, the icon takes the text colour, and a fully transparent one skips
        // the icon; without it, an invalid colour is passed.
        if (iconColor != QColor(Qt::transparent))
            m_icon.paint(painter, m_iconRect, Qt::AlignHCenter | Qt::AlignVCenter,
                         m_iconRect.size(), iconColor, state);
    }
    if (m_textRect.isValid() || m_secondaryRect.isValid()) {
        painter->save();
        const auto drawText = [&](const QRectF &rect, const QString &text, const QFont &font,
                                  const QSize &size, int capHeight, const QColor &color) {
            painter->setFont(font);
            if (painter->font().pixelSize() != font.pixelSize() && font.pixelSize() > 0) {
                QFont f = painter->font();
                f.setPixelSize(font.pixelSize());
                painter->setFont(f);
            }
            painter->setPen(color);
            QString shown = text;
            // Elided at the right only when the area is narrower than the measured text.
            if (rect.width() < size.width())
                shown = QFontMetrics(painter->font())
                            .elidedText(text, Qt::ElideRight, int(std::floor(rect.width())));
            // The baseline sits at the area's vertical centre plus half the cap height, so
            // capitals sit centred: centre 10 and cap height 9 give a baseline at 14.5.
            painter->drawText(QPointF(rect.left(), rect.center().y() + capHeight / 2.0), shown);
        };
        if (m_textRect.isValid())
            drawText(m_textRect, m_text, m_font, m_textSize, m_textCapHeight, textColor);
        if (m_secondaryRect.isValid()) {
            QColor secondary = textColor;
            // The text colour with its alpha scaled: alpha 1.0 and opacity 0.6 give 0.6.
            secondary.setAlphaF(secondary.alphaF() * m_secondaryOpacity);
            drawText(m_secondaryRect, m_secondaryText, m_secondaryFont, m_secondarySize,
                     m_secondaryCapHeight, secondary);
        }
        // Returns the painter's font and pen to what they were before the texts.
        painter->restore();
    }
    if (m_arrowRect.isValid())
        VorPainting::drawArrow(painter, m_arrowRect, arrowColor, m_arrow);
}
