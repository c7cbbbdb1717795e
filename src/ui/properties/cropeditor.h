#pragma once

#include "core/time.h"
#include "document/types.h"

#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QWidget>
#include <functional>

class ResizerOverlay;
class VorButton;

// The crop rectangle of a video or photo clip over the clip's current source frame, as the
// user sees it (turned and mirrored). The rectangle is kept in relative coordinates of the
// decoded frame; "Keep project aspect" holds it at the project's aspect ratio.
class CropEditor : public QWidget
{
    Q_OBJECT

public:
    struct Params
    {
        QString clipUuid;
        QString sourcePath;
        QSize sourceSize;
        int sourceRotation = 0;
        Time mediaTime = Time(0);
        int clipType = Enums::UndefinedClip;
        QRectF clipCrop;
        ClipProperties::RotateFlipStruct rotateFlip;
        double docAspect = 16.0 / 9.0;

        // The clip uuid takes no part: another clip with equal values shows the same.
        bool operator==(const Params &other) const;
        bool operator!=(const Params &other) const { return !(*this == other); }
    };

    // The picture to show, of the asked size; a null pixmap when none is ready yet.
    using FrameSource = std::function<QPixmap(const QSize &)>;

    explicit CropEditor(QWidget *parent = nullptr);
    ~CropEditor() override;

    void setParams(Params params);
    Params params() const;
    void setCropRect(const QRectF &rect);
    QRectF cropRect() const;
    // Owned by the caller's layout, as the crop page places it beside the editor.
    VorButton *keepAspectCheckBox() const;

    // The player's current source frame unless replaced (tests, previews).
    void setFrameSource(FrameSource source);
    QRectF workingRect() const;
    ResizerOverlay *overlay() const;
    QPixmap lastFrame() const;

    void retranslate();
    void applyStyle();

signals:
    void changeStarted();
    void changeFinished();
    void cropRectChanged(const QRectF &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Private;
    Private *d;
};
