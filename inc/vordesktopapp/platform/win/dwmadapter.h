#pragma once

#include <QByteArray>
#include <QList>
#include <QMargins>
#include <QObject>
#include <memory>

class QWidget;

// Gives one frameless top-level window native behaviour: the hit test that tells resize
// borders, caption and client apart, and moving or resizing by the window manager from there.
// On X11 there is no composition frame to extend and no blur to switch on: those calls keep
// their state and do nothing; composition means a compositing manager runs.
class DwmAdapter : public QObject
{
    Q_OBJECT

public:
    // Hit-test codes, numbered as the native window systems of the toolkit's origin number them.
    enum HitCode {
        HtError = -2,
        HtNowhere = 0,
        HtClient = 1,
        HtCaption = 2,
        HtLeft = 10,
        HtRight = 11,
        HtTop = 12,
        HtTopLeft = 13,
        HtTopRight = 14,
        HtBottom = 15,
        HtBottomLeft = 16,
        HtBottomRight = 17
    };
    Q_ENUM(HitCode)

    // The numbers one hit test works on, in physical pixels. right and bottom are exclusive.
    struct Frame
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int border = 0;
        bool resizable = false;
        bool fixedWidth = false;
        bool fixedHeight = false;
    };

    // Frame thickness and padded border of a standard window, in device-independent pixels.
    static constexpr int kFrameThickness = 4;
    static constexpr int kPaddedBorder = 4;

    explicit DwmAdapter(QWidget *window);
    ~DwmAdapter() override;

    static bool isCompositionEnabled();

    void setEnableBlurBehind(bool on);
    bool isBlurBehindEnabled() const;
    void setExtendFrameIntoClientArea(const QMargins &margins);
    QMargins frameExtension() const;

    void setTitleBar(QWidget *titleBar);
    void addClickableWidget(QWidget *widget);
    void addClickableWidgets(const QList<QWidget *> &widgets);
    QList<QWidget *> clickableWidgets() const;

    // Resize borders first, then the caption over the title bar, then the client area.
    int hitTest(int x, int y) const;
    // The border part of the hit test: a resize code, or HtNowhere when the point is on no
    // resize band (or the frame is not resizable).
    static int resizeHitTest(const Frame &frame, int x, int y);
    // Border thickness at a device pixel ratio.
    static int borderThickness(double devicePixelRatio);

    // X11 sends no hit-test or frame-size messages: nothing is handled here.
    bool handleNativeEvent(const QByteArray &eventType, void *message, long *result);
    // A left press at a global position (logical pixels): on a resize band or the caption the
    // window manager is asked to resize or move the window. False when the point is elsewhere
    // or the window manager cannot do it, so the caller's own code takes over.
    bool startSystemMoveOrResize(const QPoint &globalPos);

private:
    class Private;
    std::unique_ptr<Private> d;
};
