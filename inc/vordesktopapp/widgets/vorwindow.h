#pragma once

#include "vordesktopapp/widgets/vorwidget.h"

#include <QBrush>
#include <QColor>
#include <QPointer>

// A frameless top-level window of the toolkit: a border, a background and a central widget
// that carries the window's layout.
class VorWindow : public VorWidget
{
    Q_OBJECT

public:
    enum class ShadowRendererType {
        Custom_D2D_Compatible = 0,
        DWM_API = 1,
        Not_Set = 2,
        Default = 3
    };
    Q_ENUM(ShadowRendererType)
    enum ShowStrategy { NoChange = 0, CenteredOnParent = 1, CursorPos = 2, CursorScreen = 3 };
    Q_ENUM(ShowStrategy)
    enum Flags {
        Movable = 0x1,
        Resizable = 0x2,
        MinimizeButton = 0x4,
        MaximizeButton = 0x8,
        HasTitleBar = 0x10,
        HasSideContainer = 0x20
    };

    explicit VorWindow(int frameFlags = 0, QWidget *parent = nullptr,
                       ShadowRendererType renderer = ShadowRendererType::Default);
    ~VorWindow() override;

    int frameFlags() const { return m_frameFlags; }
    QWidget *centralWidget() const { return m_centralWidget; }

    // Until the title bar exists the title is kept as the window title.
    void setTitle(const QString &title);
    void setBackground(const QBrush &brush);
    QBrush background() const { return m_background; }
    void setBorderColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderWidth(int width);
    int borderWidthSetting() const { return m_borderWidth; }
    // 0 while maximised or full screen.
    int borderWidth() const;

    // Retranslates the window's own texts.
    virtual void translateUi() {}
    // Shows, raises and activates the window, placed by the strategy; a minimised window is
    // restored. Forced activation is the same here: nothing system-wide is changed.
    virtual void showAndActivate(ShowStrategy strategy, bool forceActivation);

    // Places the window beside the anchor (global coordinates) on the anchor's screen, on the
    // other side when it would cover the anchor, and shows it. Returns the edge used. The
    // first argument is accepted and not consulted.
    int placeNearRect(QWidget *relatedWindow, const QRect &anchor, Qt::Edge edge,
                      Qt::AlignmentFlag alignment, bool animated, const QPoint &offset, int step);
    // The size hint after the widget tree has been polished and laid out, within the limits.
    static QSize layoutSizeHint(QWidget *widget);

    // Shown without taking activation.
    void setNoActivate(bool on);
    static void setStayOnTop(QWidget *window, bool on);
    // Hidden from the task bar as a tool window.
    static void setShowInTaskbar(QWidget *window, bool show);
    // Fades the window in (shown first at opacity 0.01) or out; a window faded out is hidden
    // at the end. A duration of -1 with animated set is the style's fade duration.
    static void setVisibleAnimated(QWidget *window, bool visible, bool animated, int duration = -1,
                                   bool wait = false);
    // A duration of -1 with animated set is the style's geometry duration.
    static void setGeometryAnimated(QWidget *window, const QRect &rect, bool animated,
                                    int duration = -1, bool wait = false);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateMargins();

    int m_frameFlags = 0;
    QPointer<QWidget> m_centralWidget;
    QBrush m_background;
    QColor m_borderColor;
    int m_borderWidth = 0;
};
