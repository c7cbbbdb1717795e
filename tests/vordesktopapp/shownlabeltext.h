#pragma once

#include <QLabel>
#include <QTextDocument>

// The text a label shows a person: its markup read as Qt reads it for that label, or the text
// as it is when the label shows plain text.
inline QString shownLabelText(const QLabel *label)
{
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}
