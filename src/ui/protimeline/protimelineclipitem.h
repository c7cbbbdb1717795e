#pragma once

#include "document/types.h"
#include "ui/protimeline/protimelineabstractitem.h"

#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

class DocClip;
class ProTimelineTrackItem;

// One clip on a row of the multi-track timeline: x is the clip's position and the width its
// duration, in frames. It paints the clip with its transitions (or fades) and label, and tells
// the view which zone of the clip lies under a point.
class ProTimelineClipItem : public ProTimelineAbstractItem
{
public:
    enum HitZone {
        FadeInHandle = 0,
        FadeInArea = 1,
        FadeOutHandle = 2,
        FadeOutArea = 3,
        LeftEdge = 4,
        RightEdge = 5,
        Body = 6,
        Outside = 7
    };

    static constexpr int VideoPartHeight = 47;
    static constexpr int AudioStripHeight = 22;

    ProTimelineClipItem(ProTimelineAbstractItem *trackRow, const QSharedPointer<DocClip> &clip);
    ~ProTimelineClipItem() override;

    static int defaultHeight(Enums::ClipType type);
    static QBrush defaultBrush(Enums::ClipType type);

    // The document's clip: asked of the scene when it serves clips, else the clip the item was
    // made for while it lives. Null once it is gone.
    QSharedPointer<DocClip> clip() const;
    Enums::ClipType clipType() const { return m_clipType; }
    QString clipUuid() const { return m_clipUuid; }
    QString libraryUuid() const { return m_libraryUuid; }
    bool isMediaClip() const;
    bool isTrackMuted() const;
    bool isSoleSelected() const { return m_soleSelected; }

    HitZone hitZone(const QPointF &scenePos, const QTransform &viewTransform, bool = false) const;

    QRectF videoRect() const;
    QRectF audioRect() const;
    QRectF leftTransitionRect() const;
    QRectF rightTransitionRect() const;

    TransitionInfo leftTransition() const { return m_leftTransition; }
    TransitionInfo rightTransition() const { return m_rightTransition; }
    void setLeftTransition(const TransitionInfo &info);
    void setRightTransition(const TransitionInfo &info);
    void changeLeftTransition(const TransitionInfo &info);
    void changeRightTransition(const TransitionInfo &info);
    void restoreLeftTransition();
    void restoreRightTransition();
    void setLeftTransitionLength(double frames);
    void setRightTransitionLength(double frames);

    double leftTrim() const { return m_leftTrim; }
    double rightTrim() const { return m_rightTrim; }
    void setLeftTrim(double frames);
    void setRightTrim(double frames);
    // A trim drag moves one edge to x; the trim on that side and the width change by the same
    // length, the other edge stays. An edge goes no further than the clip's media reaches.
    void trimLeftTo(double x);
    void trimRightTo(double x);
    // The furthest x each edge can be dragged to before the media runs out; unbounded for
    // clips without a media length of their own (photos, colours, captions).
    double leftEdgeLimit() const;
    double rightEdgeLimit() const;

    QString customTitle() const { return m_customTitle; }
    void setCustomTitle(const QString &title);

    int dropZone() const { return m_dropZone; }
    void setDropZone(int zone);

    bool updateToolTip(const QPointF &scenePos, const QTransform &viewTransform);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    // How the clip's media meets the timeline: media frames per frame, and which trim lies at
    // the left edge.
    struct MediaMapping
    {
        bool bounded = false;
        double speed = 1.0;
        bool reversed = false;
    };
    MediaMapping mediaMapping() const;
    ProTimelineTrackItem *trackRow() const;
    QRect deviceRect(const QRectF &rect, const QTransform &transform, const QPoint &origin) const;
    void paintLabel(QPainter *painter, const QRect &picture, bool muted);
    void paintTransitionCurves(QPainter *painter, const QRect &area, const QRect &lowerArea,
                               bool editableLook, const QColor &rising,
                               const QColor &falling) const;
    void paintFadeHandles(QPainter *painter, const QRect &whole, const QRect &left,
                          const QRect &right) const;

    QString m_clipUuid;
    QString m_libraryUuid;
    Enums::ClipType m_clipType = Enums::UndefinedClip;
    QWeakPointer<DocClip> m_clip;
    bool m_soleSelected = false;
    int m_dropZone = 0;
    QString m_customTitle;
    double m_leftTrim = 0.0;
    double m_rightTrim = 0.0;
    TransitionInfo m_leftTransition;
    TransitionInfo m_rightTransition;
    TransitionInfo m_previousLeftTransition;
    TransitionInfo m_previousRightTransition;
};
