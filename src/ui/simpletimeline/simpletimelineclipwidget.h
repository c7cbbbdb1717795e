#pragma once

#include "core/time.h"
#include "document/types.h"
#include "ui/thumbs/thumbcache.h"
#include "ui/widgets/abstractclipwidget.h"
#include "uienums.h"

#include <QDebug>
#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <memory>

class DocClip;
class Document;
class QPainter;

// The tile of one clip on the storyboard: a graphic tile for videos, photos and colours, an
// audio tile for sound. It shows the clip, carries badges for its crop, motion, filters and
// duration and the transition button towards the next clip, and turns the user's gestures into
// requests that name the clip by uuid; the storyboard carries them out. Only the crop presets
// are written here, as undoable edits of the document.
class SimpleTimelineClipWidget : public AbstractClipWidget
{
    Q_OBJECT

public:
    SimpleTimelineClipWidget(Document *document, QSharedPointer<DocClip> clip, QWidget *parent,
                             QWidget *transitionButtonParent);
    ~SimpleTimelineClipWidget() override;

    QSharedPointer<DocClip> docClip() const;
    QString clipUuid() const;
    // The uuid of the caption clip shown on the tile, empty without one.
    QString captionClipUuid() const;
    Enums::ClipType clipType() const;
    QString libraryUuid() const;
    Time position() const;
    Time duration() const;
    Time end() const;
    Time visibleStart() const;
    Time visibleEnd() const;
    double speed() const;
    bool isLoop() const;
    bool isMediaMissing() const;

    void onClipPropertyChanged(const QString &key, const QVariant &value);
    void onDocumentDurationChanged();
    void setBlurProgress(double progress);
    void setHasNextClip(bool hasNextClip);
    void raiseTransitionButton();

    // The size that shows the whole tile: its title, handle and duration label.
    QSize fullAudioTileSize() const;
    QString toolTipText(const QPoint &pos) const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QRect closeButtonRect() const override;
    void applyStyle() override;
    void retranslate() override;

signals:
    void duplicateClicked(QString clipUuid);
    void changeClipPropertyRequest(QString clipUuid, QString property, QVariant value);
    void showPropertyPageRequest(QString clipUuid, UiEnums::Page page);
    void transitionPreviewClicked();
    void thumbGeneratingDone();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showContextMenu();
    void paintSilenceStripes(QPainter *painter) const;
    QPixmap paintThumbnail(QPainter *painter, const QHash<QString, QVariant> &props, bool reversed,
                           ThumbCache::ResultCode *code);
    void paintColumnLines(QPainter *painter) const;
    void paintAudioTitle(QPainter *painter, QRect textRect);
    void paintCaption(QPainter *painter, Enums::ClipType type, bool thumbReady);

    class Private;
    std::unique_ptr<Private> d;

    friend class AudioMoveHandle;
    friend class AudioPopup;
};

QDebug operator<<(QDebug debug, const SimpleTimelineClipWidget *tile);
