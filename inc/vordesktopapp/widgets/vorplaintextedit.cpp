/*
 * Builds the toolkit's multi-line text field on QPlainTextEdit, with VorFramePainter drawing a
 * frame that reflects the field's state. Resize and layout events feed the painter the new size
 * and then move Qt's scroll bars back inside the painted borders. Range changes on either bar do
 * the same later, through a queued call. Text setters skip equal text, and the silent variant
 * suppresses every signal the change would emit.
 */
#include "vordesktopapp/widgets/vorplaintextedit.h"

#include "vordesktopapp/utils/vorqmenustyler.h"
#include "vordesktopapp/vorstyle.h"

#include <QPainter>
#include <QScrollBar>

VorPlainTextEdit::VorPlainTextEdit(QWidget *parent) : QPlainTextEdit(parent), VorFramePainter(this)
{
    // Hover tracking on the viewport gives WA_UnderMouse, which the paint code reads for the hover
    // state.
    viewport()->setAttribute(Qt::WA_Hover);
    // The Qt frame is removed; the frame painter draws the frame instead.
    setFrameStyle(0);
    VorStyle *style = VorStyle::instance();
    QPalette palette = QPlainTextEdit::palette();
    palette.setColor(QPalette::Text, style->textColor());
    palette.setColor(QPalette::Window, style->color(27));
    palette.setColor(QPalette::Base, style->color(27));
    setPalette(palette);
    // The viewport does not fill its background, so the frame painter's painting shows through
    // behind the text.
    viewport()->setAutoFillBackground(false);
    new VorQMenuStyler(horizontalScrollBar(), 31);
    new VorQMenuStyler(verticalScrollBar(), 31);
    new VorQMenuStyler(viewport(), 31);
    connect(this, &QPlainTextEdit::textChanged, this,
            [this]() { emit plainTextChanged(toPlainText()); });
    // Queued, so the bars are moved once the scroll area has finished the geometry update that
    // changed their range.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &VorPlainTextEdit::placeScrollBars, Qt::QueuedConnection);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &VorPlainTextEdit::placeScrollBars, Qt::QueuedConnection);
}

void VorPlainTextEdit::setText(const QString &text)
{
    if (text != toPlainText())
        setPlainText(text);
}

void VorPlainTextEdit::setTextSilently(const QString &text)
{
    // The previous blocking state is restored rather than cleared, so a caller that had already
    // blocked signals stays blocked. textChanged and plainTextChanged are both suppressed.
    const bool blocked = blockSignals(true);
    setText(text);
    blockSignals(blocked);
}

QMargins VorPlainTextEdit::padding() const
{
    return m_padding;
}

void VorPlainTextEdit::setPadding(const QMargins &padding)
{
    // An equal padding leaves the style sheet untouched.
    if (padding == m_padding)
        return;
    m_padding = padding;
    // The whole widget style sheet is replaced. Values follow CSS order, top right bottom left.
    // Example: QMargins(4, 2, 6, 3) (left, top, right, bottom) gives "padding: 2px 6px 3px 4px".
    setStyleSheet(QStringLiteral("QPlainTextEdit { padding: %1px %2px %3px %4px; }")
                      .arg(padding.top())
                      .arg(padding.right())
                      .arg(padding.bottom())
                      .arg(padding.left()));
}

void VorPlainTextEdit::setTextColor(const QColor &color)
{
    QPalette palette = QPlainTextEdit::palette();
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
}

QColor VorPlainTextEdit::textColor() const
{
    return QPlainTextEdit::palette().color(QPalette::Text);
}

bool VorPlainTextEdit::event(QEvent *event)
{
    switch (event->type()) {
    // focusLost is emitted and the event still reaches the base class.
    case QEvent::FocusOut:
        emit focusLost();
        break;
    case QEvent::Paint: {
        // The checks run in priority order: disabled, then focused (painted as pressed), then
        // hovered.
        VorPainting::WidgetState state = VorPainting::Normal;
        if (!isEnabled())
            state = VorPainting::Disabled;
        else if (hasFocus())
            state = VorPainting::Pressed;
        else if (viewport()->testAttribute(Qt::WA_UnderMouse))
            state = VorPainting::Hover;
        QPainter painter(this);
        paint(&painter, state);
        break;
    }
    case QEvent::Resize: {
        // The base class lays out first, so the painter gets the final size and the bar placement
        // overrides Qt's own.
        const bool result = QPlainTextEdit::event(event);
        setSize(size());
        placeScrollBars();
        return result;
    }
    case QEvent::LayoutRequest: {
        const bool result = QPlainTextEdit::event(event);
        placeScrollBars();
        return result;
    }
    default:
        break;
    }
    return QPlainTextEdit::event(event);
}

void VorPlainTextEdit::placeScrollBars()
{
    // The bars' parent widgets are the ones moved and checked for visibility.
    QWidget *horizontal = horizontalScrollBar()->parentWidget();
    QWidget *vertical = verticalScrollBar()->parentWidget();
    if (!horizontal || !vertical)
        return;
    // Example: a 200 x 100 field with 1 px borders and both bars 10 px thick puts the horizontal
    // bar at (1, 89), 188 wide, and the vertical bar at (189, 1), 88 high. The bottom-right corner
    // stays free.
    const QMargins b = borderWidths();
    if (horizontal->isVisible()) {
        const int w = vertical->isVisible() ? vertical->width() : 0;
        horizontal->setGeometry(b.left(), height() - b.bottom() - horizontal->height(),
                                width() - b.right() - b.left() - w, horizontal->height());
    }
    if (vertical->isVisible()) {
        const int h = horizontal->isVisible() ? horizontal->height() : 0;
        vertical->setGeometry(width() - b.right() - vertical->width(), b.top(), vertical->width(),
                              height() - b.bottom() - b.top() - h);
    }
}
