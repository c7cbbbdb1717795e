#pragma once

#include <QLabel>
#include <memory>

// The toolkit's text label. It keeps the QLabel interface; newlines become line breaks, a
// single plain line can be elided, and the colour has a translucent disabled form.
class VorLabel : public QLabel
{
public:
    explicit VorLabel(QWidget *parent = nullptr);
    ~VorLabel() override;

    // Newlines become "<br>". Text that is not rich (or a label set to Qt::PlainText) is
    // HTML-escaped first, so names and paths never turn into markup.
    void setText(const QString &text);
    QString text() const;
    void clear();

    // Plain text made safe to embed in rich text: escaped, then newlines as "<br>".
    static QString plainToHtml(const QString &text);

    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const;
    void setLineHeight(int percent);
    int lineHeight() const;
    void setColor(const QColor &color);
    QColor color() const;
    QColor disabledColor() const;
    void setMinimumTextWidth(int width);
    void setMinimumTextHeight(int height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
