#pragma once

#include "vordesktopapp/vorstyle.h"

#include <QPoint>

class PopupOverlay;

// The program's look over the toolkit's: a dark theme with a yellow accent. It answers the
// program's own ids (1000 up) and the toolkit ids whose values the program changes; every
// other id is the toolkit's answer.
class Style : public VorStyle
{
public:
    explicit Style(QStyle *platformStyle = nullptr);
    ~Style() override;

    // The application's style when it is a Style, else null: code that only needs a value
    // asks VorStyle::instance(), which always answers.
    static Style *instance();

    // {c, c, c, c at alpha 0.9}.
    static VorStateColors makeColorSet(const QColor &c);
    // The shared progress dialog's bar: grey groove, blue chunk, both darker when disabled.
    QString progressBarStyleSheet() const;

    // Set-ups that widgets ask for directly.
    void setupPopupOverlay(PopupOverlay *overlay, int typeId) const;
    // The bar's context menu gets the toolkit's menu look through one styler child.
    void setupScrollBar(QScrollBar *bar, bool withArrows, bool wide) const;
    void setupScrollBars(QAbstractScrollArea *area, bool withArrows, bool wide) const;
    QString scrollBarStyleSheet(bool withArrows, bool wide) const;
    // The text is shown as plain text (clip titles and file names are never read as markup),
    // at the cursor when the point is null.
    static void showToolTip(const QString &text, const QPoint &point = QPoint());
    static void hideToolTip();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    int metric(int id) const override;
    double pointSize(int id) const override;
    QSize size(int id) const override;
    QMargins margins(int id) const override;
    bool isDarkTheme() const override;
    QColor color(int id) const override;
    VorStateColors stateColors(int id) const override;
    VorArrowParams arrow(int id) const override;
    VorAnimationParams animationParams(int id) const override;
    void setupButton(VorButton *button, int typeId, const char *iconName) const override;
    void setupLabel(VorLabel *label, int typeId) const override;
    void setupLineEdit(VorLineEdit *edit, int typeId, int maxLength) const override;
    void setupSlider(VorSlider *slider, int typeId) const override;

private:
    void setupTimeSlider(VorSlider *slider, int typeId) const;
    void setupTrimHandle(VorButton *handle, bool lower) const;
};
