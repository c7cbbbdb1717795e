/*
 * Answers tooltip events of the parent it installs itself on, taking the text from the stored
 * function and showing it through plainToolTip.
 */
#include "vordesktopapp/eventfilters/vortooltipeventfilter.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

VorTooltipEventFilter::VorTooltipEventFilter(QObject *parent, TextFunction text)
    : QObject(parent), m_text(std::move(text))
{
    if (parent)
        parent->installEventFilter(this);
}

VorTooltipEventFilter::~VorTooltipEventFilter() = default;

bool VorTooltipEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Other events, and tooltip events of any object other than the parent, get the base handling.
    if (event->type() != QEvent::ToolTip || watched != parent())
        return QObject::eventFilter(watched, event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString text = m_text ? m_text(help->pos()) : QString();
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), plainToolTip(text), qobject_cast<QWidget *>(watched));
    // The event is consumed in both cases, so the widget's own tooltip never shows.
    return true;
}

QString VorTooltipEventFilter::plainToolTip(const QString &text)
{
    // Titles and file names come from outside: a name such as "<b>x</b>" is shown as written.
    if (!Qt::mightBeRichText(text))
        return text;
    // WhiteSpacePre keeps runs of spaces as well as line breaks.
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}
