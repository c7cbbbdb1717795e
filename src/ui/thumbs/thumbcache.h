#pragma once

#include "document/types.h"

#include <QBrush>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <functional>

class QImage;
class QModelIndex;
class QWidget;
class ThumbGenerator;
class ThumbProducer;

// Every picture a view shows for a piece of media: a video frame at a media time, an audio
// file's cover, a photo, or a colour swatch. Answers at once, from memory, from the project's
// disk cache or with a placeholder, and asks the background producer for what is missing; the
// views that asked are told to repaint when it arrives. GUI thread only; the pictures it keeps on
// disk are written by a thread of its own.
class ThumbCache : public QObject
{
    Q_OBJECT

public:
    enum ResultCode { Ok = 0, Generating = 1, NoThumb = 2 };

    // The producer that requests go to, asked at each request; may return null.
    using ProducerSource = std::function<ThumbProducer *()>;
    // The current project's image-cache folder, or empty when there is no project.
    using FolderSource = std::function<QString()>;
    // Writes a delivered video picture to the disk cache; called on the cache's writer thread.
    using DiskWriter =
        std::function<bool(const QString &folder, const QString &uuid, const QSize &pixelSize,
                           qint64 position, const QImage &image)>;

    // Requests go to the engine's generator of the moment, so the argument is not kept.
    explicit ThumbCache(ThumbGenerator *generator, QObject *parent = nullptr);
    ~ThumbCache() override;

    // The one cache of the program, the UI root's.
    static ThumbCache *instance();

    // Replace the engine and the current project as the cache sees them (tests, tools).
    void setProducerSource(const ProducerSource &source);
    void setFolderSource(const FolderSource &source);
    void setDiskWriter(const DiskWriter &writer);

    QPixmap mediaThumbForClipWidget(const QString &uuid, const QString &filePath,
                                    Enums::ClipType clipType, const QSize &size,
                                    double devicePixelRatio, qint64 position, bool vFlip,
                                    bool hFlip, int angle, QWidget *requester,
                                    ResultCode *result = nullptr);
    QPixmap mediaThumbForModelIndex(const QModelIndex &index, const QSize &size,
                                    double devicePixelRatio, ResultCode *result = nullptr);
    QPixmap colorThumb(const QString &id, const QBrush &brush, const QSize &size,
                       double devicePixelRatio);
    QPixmap generatingThumb(int clipType, const QSize &size, double devicePixelRatio);
    QPixmap noMediaThumb(int clipType, const QSize &size, double devicePixelRatio);

    // Limits in megabytes.
    void setSimpleCacheLimit(int megabytes);
    void setSourceCacheLimit(int megabytes);
    void setScaledCacheLimit(int megabytes);
    int simpleCacheLimit() const;
    int sourceCacheLimit() const;
    int scaledCacheLimit() const;

    // The fraction of a library item's duration at which its picture is taken.
    double libraryThumbPositionFactor() const;
    void setLibraryThumbPositionFactor(double factor);

    virtual void applyStyle();
    virtual void retranslate();

private:
    class Private;
    Private *d;
};
