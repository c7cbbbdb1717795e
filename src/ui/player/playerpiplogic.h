#pragma once

#include "core/time.h"
#include "document/types.h"

#include <QObject>
#include <QSharedPointer>
#include <memory>

class DocClip;
class Document;
class Player;
class PipToolbar;
class RenderContainer;
class ResizerOverlay;
class TimeSlider;
class QWidget;

// Edits a picture-in-picture clip (or a sticker) over the preview: a rectangle on the picture
// for its place and size, a shape bar above it and the position slider's trim handles for its
// start and length. Every edit is an undoable property change; one drag is one undo step.
class PlayerPipLogic : public QObject
{
    Q_OBJECT

public:
    PlayerPipLogic(Player *player, TimeSlider *slider, RenderContainer *renderContainer);
    ~PlayerPipLogic() override;

    // Binds the clip (null unbinds); the shape bar shows only with showToolbar.
    void setPipClip(Document *document, QSharedPointer<const DocClip> clip, bool showToolbar);
    QSharedPointer<const DocClip> pipClip() const;
    // True when the clip lists the edited clip among its linked clips.
    bool isLinkedTo(const QSharedPointer<const DocClip> &clip) const;
    // [position, end - 100 ms] of the edited clip; [0, 0] without one or for a shorter clip.
    TimePair trimRange() const;
    Time maxTrimDuration() const;

    void setToolbarParent(QWidget *parent);
    void applyStyle();

    ResizerOverlay *overlay() const;
    PipToolbar *toolbar() const;

    // Width / height that a shape keeps on the picture for the clip: the clip's frame (turned
    // by its rotation) for SourceAspect, else square.
    static double shapeAspect(const DocClip &clip, Enums::PiPShapeType shape);

signals:
    void resizerChangeStarted();
    void resizerChangeFinished();
    void updateSliderNeeded();

private:
    class Private;
    std::unique_ptr<Private> d;
};
