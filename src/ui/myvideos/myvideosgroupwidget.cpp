/*
 * Shows one date section of the project list. A header, drawn inside the flow layout's top
 * contents margin, holds the section title and a horizontal rule to its right. The cards flow
 * below the header, newest modification first. The title reads "Unknown", "Today", "Yesterday" or
 * the locale's long date; it is computed at construction and again whenever updateTitle is called,
 * relative to the current date.
 */
#include "ui/myvideos/myvideosgroupwidget.h"

#include "style.h"
#include "ui/myvideos/myvideosclipwidget.h"
#include "ui/widgets/flowlayout.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QPen>

namespace {
constexpr int kLineColorId = 1013;
constexpr int kLineWidthId = 1021;
constexpr int kTitleGapId = 1022;
constexpr int kSpacingId = 1024;
constexpr int kMarginsId = 1010;
} // namespace

class MyVideosGroupWidget::Private
{
public:
    QDate date;
    FlowLayout *flowLayout = nullptr;
    QString title;
    QColor textColor;
    QColor lineColor;
    int lineWidth = 1;
    int titleGap = 0;
};

MyVideosGroupWidget::MyVideosGroupWidget(const QDate &date, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->date = date;
    // The -1 arguments leave the margin and spacings to be set by applyStyle, which runs right
    // after.
    d->flowLayout = new FlowLayout(this, -1, -1, -1);
    updateTitle();
    applyStyle();
}

MyVideosGroupWidget::~MyVideosGroupWidget() = default;

QDate MyVideosGroupWidget::date() const
{
    return d->date;
}

QString MyVideosGroupWidget::title() const
{
    return d->title;
}

void MyVideosGroupWidget::addClipWidget(MyVideosClipWidget *card)
{
    if (!card)
        return;
    // Removing the card first lets a re-added card move to its new place after its time changed,
    // rather than appear twice.
    if (d->flowLayout->indexOf(card) >= 0)
        d->flowLayout->removeWidget(card);
    const QDateTime time = card->modifiedTime().toLocalTime();
    // Inserts before the first card with an older time; equal times go after the existing cards.
    // For example, cards at 10:00 and 9:00 put a new 9:30 card at index 1. Null cards are ignored.
    for (int i = 0; i < d->flowLayout->count(); ++i) {
        auto *other = qobject_cast<MyVideosClipWidget *>(d->flowLayout->widgetAt(i));
        if (other && time > other->modifiedTime().toLocalTime()) {
            d->flowLayout->insertWidget(i, card);
            return;
        }
    }
    d->flowLayout->addWidget(card);
}

QList<MyVideosClipWidget *> MyVideosGroupWidget::clipWidgets() const
{
    QList<MyVideosClipWidget *> cards;
    for (int i = 0; i < d->flowLayout->count(); ++i) {
        // Layout items that are not project cards are skipped, so the count can be less than the
        // layout's count.
        if (auto *card = qobject_cast<MyVideosClipWidget *>(d->flowLayout->widgetAt(i)))
            cards.append(card);
    }
    return cards;
}

void MyVideosGroupWidget::updateTitle()
{
    const QDate today = QDate::currentDate();
    QString title;
    if (!d->date.isValid())
        title = QCoreApplication::translate("MainWindow_MyVideos", "Unknown");
    else if (d->date == today)
        title = QCoreApplication::translate("MainWindow_MyVideos", "Today");
    else if (d->date == today.addDays(-1))
        title = QCoreApplication::translate("MainWindow_MyVideos", "Yesterday");
    else
        title = QLocale().toString(d->date, QLocale::LongFormat);
    // Repaints only when the text actually changes, for example when "Today" becomes "Yesterday".
    if (title != d->title) {
        d->title = title;
        update();
    }
}

void MyVideosGroupWidget::applyStyle()
{
    const VorStyle *style = VorStyle::instance();
    d->textColor = style->textColor();
    d->lineColor = style->color(kLineColorId);
    d->lineWidth = style->metric(kLineWidthId);
    d->titleGap = style->metric(kTitleGapId);
    d->flowLayout->setHorizontalSpacing(style->metric(kSpacingId));
    d->flowLayout->setVerticalSpacing(style->metric(kSpacingId));
    // The top margin is also the header height that paintEvent draws the title into, so a zero top
    // margin hides the header.
    d->flowLayout->setContentsMargins(style->margins(kMarginsId));
    update();
}

void MyVideosGroupWidget::paintEvent(QPaintEvent *)
{
    const QRect cr = d->flowLayout->contentsRect();
    // The header spans the layout's content width and the strip above the cards, from y = 0 to the
    // top of the contents.
    const QRect header(cr.left(), 0, cr.width(), cr.top());
    if (header.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(d->textColor);
    QRect textRect;
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, d->title, &textRect);
    QPen pen(QBrush(d->lineColor), d->lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    // The rule is vertically centred in the header; for example, a 32 px header puts it at y = 16.
    // It runs from the text's right edge plus the gap to the header's right edge.
    const int y = header.height() / 2;
    painter.drawLine(QPoint(textRect.right() + d->titleGap, y), QPoint(header.right(), y));
}
