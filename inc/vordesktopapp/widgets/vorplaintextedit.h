#pragma once

#include "vordesktopapp/painting/vorframepainter.h"

#include <QPlainTextEdit>

// The toolkit's multi-line text field: no Qt frame, its own frame painted per state, scroll
// bars kept inside that frame, and the painter's padding applied through a style sheet.
class VorPlainTextEdit : public QPlainTextEdit, public VorFramePainter
{
    Q_OBJECT

public:
    explicit VorPlainTextEdit(QWidget *parent = nullptr);

    // Only a different text replaces the current one (cursor and undo history survive).
    virtual void setText(const QString &text);
    virtual void setTextSilently(const QString &text);

    QMargins padding() const override;
    void setPadding(const QMargins &padding) override;
    void setTextColor(const QColor &color);
    QColor textColor() const;

signals:
    void plainTextChanged(QString plainText);
    void focusLost();

protected:
    bool event(QEvent *event) override;

private:
    void placeScrollBars();

    QMargins m_padding;
};
