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
