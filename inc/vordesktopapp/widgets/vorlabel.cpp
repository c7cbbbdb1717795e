/*
 * A label that keeps its own copy of the text and paints it from a cached pixmap rather than
 * through QLabel. Plain text is laid out with a QTextLayout and rich text with a private
 * QTextDocument, and setText picks one or the other. invalidate marks the size hints, layout and
 * pixmap stale; ensureLayout, ensurePixmap and minimumSizeHint then rebuild them on demand. Height
 * follows width: fixHeight pins the height to heightForWidth of the current width, and
 * word-wrapping labels redo this on every resize. The colour lives in the palette's WindowText.
 */
#include "vordesktopapp/widgets/vorlabel.h"

#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <memory>

namespace {
// Same value as Qt's QWIDGETSIZE_MAX, used here to mean no limit.
const int maxSize = 16777215;
}

class VorLabel::Private
{
public:
    // Size policy at the moment the hints were cached; a different policy also makes the cached
    // hints stale.
    QSizePolicy savedPolicy;
    QString text;
    QPixmap pixmap;
    // At most one of layout and document is set; both are null until setText first stores a new
    // value.
    std::unique_ptr<QTextLayout> layout;
    // As a QPointer, it becomes null when setText deletes the document.
    QPointer<QTextDocument> document;
    int minimumTextWidth = 0;
    int minimumTextHeight = 0;
    // These three flags are cleared together by invalidate; ensurePixmap also renders again when
    // the device pixel ratio changes.
    bool sizeHintsValid = false;
    bool layoutValid = false;
    bool pixmapValid = false;
    // Device pixel ratio the cached pixmap was rendered at.
    double ratio = 1.0;
    QSize sizeHint;
    QSize minimumSizeHint;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::TextElideMode elideMode = Qt::ElideNone;
    bool wordWrap = false;
    // Line height as a percentage of the font's line spacing; 100 uses the font's own spacing.
    int lineHeight = 100;
};

VorLabel::VorLabel(QWidget *parent) : QLabel(parent), d(new Private)
{
    updateSizePolicy();
    // Without a style instance, the palette's own text colour is used.
    setColor(VorStyle::instance() ? VorStyle::instance()->textColor()
                                  : palette().color(QPalette::WindowText));
}

VorLabel::~VorLabel() = default;

QString VorLabel::plainToHtml(const QString &text)
{
    // Example: "a<b" followed by a newline and "c" becomes "a&lt;b<br>c".
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

void VorLabel::setText(const QString &text)
{
    // Three cases. Text taken as rich keeps its markup, with newlines turned into <br>. Plain text
    // that contains newlines, unless the format is PlainText, is escaped first and gets <br>
    // breaks. Any other text is stored unchanged.
    const bool looksRich =
        textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    QString stored;
    if (looksRich) {
        stored = text;
        stored.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    } else if (text.contains(QLatin1Char('\n')) && textFormat() != Qt::PlainText) {
        // The line breaks make it rich text: escape what the user typed before that.
        stored = plainToHtml(text);
    } else {
        stored = text;
    }
    // An unchanged stored text returns early; with no text yet, clear() therefore creates neither
    // a layout nor a document.
    if (stored == d->text)
        return;
    d->text = stored;
    const bool blocked = blockSignals(true);
    QLabel::setText(stored);
    blockSignals(blocked);
    // The rich or plain choice is made again on the stored text, since <br> breaks can change it
    // from what the input looked like.
    const bool rich = textFormat() == Qt::RichText ||
                      (textFormat() == Qt::AutoText && Qt::mightBeRichText(stored));
    if (rich) {
        d->layout.reset();
        if (!d->document) {
            d->document = new QTextDocument(this);
            d->document->setDocumentMargin(0);
            d->document->setIndentWidth(0);
            d->document->setUndoRedoEnabled(false);
            d->document->setDefaultFont(font());
        }
        setMouseTracking(true);
    } else {
        // Switching to plain text deletes the document, and the QPointer then reads null, so the
        // other methods take the layout path.
        delete d->document.data();
        if (!d->layout)
            d->layout.reset(new QTextLayout);
        setMouseTracking(false);
    }
    // Re-pins the height for the new text at the current width.
    fixHeight();
}

QString VorLabel::text() const
{
    return d->text;
}

void VorLabel::clear()
{
    setText(QString());
}

void VorLabel::setAlignment(Qt::Alignment alignment)
{
    d->alignment = alignment;
    QLabel::setAlignment(alignment);
    invalidate();
}

Qt::Alignment VorLabel::alignment() const
{
    return d->alignment;
}

void VorLabel::setWordWrap(bool on)
{
    d->wordWrap = on;
    QLabel::setWordWrap(on);
    invalidate();
}

bool VorLabel::wordWrap() const
{
    return d->wordWrap;
}

void VorLabel::setElideMode(Qt::TextElideMode mode)
{
    d->elideMode = mode;
    invalidate();
}

Qt::TextElideMode VorLabel::elideMode() const
{
    return d->elideMode;
}

void VorLabel::setLineHeight(int percent)
{
    d->lineHeight = percent;
    invalidate();
}

int VorLabel::lineHeight() const
{
    return d->lineHeight;
}

void VorLabel::setColor(const QColor &color)
{
    // Active and Inactive text share the colour, while Disabled gets a translucent version of it.
    // The palette is set only if one of them changed. Caches are dropped only when there is text,
    // because the colour is baked into the pixmap and, for rich text, into the HTML.
    const QColor translucent = VorPainting::translucent(color);
    QPalette palette = this->palette();
    bool changed = false;
    if (palette.color(QPalette::Active, QPalette::WindowText) != color) {
        palette.setColor(QPalette::Active, QPalette::WindowText, color);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
        changed = true;
    }
    if (palette.color(QPalette::Disabled, QPalette::WindowText) != translucent) {
        palette.setColor(QPalette::Disabled, QPalette::WindowText, translucent);
        changed = true;
    }
    if (changed) {
        setPalette(palette);
        if (!d->text.isEmpty())
            invalidate();
    }
}

QColor VorLabel::color() const
{
    return palette().color(QPalette::Active, QPalette::WindowText);
}

QColor VorLabel::disabledColor() const
{
    return palette().color(QPalette::Disabled, QPalette::WindowText);
}

void VorLabel::setMinimumTextWidth(int width)
{
    d->minimumTextWidth = width;
    fixHeight();
}

void VorLabel::setMinimumTextHeight(int height)
{
    d->minimumTextHeight = height;
    fixHeight();
}

void VorLabel::updateSizePolicy()
{
    QSizePolicy policy = sizePolicy();
    // Word wrap makes the label height-for-width with a Preferred width; otherwise it is
    // MinimumExpanding. Height is Fixed in both cases, because fixHeight sets it. The policy is
    // applied only when it differs.
    policy.setHeightForWidth(d->wordWrap);
    policy.setHorizontalPolicy(d->wordWrap ? QSizePolicy::Preferred
                                           : QSizePolicy::MinimumExpanding);
    policy.setVerticalPolicy(QSizePolicy::Fixed);
    if (policy != sizePolicy())
        setSizePolicy(policy);
}

void VorLabel::invalidate()
{
    updateSizePolicy();
    d->sizeHintsValid = false;
    d->layoutValid = false;
    d->pixmapValid = false;
    updateGeometry();
    update();
}

void VorLabel::fixHeight()
{
    invalidate();
    setMinimumHeight(0);
    setMaximumHeight(maxSize);
    // Minimum and maximum heights are freed first, then set together to heightForWidth of the
    // current width.
    setFixedHeight(heightForWidth(width()));
    updateGeometry();
    update();
}

int VorLabel::lineAdvance() const
{
    const int spacing = QFontMetrics(font()).lineSpacing();
    // Example: spacing 20 at 150% gives 30. Integer division truncates, so spacing 17 at 150%
    // gives 25.
    return d->lineHeight == 100 ? spacing : spacing * d->lineHeight / 100;
}

QString VorLabel::linePass(const QString &text) const
{
    QTextLayout *layout = d->layout.get();
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    const int advance = lineAdvance();
    QString shown = text;
    // Newlines become QChar::LineSeparator, which QTextLayout treats as a forced line break.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout->clearLayout();
    layout->setFont(font());
    layout->setText(shown);
    QTextOption option(d->alignment);
    option.setWrapMode(d->wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                   : QTextOption::NoWrap);
    layout->setTextOption(option);
    QString result;
    layout->beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        const int y = i * advance;
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, y));
        if (y + 2 * advance > area.height()) {
            // The last line that fits takes the rest of the text, elided.
            result += metrics.elidedText(shown.mid(line.textStart()), d->elideMode, area.width());
            break;
        }
        result += shown.mid(line.textStart(), line.textLength());
    }
    layout->endLayout();
    return result;
}

void VorLabel::ensureLayout() const
{
    if (d->layoutValid)
        return;
    // The flag is set first, and the pixmap is marked stale because it is drawn from this layout.
    d->layoutValid = true;
    d->pixmapValid = false;
    const QRect area = contentsRect();
    if (d->document) {
        const QString color = palette().color(QPalette::WindowText).name();
        // Rich text is wrapped in a div carrying the palette colour, plus the line height when it
        // is not 100.
        const QString html =
            d->lineHeight == 100
                ? QStringLiteral("<div style=\"color:%1\">%2</div>").arg(color, d->text)
                : QStringLiteral("<div style=\"color:%1; line-height:%2%\">%3</div>")
                      .arg(color)
                      .arg(d->lineHeight)
                      .arg(d->text);
        d->document->setHtml(html);
        d->document->setUndoRedoEnabled(false);
        QTextOption option(d->alignment);
        option.setWrapMode(d->wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                       : QTextOption::NoWrap);
        d->document->setDefaultTextOption(option);
        QTextFrameFormat frame = d->document->rootFrame()->frameFormat();
        frame.setMargin(0);
        d->document->rootFrame()->setFrameFormat(frame);
        // Wrapping text takes the contents width; unwrapped text is sized to its natural width.
        if (d->wordWrap)
            d->document->setTextWidth(area.width());
        else
            d->document->adjustSize();
    } else if (d->layout) {
        auto *self = const_cast<VorLabel *>(this);
        // Plain text goes through linePass twice. The first pass finds the text to show:
        // line-limited when wrapping, or elided to one width otherwise. The second pass lays that
        // text into the layout that ensurePixmap draws.
        const QString display =
            d->wordWrap ? self->linePass(d->text)
                        : QFontMetrics(font()).elidedText(d->text, d->elideMode, area.width());
        self->linePass(display);
    }
}

void VorLabel::ensurePixmap() const
{
    const qreal ratio = devicePixelRatioF();
    // A changed ratio, for example after moving to a 2x screen, forces a new render even when the
    // layout is still valid.
    if (!qFuzzyCompare(ratio, d->ratio)) {
        d->pixmapValid = false;
        d->ratio = ratio;
    }
    if (d->pixmapValid)
        return;
    ensureLayout();
    d->pixmapValid = true;
    QSize size;
    if (d->document) {
        const QSizeF docSize = d->document->size();
        size = QSize(int(std::ceil(docSize.width())), int(std::ceil(docSize.height())));
        // The document height changes by the font spacing minus lineAdvance; at spacing 20 and
        // 150% it shrinks by 10.
        size.rheight() += QFontMetrics(font()).lineSpacing() - lineAdvance();
    } else if (d->layout) {
        size = d->layout->boundingRect().size().toSize();
    }
    // An empty or invalid size leaves a null pixmap, which paintEvent skips.
    if (!size.isValid() || size.isEmpty()) {
        d->pixmap = QPixmap();
        return;
    }
    d->pixmap = VorPainting::filledPixmap(size, ratio, Qt::transparent);
    QPainter painter(&d->pixmap);
    if (d->document) {
        d->document->drawContents(&painter);
    } else {
        painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
        d->layout->draw(&painter, QPointF(0, 0));
    }
}

// A width of -1 asks for the natural size, 0 for the narrowest and maxSize for the widest;
// minimumSizeHint uses all three. The width is raised to minimumTextWidth and capped by any
// maximum width that has been set. For rich text, the document's text width is changed only to
// measure and is restored afterwards.
QSize VorLabel::sizeForWidth(int width) const
{
    ensureLayout();
    const QMargins margins = contentsMargins();
    const int hExtra = margins.left() + margins.right();
    const int vExtra = margins.top() + margins.bottom();
    int w = width;
    if (d->minimumTextWidth > 0)
        w = qMax(w, d->minimumTextWidth);
    if (maximumWidth() < maxSize)
        w = qMin(w, maximumWidth());
    QSize rect;
    if (d->document) {
        const qreal saved = d->document->textWidth();
        if (!d->wordWrap)
            d->document->setTextWidth(-1);
        else if (w < 0)
            d->document->adjustSize();
        else
            d->document->setTextWidth(qMax(w - hExtra, 0));
        const QSizeF s = d->document->size();
        rect = QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
        d->document->setTextWidth(saved);
    } else {
        const QFontMetrics metrics(font());
        int limit = w < 0 ? 2000 : w;
        bool aspect = false;
        // Wrapped plain text with no width aims for a balanced shape. The limit starts at 80
        // average character widths, e.g. 560 for a width of 7. If the text then takes fewer than 4
        // lines and is wider than half the limit, it is measured again at half; if it takes fewer
        // than 2 lines and is wider than a quarter, at a quarter.
        if (w < 0 && d->wordWrap) {
            limit = qMin(80 * metrics.averageCharWidth(), maximumWidth());
            aspect = true;
        }
        limit = qMax(limit - hExtra, 0);
        const int flags = d->wordWrap ? (Qt::TextWordWrap | Qt::TextWrapAnywhere) : 0;
        QRect r = metrics.boundingRect(0, 0, limit, 2000, flags, d->text);
        if (aspect) {
            const int spacing = metrics.lineSpacing();
            if (r.height() < 4 * spacing && r.width() > limit / 2)
                r = metrics.boundingRect(0, 0, limit / 2, 2000, flags, d->text);
            if (r.height() < 2 * spacing && r.width() > limit / 4)
                r = metrics.boundingRect(0, 0, limit / 4, 2000, flags, d->text);
        }
        rect = r.size();
        if (d->lineHeight != 100) {
            // Each line after the first gains the difference of the advances: 3 lines of spacing
            // 20 at 150% add 2×10 = 20.
            const int lines = rect.height() / qMax(metrics.lineSpacing(), 1);
            if (lines >= 2)
                rect.rheight() += (lines - 1) * (lineAdvance() - metrics.lineSpacing());
        }
    }
    // The margins are included before the minimum text width and height are applied, so those
    // minimums bound the whole widget size.
    return QSize(qMax(rect.width() + hExtra, d->minimumTextWidth),
                 qMax(rect.height() + vExtra, d->minimumTextHeight));
}

int VorLabel::heightForWidth(int width) const
{
    return sizeForWidth(width).height();
}

QSize VorLabel::minimumSizeHint() const
{
    // Both hints are cached in one pass. The width comes from the narrowest layout; the height is
    // the smaller of the widest layout's height and the natural height.
    if (d->sizeHintsValid && sizePolicy() == d->savedPolicy)
        return d->minimumSizeHint;
    d->sizeHint = sizeForWidth(-1);
    const QSize narrow = sizeForWidth(0);
    const QSize wide = sizeForWidth(maxSize);
    d->minimumSizeHint = QSize(narrow.width(), qMin(wide.height(), d->sizeHint.height()));
    d->sizeHintsValid = true;
    d->savedPolicy = sizePolicy();
    return d->minimumSizeHint;
}

QSize VorLabel::sizeHint() const
{
    // Called only for its side effect of filling the cache.
    minimumSizeHint();
    return d->sizeHint;
}

void VorLabel::paintEvent(QPaintEvent *)
{
    ensurePixmap();
    if (d->pixmap.isNull())
        return;
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QRect area = contentsRect();
    // Dividing by the pixmap's ratio gives logical pixels: a 2x pixmap of 120×40 spans 60×20.
    const QSize logical = d->pixmap.size() / d->pixmap.devicePixelRatio();
    // An axis with no matching alignment flag stays at 0, the widget's own edge. Example: with a
    // 100-wide contents area and a 60-wide pixmap, AlignHCenter puts x at left+20.
    QPoint at(0, 0);
    if (d->alignment & Qt::AlignLeft)
        at.setX(area.left());
    else if (d->alignment & Qt::AlignHCenter)
        at.setX(area.left() + (area.width() - logical.width()) / 2);
    else if (d->alignment & Qt::AlignRight)
        at.setX(area.right() + 1 - logical.width());
    if (d->alignment & Qt::AlignTop)
        at.setY(area.top());
    else if (d->alignment & Qt::AlignVCenter)
        at.setY(area.top() + (area.height() - logical.height()) / 2);
    else if (d->alignment & Qt::AlignBottom)
        at.setY(area.bottom() + 1 - logical.height());
    painter.drawPixmap(at, d->pixmap);
}

void VorLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Wrapping labels re-pin their height to the new width; others only drop their caches, since
    // elision depends on the width.
    if (d->wordWrap)
        fixHeight();
    else
        invalidate();
}

void VorLabel::changeEvent(QEvent *event)
{
    // A font change drops every cache.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        invalidate();
    QLabel::changeEvent(event);
}
