#pragma once

#include <QEvent>
#include <QPoint>
#include <QRect>
#include <QWidget>

// A nearly invisible top-level ring around a frameless window whose edges and corners resize
// it with the mouse. It follows the window's geometry, visibility and state.
class Resizer : public QWidget
{
    Q_OBJECT

public:
    enum Area {
        None = 0,
        Top = 1,
        Left = 2,
        Bottom = 3,
        Right = 4,
        TopLeft = 5,
        TopRight = 6,
        BottomLeft = 7,
        BottomRight = 8
    };
    Q_ENUM(Area)

    explicit Resizer(QWidget *target);
    ~Resizer() override;

    static constexpr int kGrip = 3;
    static constexpr int kMargin = 5;

    QWidget *target() const { return m_target; }
    // Shared by the resize borders and the shadow. They are shown for a visible target in its
    // normal state only.
    static bool isFrameWanted(const QWidget *target);
    // A frame window of the target: a tool window that never takes focus or activation,
    // watching itself and the target.
    static void setupFrameWindow(QWidget *frame, QWidget *target, const char *name);
    // How a target event moves a frame window.
    enum class Follow { Nothing, Geometry, Visibility, State };
    static Follow followOf(QEvent::Type type);
    // The area under a point in resizer coordinates.
    Area areaAt(const QPoint &pos) const;
    // The target geometry a drag of `area` by `delta` from `start` gives, within the target's
    // minimum size.
    QRect resizedGeometry(Area area, const QRect &start, const QPoint &delta) const;
    static QRect resizedGeometry(const QWidget *target, Area area, const QRect &start,
                                 const QPoint &delta);
    // The grip under a point of a window's own area (window coordinates) where no resize
    // window surrounds it: kGrip pixels along each edge, corners as in the ring.
    static Area edgeAreaAt(const QSize &size, const QPoint &pos);
    static Qt::CursorShape cursorFor(Area area);
    static Qt::Edges edgesFor(Area area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followTarget();
    void updateVisibility();
    void updateAreas();

    QWidget *m_target = nullptr;
    QPoint m_pressGlobalPos;
    QRect m_startGeometry;
    QRect m_inner, m_top, m_left, m_bottom, m_right, m_topLeft, m_topRight, m_bottomLeft,
        m_bottomRight;
    Area m_activeArea = None;
};
