#pragma once

#include "thumbcache.h"
#include "thumbparams.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QVector>

class ThumbGeneratorProducer;
class ThumbProducer;
class VorPixmapCache;

class ThumbCache::Private : public QObject
{
    Q_OBJECT

public:
    explicit Private(ThumbCache *owner);
    ~Private() override;

    // The size sources are made at for a request of that size; unset for the natural size.
    QSize sourceSize(const QSize &requested) const;
    ThumbParams sourceParams(const ThumbParams &request) const;
    // The producer of the moment, connected to the result handler on first sight.
    ThumbProducer *producer();
    QString imageCacheFolder() const;

    // The media times of the folder's pictures of an item at a size, read from the folder once.
    QSet<qint64> &folderPositions(const QString &folder, const QString &uuid,
                                  const QSize &pixelSize);
    // Removes the folder's pictures of the item and size at other media times.
    void removeOtherPositions(const QString &folder, const QString &uuid, const QSize &pixelSize,
                              qint64 position);
    QPixmap getSourceMediaPixmap(const ThumbParams &source, bool *generating, QString *waitKey);
    QPixmap scaledThumb(const ThumbParams &request, QString *waitKey, ResultCode *result);
    // Media types go through the caches, every other type gets the no-media placeholder.
    QPixmap mediaThumb(const ThumbParams &request, QString *waitKey, ResultCode *result);
    QPixmap placeholder(const QString &kind, int clipType, const QSize &size, double ratio);
    static QBrush fitGradient(const QBrush &brush, const QSize &size);

    void onGeneratorResult(const QString &key);

    ThumbCache *q;
    ProducerSource producerSource;
    FolderSource folderSource;
    DiskWriter diskWriter;
    // One thread, so that the disk sees the pictures in the order they came.
    QThreadPool diskWrites;
    // The pictures of one image-cache folder by item and size, kept up to date with what this
    // cache writes and removes: a picture not in memory then costs no listing of a folder that
    // holds hundreds of them.
    QString listedFolder;
    QHash<QString, QSet<qint64>> listedPositions;
    QPointer<ThumbProducer> connectedProducer;
    ThumbGeneratorProducer *engineProducer = nullptr;

    VorPixmapCache *simpleCache;
    VorPixmapCache *sourceCache;
    VorPixmapCache *scaledCache;

    QSet<QString> invalidPaths;
    QHash<QString, QPersistentModelIndex> waitingIndexes;
    QHash<QString, QVector<QPointer<QWidget>>> waitingWidgets;

    QSize standardSize;
    double libraryPositionFactor = 0.1;
    QFont placeholderFont;
    QColor placeholderColor;
    QString generatingText;
};
