#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

// Tooltips computed at the pointer: installed on its parent widget, it answers that widget's
// tooltip events with the text the function gives for the event's position (the widget's own
// coordinates), or hides any tooltip for an empty text. The text is always shown as plain text.
class VorTooltipEventFilter : public QObject
{
    Q_OBJECT

public:
    using TextFunction = std::function<QString(const QPoint &)>;

    VorTooltipEventFilter(QObject *parent, TextFunction text);
    ~VorTooltipEventFilter() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Rich-text look-alikes are turned into escaped text that keeps its line breaks.
    static QString plainToolTip(const QString &text);

private:
    TextFunction m_text;
};
