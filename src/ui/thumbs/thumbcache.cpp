/*
 * Turns thumbnail requests from clip widgets and media-library rows into pixmaps, and falls back
 * to drawn placeholders while a picture is still being made or cannot be made. A request is first
 * looked up in the scaled cache. On a miss, the source picture is taken from the source cache,
 * from the on-disk cache (video only), or asked of a ThumbProducer; the source is then flipped,
 * turned and cover-cropped to the asked size. Requests the producer still owes are remembered by
 * key as waiting widgets or model indexes. onGeneratorResult stores each result, starts its disk
 * write on a single worker and repaints the waiters, which then ask again and hit the cache.
 * applyStyle() and retranslate() must run before placeholders are drawn, since they set the font,
 * colour, text and standard size these use.
 */
#include "thumbcache.h"

#include "application.h"
#include "core/core.h"
#include "core/time.h"
#include "project/documentsstorage.h"
#include "repositories/medialibrarymodel.h"
#include "shared/logger.h"
#include "thumbcache_p.h"
#include "thumbdiskcache.h"
#include "thumbgeneratorproducer.h"
#include "thumbproducer.h"
#include "ui.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/painting/vorpixmapcache.h"
#include "vordesktopapp/vorstyle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>
#include <QWidget>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource set is loaded from this free
// function.
static void initThumbResources()
{
    Q_INIT_RESOURCE(thumbs);
}

namespace {

// Limits passed to VorPixmapCache::setCacheLimit, in the megabytes the public setters also take.
constexpr int kSimpleCacheMb = 10;
constexpr int kSourceCacheMb = 100;
constexpr int kScaledCacheMb = 50;
// Above these times a lookup is logged: as a warning for clip widgets, and at debug level for
// library rows.
constexpr qint64 kSlowClipThumbMs = 30;
constexpr qint64 kSlowLibraryThumbMs = 100;
// Hover frames replace the library thumbnail only after the pointer has rested this long on the
// row.
constexpr qint64 kHoverPreviewDelayMs = 500;

// These stand in for the file path in placeholder keys, so the two placeholder kinds of one type
// and size are cached apart.
const char kGeneratingKind[] = "Generating";
const char kNoThumbKind[] = "NoThumb";

// Only these types have pictures made from the file; every other type goes straight to the
// no-media placeholder.
bool isGeneratedType(int clipType)
{
    return clipType == Enums::VideoClip || clipType == Enums::AudioClip ||
           clipType == Enums::PhotoClip;
}

// The part of size x ratio centred in the picture scaled to cover it.
QPixmap coverCrop(const QPixmap &picture, const QSize &size, double ratio)
{
    const QSize pixels = size * ratio;
    const QPixmap scaled =
        picture.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap result =
        scaled.copy(VorPainting::alignedRect(Qt::AlignCenter, scaled.rect(), pixels));
    result.setDevicePixelRatio(ratio);
    return result;
}

QString engineImageCacheFolder()
{
    // Any missing link (no application, no current document or no storage) gives an empty folder,
    // and an empty folder turns the disk cache off.
    Application *app = Application::instance();
    Document *document = app ? app->currentDocument() : nullptr;
    if (!document || !app->documentsStorage())
        return QString();
    return app->documentsStorage()->imageCacheFolderPath(document);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Private

ThumbCache::Private::Private(ThumbCache *owner)
    : QObject(owner),
      q(owner),
      simpleCache(new VorPixmapCache(this)),
      sourceCache(new VorPixmapCache(this)),
      scaledCache(new VorPixmapCache(this))
{
    initThumbResources();
    simpleCache->setCacheLimit(kSimpleCacheMb);
    sourceCache->setCacheLimit(kSourceCacheMb);
    scaledCache->setCacheLimit(kScaledCacheMb);
    // The producer wrapper is rebuilt whenever the core's generator is not the one it wraps,
    // including when the generator becomes null; the old wrapper is deleted first.
    producerSource = [this]() -> ThumbProducer * {
        ThumbGenerator *generator = core::instance()->thumbGenerator();
        if (!engineProducer || engineProducer->generator() != generator) {
            delete engineProducer;
            engineProducer = generator ? new ThumbGeneratorProducer(generator, this) : nullptr;
        }
        return engineProducer;
    };
    folderSource = &engineImageCacheFolder;
    diskWriter = &ThumbDiskCache::save;
    // One thread means the cache files are written one at a time.
    diskWrites.setMaxThreadCount(1);
}

ThumbCache::Private::~Private()
{
    // Pictures not yet on disk are only made again next time; the one being written finishes.
    diskWrites.clear();
    diskWrites.waitForDone();
}

// Example with a 160x90 standard size: 100x60 gives 160x90, 200x120 gives an invalid QSize, and an
// empty request stays empty. An empty result makes scaledThumb hand back the source as it is.
QSize ThumbCache::Private::sourceSize(const QSize &requested) const
{
    if (requested.isEmpty())
        return requested;
    if (requested.width() < standardSize.width() || requested.height() < standardSize.height())
        return standardSize;
    return QSize();
}

// Flips and angle are cleared so that every turned variant of one item shares a single source
// picture; scaledThumb applies them afterwards.
ThumbParams ThumbCache::Private::sourceParams(const ThumbParams &request) const
{
    ThumbParams source = request;
    source.vFlip = false;
    source.hFlip = false;
    source.angle = 0;
    source.size = sourceSize(request.size);
    return source;
}

// Signals are connected only the first time a given producer is seen, so each result reaches
// onGeneratorResult once.
ThumbProducer *ThumbCache::Private::producer()
{
    ThumbProducer *current = producerSource ? producerSource() : nullptr;
    if (current && current != connectedProducer) {
        connectedProducer = current;
        // The producer announces from its worker threads: the results come here queued.
        connect(current, &ThumbProducer::imageReady, this, &Private::onGeneratorResult);
        connect(current, &ThumbProducer::failed, this, &Private::onGeneratorResult);
    }
    return current;
}

QString ThumbCache::Private::imageCacheFolder() const
{
    return folderSource ? folderSource() : QString();
}

// The disk listing is read once per folder and then kept up to date by hand. The returned set is
// created empty when nothing is listed for the uuid and size, and callers insert into it or erase
// from it.
QSet<qint64> &ThumbCache::Private::folderPositions(const QString &folder, const QString &uuid,
                                                   const QSize &pixelSize)
{
    const auto key = [](const QString &id, const QSize &size) {
        return QStringLiteral("%1 %2x%3").arg(id).arg(size.width()).arg(size.height());
    };
    if (folder != listedFolder) {
        listedFolder = folder;
        listedPositions.clear();
        for (const ThumbDiskCache::Entry &entry : ThumbDiskCache::list(folder))
            listedPositions[key(entry.uuid, entry.pixelSize)].insert(entry.position);
    }
    return listedPositions[key(uuid, pixelSize)];
}

void ThumbCache::Private::removeOtherPositions(const QString &folder, const QString &uuid,
                                               const QSize &pixelSize, qint64 position)
{
    // When ThumbDiskCache gives no file name for these values, nothing is removed.
    if (ThumbDiskCache::fileName(uuid, pixelSize, position).isEmpty())
        return;
    QSet<qint64> &positions = folderPositions(folder, uuid, pixelSize);
    for (auto it = positions.begin(); it != positions.end();) {
        if (*it == position) {
            ++it;
            continue;
        }
        ThumbDiskCache::remove(folder, {uuid, pixelSize, *it});
        it = positions.erase(it);
    }
}

// The checks run from cheapest to dearest: the invalid-path mark, the memory cache, the file's
// existence, a pending request, the disk cache, and finally a new request. A null result with
// *generating true means a picture may still come, and a non-empty *waitKey names the key to wait
// on.
QPixmap ThumbCache::Private::getSourceMediaPixmap(const ThumbParams &source, bool *generating,
                                                  QString *waitKey)
{
    *generating = true;
    waitKey->clear();
    const QString key = source.key();

    // Paths marked here, or by a failed generation, are refused without touching the disk again.
    if (invalidPaths.contains(source.filePath)) {
        qCDebug(lcThumbCache) << key << "marked as invalid";
        *generating = false;
        return QPixmap();
    }
    QPixmap pixmap;
    if (sourceCache->find(key, &pixmap)) {
        qCDebug(lcThumbCache) << key << "found in source cache";
        return pixmap;
    }
    if (source.filePath.isEmpty()) {
        qCWarning(lcThumbCache) << "Media uuid is empty";
        *generating = false;
        return QPixmap();
    }
    if (!QFileInfo::exists(source.filePath)) {
        invalidPaths.insert(source.filePath);
        qCWarning(lcThumbCache) << "File path not exists" << source.filePath;
        *generating = false;
        return QPixmap();
    }

    ThumbProducer *maker = producer();
    // The request is already queued; returning its key lets a second caller wait on it as well,
    // without asking twice.
    if (maker && maker->isPending(key)) {
        qCDebug(lcThumbCache) << key << "already sheduled";
        *waitKey = key;
        return QPixmap();
    }

    const QSize pixelSize = source.pixelSize();
    if (source.clipType == Enums::VideoClip) {
        const QString folder = imageCacheFolder();
        if (!folder.isEmpty()) {
            bool exists = false;
            const QImage image =
                ThumbDiskCache::load(folder, source.uuid, pixelSize, source.position, &exists);
            // A disk hit is promoted to the memory cache at the request's ratio, so the next
            // lookup does not read the file.
            if (!image.isNull()) {
                pixmap = QPixmap::fromImage(image);
                pixmap.setDevicePixelRatio(source.devicePixelRatio);
                sourceCache->insert(key, pixmap);
                return pixmap;
            }
            // The pictures of this item and size at other media times are of no more use.
            if (!exists)
                removeOtherPositions(folder, source.uuid, pixelSize, source.position);
        }
    }

    if (!maker) {
        // No engine to ask: nothing will come, so nobody should wait for it.
        *generating = false;
        return QPixmap();
    }
    *waitKey = key;
    switch (source.clipType) {
    case Enums::VideoClip:
        maker->requestVideoThumb(source.filePath, source.position, key, pixelSize,
                                 Qt::KeepAspectRatioByExpanding);
        break;
    case Enums::AudioClip:
        maker->requestAudioThumb(source.filePath, key, pixelSize, Qt::KeepAspectRatioByExpanding);
        break;
    case Enums::PhotoClip:
        maker->requestPhotoThumb(source.filePath, key, pixelSize, Qt::KeepAspectRatioByExpanding);
        break;
    default:
        break;
    }
    qCDebug(lcThumbCache) << key << "shedule";
    return QPixmap();
}

// A null source becomes a placeholder: Generating while something is pending, else NoThumb. Only
// real pictures are stored in the scaled cache, so a placeholder is replaced on the next call once
// the source arrives.
QPixmap ThumbCache::Private::scaledThumb(const ThumbParams &request, QString *waitKey,
                                         ResultCode *result)
{
    waitKey->clear();
    const QString key = request.key();
    QPixmap pixmap;
    if (scaledCache->find(key, &pixmap)) {
        *result = Ok;
        return pixmap;
    }

    const ThumbParams source = sourceParams(request);
    bool generating = false;
    const QPixmap sourcePixmap = getSourceMediaPixmap(source, &generating, waitKey);
    if (sourcePixmap.isNull()) {
        if (generating) {
            *result = Generating;
            return q->generatingThumb(request.clipType, request.size, request.devicePixelRatio);
        }
        *result = NoThumb;
        return q->noMediaThumb(request.clipType, request.size, request.devicePixelRatio);
    }

    *result = Ok;
    if (source.size.isEmpty())
        return sourcePixmap;

    QPixmap turned = sourcePixmap;
    // QPixmap::transformed moves its result into its own bounding box, so the flips and the
    // rotation set the picture while the translations leave no offset.
    if (request.angle != 0 || request.hFlip || request.vFlip) {
        QTransform transform;
        if (request.hFlip) {
            transform.scale(-1, 1);
            transform.translate(-1, 0);
        }
        if (request.vFlip) {
            transform.scale(1, -1);
            transform.translate(0, -1);
        }
        transform.translate(-0.5, -0.5);
        transform.rotate(request.angle);
        transform.translate(0.5, 0.5);
        turned = sourcePixmap.transformed(transform, Qt::FastTransformation);
    }
    // Cropping after the turn fills the asked size whatever the angle; a 90-degree turn of a 16:9
    // source is cropped from its portrait shape.
    pixmap = coverCrop(turned, request.size, request.devicePixelRatio);
    scaledCache->insert(key, pixmap);
    return pixmap;
}

// On return, *result is always set and *waitKey is empty unless a generated picture is awaited.
QPixmap ThumbCache::Private::mediaThumb(const ThumbParams &request, QString *waitKey,
                                        ResultCode *result)
{
    if (isGeneratedType(request.clipType))
        return scaledThumb(request, waitKey, result);
    waitKey->clear();
    *result = NoThumb;
    return q->noMediaThumb(request.clipType, request.size, request.devicePixelRatio);
}

QPixmap ThumbCache::Private::placeholder(const QString &kind, int clipType, const QSize &size,
                                         double ratio)
{
    ThumbParams params;
    params.filePath = kind;
    params.clipType = clipType;
    // An empty size means the standard size, and the standard size also goes into the key, so both
    // forms share one entry.
    params.size = size.isEmpty() ? standardSize : size;
    params.devicePixelRatio = ratio;
    const QString key = params.key();
    QPixmap pixmap;
    if (simpleCache->find(key, &pixmap))
        return pixmap;

    pixmap = VorPainting::filledPixmap(params.size, ratio, Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // The opacity dims both the text and the icon.
    painter.setOpacity(0.3);
    const QRect rect(QPoint(0, 0), params.size);
    if (kind == QLatin1String(kGeneratingKind)) {
        painter.setFont(placeholderFont);
        painter.setPen(placeholderColor);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, generatingText);
    } else {
        const char *name = clipType == Enums::AudioClip   ? ":/svg/thumb-no-audio.svg"
                           : clipType == Enums::PhotoClip ? ":/svg/thumb-no-photo.svg"
                                                          : ":/svg/thumb-no-video.svg";
        const VorIcon icon = VorIconsProvider::instance()->icon(name);
        // The icon fits within half of each side, keeping its shape: for 160x90 it fits inside an
        // 80x45 box.
        const QSize iconSize = icon.size().scaled(
            qRound(params.size.width() * 0.5), qRound(params.size.height() * 0.5),
            Qt::KeepAspectRatio);
        icon.paint(&painter, rect, Qt::AlignCenter, iconSize, QColor(), VorPainting::Normal);
    }
    painter.end();
    simpleCache->insert(key, pixmap);
    return pixmap;
}

// Gradient coordinates are taken as fractions of the shorter side and then centred. Example: start
// (0,0) and stop (1,0) on 200x100 give (0,0) to (100,0), with midpoint (50,0); the shift of
// (50,50) places the gradient from (50,50) to (150,50). A non-gradient brush is returned
// unchanged, and a gradient that is not linear gives an empty linear one.
QBrush ThumbCache::Private::fitGradient(const QBrush &brush, const QSize &size)
{
    const QGradient *gradient = brush.gradient();
    if (!gradient)
        return brush;
    if (gradient->type() != QGradient::LinearGradient)
        return QBrush(QLinearGradient());
    const auto *linear = static_cast<const QLinearGradient *>(gradient);
    const double side = qMin(size.width(), size.height());
    const QPointF start = linear->start() * side;
    const QPointF stop = linear->finalStop() * side;
    const QPointF shift = QPointF(size.width() / 2.0, size.height() / 2.0) - (start + stop) / 2.0;
    QLinearGradient fitted(start + shift, stop + shift);
    fitted.setStops(linear->stops());
    return QBrush(fitted);
}

void ThumbCache::Private::onGeneratorResult(const QString &key)
{
    // Results nobody waits for are dropped; this is why mediaThumbForClipWidget makes the waiting
    // entry even without a widget.
    if (!waitingIndexes.contains(key) && !waitingWidgets.contains(key))
        return;
    ThumbProducer *from = qobject_cast<ThumbProducer *>(sender());
    // A null sender leaves the producer last connected in producer() to supply the image.
    if (!from)
        from = connectedProducer;
    QImage image = from ? from->image(key) : QImage();
    // The key is parsed back into the request's values: uuid, path, type, position and ratio.
    const ThumbParams params = ThumbParams::fromKey(key);

    if (!image.isNull()) {
        // Pictures may come larger than asked (video frames at their own thumbnail size): the
        // source is kept, and written, at the size its key names.
        const QSize pixelSize = params.pixelSize();
        if (!pixelSize.isEmpty() && !ThumbDiskCache::fitsName(image.size(), pixelSize))
            image = image.scaled(pixelSize, Qt::KeepAspectRatioByExpanding,
                                 Qt::SmoothTransformation);
        if (params.clipType == Enums::VideoClip && !params.uuid.isEmpty()) {
            const QString folder = imageCacheFolder();
            // Encoding and writing the file would hold up the views' repaint; a cache file
            // that a crash loses is only made again.
            if (!folder.isEmpty() && diskWriter) {
                // The position is listed before the write finishes, so a later
                // removeOtherPositions keeps this file and can clear it with the others.
                folderPositions(folder, params.uuid, pixelSize).insert(params.position);
                diskWrites.start([writer = diskWriter, folder, uuid = params.uuid, pixelSize,
                                  position = params.position,
                                  image] { writer(folder, uuid, pixelSize, position, image); });
            }
        }
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(params.devicePixelRatio);
        sourceCache->insert(key, pixmap);
        // Once the pixmap is cached here, the producer is told to let go of its copy.
        from->forget(key);
    } else if (!params.filePath.isEmpty()) {
        // An empty image counts as a failure, and the path is refused from now on.
        invalidPaths.insert(params.filePath);
    }

    // take() removes the entries, so each waiter is told once. Invalid indexes, such as rows
    // removed meanwhile, and destroyed widgets are skipped.
    const QPersistentModelIndex index = waitingIndexes.take(key);
    if (index.isValid() && index.model()) {
        auto *model = const_cast<QAbstractItemModel *>(index.model());
        // The view repaints the row, asks again, and now finds the source in the cache.
        emit model->dataChanged(index, index, {Qt::DisplayRole});
    }
    const QVector<QPointer<QWidget>> widgets = waitingWidgets.take(key);
    for (const QPointer<QWidget> &widget : widgets) {
        if (widget)
            widget->update();
    }
}

// ---------------------------------------------------------------------------------------------
// ThumbCache

ThumbCache::ThumbCache(ThumbGenerator *generator, QObject *parent)
    : QObject(parent), d(new Private(this))
{
    Q_UNUSED(generator)
}

ThumbCache::~ThumbCache() = default;

ThumbCache *ThumbCache::instance()
{
    // Null when the VorUi instance is not a Ui.
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    return ui ? ui->thumbCache() : nullptr;
}

// The three setters replace the defaults set up in Private's constructor and take effect on the
// next lookup.
void ThumbCache::setProducerSource(const ProducerSource &source)
{
    d->producerSource = source;
}

void ThumbCache::setFolderSource(const FolderSource &source)
{
    d->folderSource = source;
}

void ThumbCache::setDiskWriter(const DiskWriter &writer)
{
    d->diskWriter = writer;
}

QPixmap ThumbCache::mediaThumbForClipWidget(const QString &uuid, const QString &filePath,
                                            Enums::ClipType clipType, const QSize &size,
                                            double devicePixelRatio, qint64 position, bool vFlip,
                                            bool hFlip, int angle, QWidget *requester,
                                            ResultCode *result)
{
    QElapsedTimer timer;
    timer.start();
    ThumbParams request;
    request.uuid = uuid;
    request.filePath = filePath;
    request.clipType = clipType;
    request.size = size;
    request.devicePixelRatio = devicePixelRatio;
    request.position = position;
    request.vFlip = vFlip;
    request.hFlip = hFlip;
    request.angle = angle;
    QString waitKey;
    ResultCode code = NoThumb;
    const QPixmap pixmap = d->mediaThumb(request, &waitKey, &code);
    if (!waitKey.isEmpty()) {
        // The entry is made even without a widget: a result is taken in only when someone
        // waits for it.
        QVector<QPointer<QWidget>> &waiting = d->waitingWidgets[waitKey];
        // A widget is listed once per key, however often it asks while the picture is pending.
        if (requester && !waiting.contains(requester))
            waiting.append(requester);
    }
    if (result)
        *result = code;
    const qint64 elapsed = timer.elapsed();
    if (elapsed > kSlowClipThumbMs)
        qCWarning(lcThumbCache) << "! Read thumb is very long:" << elapsed
                                << "msec. File path:" << filePath;
    return pixmap;
}

QPixmap ThumbCache::mediaThumbForModelIndex(const QModelIndex &index, const QSize &size,
                                            double devicePixelRatio, ResultCode *result)
{
    QElapsedTimer timer;
    timer.start();
    const int clipType = index.data(MediaLibraryModel::ClipTypeRole).toInt();
    const QString path = index.data(MediaLibraryModel::DecodePathRole).toString();

    const qint64 hoverStart = index.data(MediaLibraryModel::HoverStartRole).toLongLong();
    // The hover frame needs a preview-capable row, a recorded hover start, previews enabled and
    // the delay passed. The frame is cropped each time and never cached; when there is no producer
    // or no frame, the normal thumbnail follows.
    if (index.data(MediaLibraryModel::HasHoverPreviewRole).toBool() && hoverStart != 0 &&
        index.data(MediaLibraryModel::HoverPreviewEnabledRole).toBool() &&
        QDateTime::currentMSecsSinceEpoch() - hoverStart > kHoverPreviewDelayMs) {
        if (ThumbProducer *maker = d->producer()) {
            maker->setPreviewSource(path);
            const QImage frame = maker->nextPreviewImage();
            if (!frame.isNull()) {
                if (result)
                    *result = Ok;
                return coverCrop(QPixmap::fromImage(frame), size, devicePixelRatio);
            }
        }
    }

    const Time duration = index.data(MediaLibraryModel::DurationRole).value<Time>();
    ThumbParams request;
    request.uuid = index.data(MediaLibraryModel::UuidRole).toString();
    request.filePath = path;
    request.clipType = clipType;
    request.size = size;
    request.devicePixelRatio = devicePixelRatio;
    // The still comes from that fraction of the duration: with a factor of 0.5, a 10-second clip
    // gives the frame at 5 seconds. An invalid duration gives position 0.
    request.position = duration.isValid() ? (duration * d->libraryPositionFactor).ticks() : 0;
    QString waitKey;
    ResultCode code = NoThumb;
    const QPixmap pixmap = d->mediaThumb(request, &waitKey, &code);
    // Only one index is kept per key; a later row with the same key replaces the earlier one.
    if (!waitKey.isEmpty())
        d->waitingIndexes.insert(waitKey, QPersistentModelIndex(index));
    if (result)
        *result = code;
    const qint64 elapsed = timer.elapsed();
    if (elapsed > kSlowLibraryThumbMs)
        qCDebug(lcThumbCache) << "! Read thumb is more than 100 msec:" << elapsed
                              << "msec. File path:"
                              << index.data(MediaLibraryModel::FilePathRole).toString();
    return pixmap;
}

QPixmap ThumbCache::colorThumb(const QString &id, const QBrush &brush, const QSize &size,
                               double devicePixelRatio)
{
    ThumbParams params;
    params.uuid = id;
    params.filePath = id;
    params.clipType = Enums::ColorClip;
    // As with placeholders, an empty size becomes the standard size before the key is built.
    params.size = size.isEmpty() ? d->standardSize : size;
    params.devicePixelRatio = devicePixelRatio;
    const QString key = params.key();
    QPixmap pixmap;
    if (d->simpleCache->find(key, &pixmap))
        return pixmap;
    pixmap = VorPainting::filledPixmap(params.size, devicePixelRatio, Qt::transparent);
    QPainter painter(&pixmap);
    // The brush's gradient is fitted to this size, as fitGradient describes.
    painter.fillRect(QRect(QPoint(0, 0), params.size), Private::fitGradient(brush, params.size));
    painter.end();
    d->simpleCache->insert(key, pixmap);
    return pixmap;
}

QPixmap ThumbCache::generatingThumb(int clipType, const QSize &size, double devicePixelRatio)
{
    return d->placeholder(QLatin1String(kGeneratingKind), clipType, size, devicePixelRatio);
}

QPixmap ThumbCache::noMediaThumb(int clipType, const QSize &size, double devicePixelRatio)
{
    return d->placeholder(QLatin1String(kNoThumbKind), clipType, size, devicePixelRatio);
}

void ThumbCache::setSimpleCacheLimit(int megabytes)
{
    d->simpleCache->setCacheLimit(megabytes);
}

void ThumbCache::setSourceCacheLimit(int megabytes)
{
    d->sourceCache->setCacheLimit(megabytes);
}

void ThumbCache::setScaledCacheLimit(int megabytes)
{
    d->scaledCache->setCacheLimit(megabytes);
}

int ThumbCache::simpleCacheLimit() const
{
    // The getters return the cache's own cacheLimit() divided by 1024.
    return d->simpleCache->cacheLimit() / 1024;
}

int ThumbCache::sourceCacheLimit() const
{
    return d->sourceCache->cacheLimit() / 1024;
}

int ThumbCache::scaledCacheLimit() const
{
    return d->scaledCache->cacheLimit() / 1024;
}

double ThumbCache::libraryThumbPositionFactor() const
{
    return d->libraryPositionFactor;
}

void ThumbCache::setLibraryThumbPositionFactor(double factor)
{
    d->libraryPositionFactor = factor;
}

void ThumbCache::applyStyle()
{
    VorStyle *style = VorStyle::instance();
    // Placeholders drawn with the old font and colour are dropped below, so they are drawn again
    // in the new style.
    d->placeholderFont = style->font(0, 1005);
    d->placeholderColor = style->color(1010);
    d->simpleCache->clear();
    // Each side is the largest among the three style sizes, taken separately: 120x80 and 100x90
    // give 120x90.
    d->standardSize =
        QSize().expandedTo(style->size(1006)).expandedTo(style->size(1008)).expandedTo(
            style->size(1004));
}

void ThumbCache::retranslate()
{
    // The simple cache holds Generating pictures that show this text, so it is cleared to redraw
    // them in the new language.
    d->generatingText =
        QCoreApplication::translate("MainWindow_MediaLibrary", "Generating thumbnail...");
    d->simpleCache->clear();
}
