#pragma once

#include "vordesktopapp/animators/voranimationparams.h"
#include "vordesktopapp/painting/vorarrowparams.h"
#include "vordesktopapp/painting/vorstatecolors.h"

#include <QFont>
#include <QMargins>
#include <QProxyStyle>

class QAbstractScrollArea;
class QMenu;
class QScrollBar;
class VorButton;
class VorDateTimeEdit;
class VorDoubleSpinBox;
class VorLabel;
class VorLineEdit;
class VorMenu;
class VorPlainTextEdit;
class VorSlider;
class VorSpinBox;

// The toolkit's theme: every appearance value of its widgets by a small integer id. The
// application derives its own style, answers its ids from 1000 up and passes the rest here.
// Values defined through another id ask again through the virtual operation.
class VorStyle : public QProxyStyle
{
public:
    explicit VorStyle(QStyle *baseStyle = nullptr);
    ~VorStyle() override;

    // The UI registry's style, created on first use.
    static VorStyle *instance();

    virtual int metric(int id) const;
    virtual double pointSize(int id) const;
    virtual QSize size(int id) const;
    virtual QMargins margins(int id) const;
    virtual bool isDarkTheme() const;
    virtual QColor textColor() const;
    virtual QColor color(int id) const;
    virtual VorStateColors stateColors(int id) const;
    virtual VorArrowParams arrow(int id) const;
    virtual VorAnimationParams animationParams(int id) const;
    virtual double fontScale() const;
    virtual void setupButton(VorButton *button, int typeId, const char *iconName) const;
    virtual void setupLabel(VorLabel *label, int typeId) const;
    virtual void setupLineEdit(VorLineEdit *edit, int typeId, int maxLength) const;
    virtual void setupPlainTextEdit(VorPlainTextEdit *edit, int typeId) const;
    virtual void setupDateTimeEdit(VorDateTimeEdit *edit, int typeId) const;
    virtual void setupDoubleSpinBox(VorDoubleSpinBox *box, int typeId) const;
    virtual void setupSpinBox(VorSpinBox *box, int typeId) const;
    virtual void setupSlider(VorSlider *slider, int typeId) const;
    virtual void setupMenu(QMenu *menu, int typeId) const;
    virtual QString menuStyleSheet(int typeId) const;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    // Font type 1 is the light face, 2 the semibold one, any other the regular one; the pixel
    // size is pointSize(pointSizeId) / 0.75.
    QFont font(int fontType, int pointSizeId, bool italic = false) const;
    void applyFontSize(QWidget *widget, int pointSizeId) const;
    void applyFont(QWidget *widget, int fontType, int pointSizeId, bool italic = false) const;
    static void applyBold(QWidget *widget, bool bold);
    static void applyUnderline(QWidget *widget, bool underline);
    static int pixelSizeForPoints(double points);

    // Dark text on light backgrounds, light text on dark ones.
    QColor textColorFor(const QColor &background) const;
    VorStateColors textColorsFor(const VorStateColors &background) const;

    // A new button with that parent (or owned by the caller), set up by setupButton.
    VorButton *createButton(int typeId, const char *iconName = nullptr,
                            QWidget *parent = nullptr) const;
    VorDateTimeEdit *createDateTimeEdit(int typeId, QWidget *parent = nullptr) const;
    VorDoubleSpinBox *createDoubleSpinBox(int typeId, QWidget *parent = nullptr) const;
    VorSpinBox *createSpinBox(int typeId, QWidget *parent = nullptr) const;
    VorPlainTextEdit *createPlainTextEdit(int typeId, QWidget *parent = nullptr) const;
    VorLabel *createLabel(int typeId, QWidget *parent = nullptr) const;
    VorLineEdit *createLineEdit(int typeId, int maxLength, QWidget *parent = nullptr) const;
    VorMenu *createMenu(int typeId, QWidget *parent = nullptr) const;

    static void setScrollBarCustomPaint(QScrollBar *bar, bool customPaint, bool outerMargin);
    static void setupScrollArea(QAbstractScrollArea *area, bool customPaint, bool outerMargin,
                                const QColor &background);
};
