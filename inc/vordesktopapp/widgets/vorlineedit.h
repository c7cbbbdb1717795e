#pragma once

#include "vordesktopapp/painting/vorframepainter.h"

#include <QLineEdit>
#include <memory>

class VorButton;
class QObject;

// The toolkit's single-line text field: its frame is drawn per state with animated hover and
// focus layers; small buttons (a clear button among them) can sit inside its right edge and an
// icon inside its left edge; a hint line shows under it; a regular expression reports validity
// without ever refusing input; the text can be masked while the edit has no focus.
class VorLineEdit : public QLineEdit, public VorFramePainter
{
    Q_OBJECT

public:
    explicit VorLineEdit(QWidget *parent = nullptr);
    ~VorLineEdit() override;

    // The widget's geometry; the painter follows through resize events.
    using QWidget::setGeometry;

    // The right-side row: the first widget added sits rightmost.
    QWidget *addWidget(QWidget *widget);
    VorButton *addActionButton(const QString &iconName);
    QWidget *rightWidget(int index) const;
    VorButton *actionButton(int index) const;
    void setButtonSpacing(int spacing);
    int buttonSpacing() const;

    // Only the first call adds the button. With escapeClears, Escape on a non-empty edit clears.
    void setClearButton(const QString &iconName, bool escapeClears);
    void addClearButton(bool escapeClears = false);

    void setIcon(const QString &name);
    void setIconWidth(int width);
    void setIconSeparatorColor(const QColor &color);

    // The hint is a label under the edit, a sibling of it; an invalid colour keeps the current.
    void setHintText(const QString &text, const QColor &color = QColor());
    void clearHintText();
    bool isHintVisible() const;
    int hintHeight() const;
    // 0: the small gap, 1: the usual one; other values are ignored.
    void setHintOffsetMode(int mode);

    // An empty pattern drops the check. Input is never refused; see isValidChanged.
    void setValidatorRegexp(const QString &pattern);
    bool isValid() const;

    void setMaskedWhenUnfocused(bool masked);
    void setTextColor(const QColor &color);
    void setTextSilently(const QString &text);
    void setCharCountWidth(bool on);
    bool charCountWidth() const;

    QMargins padding() const override;
    void setPadding(const QMargins &padding) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QColor textColor(QWidget *widget);
    static void setFocusDeferred(QObject *object);

signals:
    void isValidChanged(bool valid);
    void focusLost();
    void cancelPressed();

protected:
    // A further check of the validity besides the regular expression, for verdicts a
    // prefix-matching expression cannot give (a whole text that is refused though longer texts
    // starting with it are fine).
    virtual bool isTextAcceptable(const QString &text) const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateTextMargins();
    void layoutRightSide();
    void onTextChanged();
    void applyTextColor();
    void updateEchoMode();
    void updateState();
    void clearByButton();
    QSize hintFor(bool minimum) const;

    class Private;
    std::unique_ptr<Private> d;
};
