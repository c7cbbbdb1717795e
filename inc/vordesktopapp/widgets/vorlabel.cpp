#include "vordesktopapp/widgets/vorlabel.h"

#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

#include <QPainter>
#include <QTextDocument>

class VorLabel::Private
{
public:
    QString text;
    Qt::TextElideMode elideMode = Qt::ElideNone;
    int lineHeight = 100;
    int minimumTextWidth = 0;
    int minimumTextHeight = 0;
};

VorLabel::VorLabel(QWidget *parent) : QLabel(parent), d(new Private)
{
    setColor(VorStyle::instance() ? VorStyle::instance()->textColor()
                                  : palette().color(QPalette::WindowText));
}

VorLabel::~VorLabel() = default;

QString VorLabel::plainToHtml(const QString &text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

void VorLabel::setText(const QString &text)
{
    const bool rich =
        textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    QString stored;
    if (rich) {
        stored = text;
        stored.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    } else if (text.contains(QLatin1Char('\n')) && textFormat() != Qt::PlainText) {
        // The line breaks make it rich text: escape what the user typed before that.
        stored = plainToHtml(text);
    } else {
        stored = text;
    }
    if (stored == d->text)
        return;
    d->text = stored;
    const bool blocked = blockSignals(true);
    QLabel::setText(stored);
    blockSignals(blocked);
    updateGeometry();
    update();
}

QString VorLabel::text() const
{
    return d->text;
}

void VorLabel::clear()
{
    setText(QString());
}

void VorLabel::setElideMode(Qt::TextElideMode mode)
{
    d->elideMode = mode;
    updateGeometry();
    update();
}

Qt::TextElideMode VorLabel::elideMode() const
{
    return d->elideMode;
}

void VorLabel::setLineHeight(int percent)
{
    d->lineHeight = percent;
    updateGeometry();
    update();
}

int VorLabel::lineHeight() const
{
    return d->lineHeight;
}

void VorLabel::setColor(const QColor &color)
{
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
            update();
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
    updateGeometry();
}

void VorLabel::setMinimumTextHeight(int height)
{
    d->minimumTextHeight = height;
    updateGeometry();
}

QSize VorLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    return QSize(qMax(hint.width(), d->minimumTextWidth),
                 qMax(hint.height(), d->minimumTextHeight));
}

QSize VorLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    // An elided label may shrink to nothing but keeps its height.
    if (d->elideMode != Qt::ElideNone)
        hint.setWidth(0);
    return QSize(qMax(hint.width(), d->minimumTextWidth),
                 qMax(hint.height(), d->minimumTextHeight));
}

void VorLabel::paintEvent(QPaintEvent *event)
{
    const bool plain = textFormat() == Qt::PlainText ||
                       (textFormat() == Qt::AutoText && !Qt::mightBeRichText(d->text));
    if (d->elideMode == Qt::ElideNone || !plain || wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(d->text, d->elideMode, area.width());
    painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    painter.drawText(area, int(alignment()), shown);
}
