#pragma once

#include <QLabel>
#include <memory>

// The toolkit's text label. It keeps the QLabel interface but lays out and paints its text
// itself: plain text elided (single line or the last visible wrapped line), rich text through
// its own document; the result is drawn once into a cached picture. Wrapped labels grow
// downwards (height for width). Newlines become line breaks; the colour has a translucent
// disabled form.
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

    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const;
    void setWordWrap(bool on);
    bool wordWrap() const;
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
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateSizePolicy();
    void invalidate();
    void fixHeight();
    int lineAdvance() const;
    void ensureLayout() const;
    void ensurePixmap() const;
    QSize sizeForWidth(int width) const;
    QString linePass(const QString &text) const;

    class Private;
    std::unique_ptr<Private> d;
};
