#pragma once

#include "vordesktopapp/widgets/vorwidget.h"

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QList>
#include <memory>

class DwmAdapter;
class VorGeometryAnimator;
class VorOpacityAnimator;
class VorTitleBar;

// The frameless top-level window of the toolkit. It draws its own title bar and border, moves
// itself, and per window chooses how its frame is made: a drop shadow and resize borders of
// its own (two auxiliary windows), resize borders only, or the system's. Showing, placement,
// animations and the saved geometry are here too.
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

    QWidget *centralWidget() const;
    VorTitleBar *titleBar() const;
    DwmAdapter *dwmAdapter() const;
    QWidget *sideWidget() const;
    int frameFlags() const;
    ShadowRendererType shadowRendererType() const;
    QBrush background() const;
    QColor borderColor() const;
    bool borderHighlight() const;
    int borderWidthSetting() const;
    // 0 while maximised or full screen.
    int borderWidth() const;
    int shadowSize() const;
    // 0 also while the shadow is hidden.
    int visibleShadowSize() const;
    QColor shadowColor() const;
    double idleOpacity() const;
    bool isHovered() const;
    VorOpacityAnimator *opacityAnimator();
    VorGeometryAnimator *geometryAnimator();

    void setTitle(const QString &title);
    void setAppIcon(const QString &iconName);
    void setBackground(const QBrush &brush);
    void setBorderColor(const QColor &color);
    void setBorderWidth(int width);
    void setBorderHighlight(bool on);
    void setShadowColor(const QColor &color);
    void setShadowSize(int size);
    void setIdleOpacity(double opacity);
    void setMinimizeButtonVisible(bool visible);
    void setNoActivate(bool on);
    void setCentralWidget(QWidget *widget);
    void setSideWidget(QWidget *widget, int stretch = 0, Qt::Alignment alignment = {});

    static void setStayOnTop(QWidget *window, bool on);
    static void setShowInTaskbar(QWidget *window, bool show);
    static bool isUnderCursor(QWidget *widget);
    static bool isTranslucentWindow(QWidget *widget);
    static QList<QWidget *> ownedWindows(QWidget *window);
    static void hideTranslucentOwnedWindows(QWidget *window, bool all);
    // No layered style exists on X11: nothing to clear.
    static void clearLayeredStyle(QWidget *widget);

    virtual void translateUi();
    // Restores the saved geometry or falls back to resizeToDefaultSize().
    virtual void readState();
    virtual void resizeToDefaultSize();
    // Saves the geometry; the main window also its screen number.
    virtual void writeState();
    // Shows, raises and activates the window, placed by the strategy; a minimised window is
    // restored. Forced activation is raise plus activate: nothing system-wide is changed.
    virtual void showAndActivate(ShowStrategy strategy, bool forceActivation);
    // Called at the end of the window's painting.
    virtual void afterPaint();

    // Places the window beside the anchor (global coordinates) on the anchor's screen, on the
    // other side when it would cover the anchor, and shows it. Returns the edge used. The
    // first argument is accepted and not consulted.
    Qt::Edge placeNearRect(QWidget *relatedWindow, const QRect &anchor, Qt::Edge edge,
                           Qt::AlignmentFlag alignment, bool animated, const QPoint &offset,
                           int step);
    void fadeIn();
    void fadeOut();

    static void setGeometryAnimated(VorWindow *window, const QRect &target, bool animated,
                                    int duration = -1, bool wait = false);
    // Fades to the idle opacity (showing a hidden window first) or to 0.
    static void setVisibleAnimated(VorWindow *window, bool visible, bool animated,
                                   int duration = -1, bool wait = false);
    static void centerOnScreen(QWidget *widget);
    // The size hint after the widget tree has been polished and laid out, within the limits.
    static QSize layoutSizeHint(QWidget *widget);
    static QString geometryKey(const QWidget *window);
    static bool hasSavedGeometry(const QWidget *window);
    static QByteArray savedGeometry(const QWidget *window);

signals:
    void hovered();
    void leaved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
