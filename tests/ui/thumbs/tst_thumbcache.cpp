/*
 * Tests ThumbCache against FakeThumbProducer and a temporary project folder. The tests cover when
 * a request is made, when an answer comes from memory, disk or a placeholder, what is written or
 * deleted on disk, and how widgets and model items learn that a picture arrived. Each test gets a
 * fresh root, folder and producer from init, and a private cache from makeCache whose disk writer
 * records each finished write's thread. Results are handled on the GUI event loop and written
 * elsewhere, so after each delivery the tests wait on repaints, on forget counts or on writes.
 */
#include "../../common/messagecapture.h"
#include "../../common/programuitestapp.h"
#include "fakethumbproducer.h"
#include "repositories/medialibrarymodel.h"
#include "ui/thumbs/thumbcache.h"
#include "ui/thumbs/thumbdiskcache.h"
#include "ui/thumbs/thumbparams.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QThread>
#include <QTranslator>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace {

const QString kClip = QStringLiteral("{0b9f3c1e-5a4d-4e2b-9c7a-1d2e3f405162}");
const QString kOtherClip = QStringLiteral("{7d1c0e2a-3b4f-4a5e-8f60-718293a4b5c6}");
// The standard source size in logical pixels. At ratio 2 a small tile is requested at 392 x 472,
// and file names carry this size times the ratio.
const QSize kStandard(196, 236);

// A visible widget that counts its repaints.
class PaintCounter : public QWidget
{
public:
    // paints is reset after the first expose, so a later nonzero count means the widget was told
    // to update.
    PaintCounter() { resize(40, 30); }
    int paints = 0;

    // Shown, exposed and painted once; the count starts from there.
    bool showAndSettle()
    {
        show();
        // Returns false instead of waiting forever if the window is never exposed.
        if (!QTest::qWaitForWindowExposed(this, TestWaits::kCeilingMs))
            return false;
        // Lets the first paint happen before the count is cleared.
        QCoreApplication::processEvents();
        paints = 0;
        return true;
    }

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// Left half red, right half blue: flips show.
QImage twoColourFrame(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
    // The blue half takes the remainder, so an odd width gets one more blue column.
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()),
                     Qt::blue);
    return image;
}

QImage imageOf(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Translates only the generating caption. isEmpty returning false keeps the translator in use, and
// an empty result leaves every other text in its source form.
class RenamingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (QByteArray(context) == "MainWindow_MediaLibrary" &&
            QByteArray(source) == "Generating thumbnail...")
            return QStringLiteral("Vorschau wird erstellt...");
        return QString();
    }
};

// name -> size and modification time of everything in a folder tree.
QMap<QString, QString> snapshot(const QString &root)
{
    // Maps each path under root to its size and its modification time to the millisecond, so any
    // new, changed or deleted entry makes the map differ.
    QMap<QString, QString> entries;
    // Hidden and system entries are included, so nothing written under root escapes the
    // comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries.insert(it.filePath(), QString::number(it.fileInfo().size()) + QLatin1Char(' ') +
                                          it.fileInfo().lastModified().toString(Qt::ISODateWithMs));
    }
    return entries;
}

} // namespace

class tst_ThumbCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newVideoIsGeneratedThenAnsweredAndWritten_data();
    void newVideoIsGeneratedThenAnsweredAndWritten();
    void deliveredPicturesAreWrittenOffTheGuiThread();
    void restartAnswersFromDisk();
    void unusableFileIsGeneratedAgain_data();
    void unusableFileIsGeneratedAgain();
    void newMediaTimeRemovesOtherTimesOnly();
    void pictureWrittenThisRunGoesForANewMediaTime();
    void missingPathIsNeverRetried();
    void failedGenerationIsNeverRetriedAndNotifies();
    void emptyPathIsNotMarked();
    void onePendingSourceServesTwoRequesters();
    void destroyedWidgetIsSkipped();
    void largeOrEmptySizeGivesSourceUnscaled_data();
    void largeOrEmptySizeGivesSourceUnscaled();
    void typesWithoutMediaGetPlaceholder_data();
    void typesWithoutMediaGetPlaceholder();
    void flippedClipSharesSourceAndFile();
    void libraryItemUsesPositionFactor();
    void hostileIdsWriteAndDeleteNothing_data();
    void hostileIdsWriteAndDeleteNothing();
    void linkAtTheFileNameIsNotFollowed();
    void colourSwatchFitsGradient();
    void languageChangeRedrawsPlaceholders();
    void uiMakesOneConfiguredCache();

private:
    std::unique_ptr<ThumbCache> makeCache(FakeThumbProducer *producer);
    QString mediaFile(const QString &name);
    QPixmap ask(ThumbCache *cache, const QString &uuid, const QString &path, QSize size,
                double ratio, qint64 position, QWidget *requester, ThumbCache::ResultCode *code,
                bool flip = false, int angle = 0, Enums::ClipType type = Enums::VideoClip);

    // The threads the cache's pictures were written on, one entry per finished write.
    QVector<QThread *> writers() const
    {
        QMutexLocker lock(&m_writesMutex);
        return m_writers;
    }
    // Waits until that many writes have finished, whatever they wrote.
    bool waitForWrites(int count);

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_folder;
    std::unique_ptr<FakeThumbProducer> m_producer;
    mutable QMutex m_writesMutex;
    // Appended from whichever thread the disk writer runs on, hence m_writesMutex.
    QVector<QThread *> m_writers;
};

void tst_ThumbCache::init()
{
    // A fresh root for each test, so files from one test never answer another.
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    // The cache folder sits two levels below the root, so a name that climbs out with ".." still
    // lands inside the tree that snapshot covers.
    m_folder = m_root->filePath(QStringLiteral("project/imagecache"));
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("media"))));
    m_producer.reset(new FakeThumbProducer);
}

void tst_ThumbCache::cleanup()
{
    m_producer.reset();
    m_root.reset();
    QMutexLocker lock(&m_writesMutex);
    // Drops the previous test's thread pointers, so waitForWrites counts from zero.
    m_writers.clear();
}

// Polls every 5 ms for up to 30 s and returns whether the count was reached.
bool tst_ThumbCache::waitForWrites(int count)
{
    QElapsedTimer clock;
    clock.start();
    while (writers().size() < count && clock.elapsed() < 30000)
        QTest::qWait(5);
    return writers().size() >= count;
}

std::unique_ptr<ThumbCache> tst_ThumbCache::makeCache(FakeThumbProducer *producer)
{
    // A parentless cache owned by the test, apart from the application's singleton.
    std::unique_ptr<ThumbCache> cache(new ThumbCache(nullptr));
    cache->setProducerSource([producer] { return producer; });
    const QString folder = m_folder;
    cache->setFolderSource([folder] { return folder; });
    // Wraps the real ThumbDiskCache::save and records the thread only after save returns, so a
    // counted write is a finished one, whether or not it wrote a file.
    cache->setDiskWriter([this](const QString &folder, const QString &uuid, const QSize &size,
                                qint64 position, const QImage &image) {
        const bool written = ThumbDiskCache::save(folder, uuid, size, position, image);
        QMutexLocker lock(&m_writesMutex);
        m_writers.append(QThread::currentThread());
        return written;
    });
    // The placeholders the tests compare against need both the caption and the style in place.
    cache->retranslate();
    cache->applyStyle();
    return cache;
}

// Writes five bytes only if the file is absent, so asking for the same name again keeps its
// content. Returns the path either way.
QString tst_ThumbCache::mediaFile(const QString &name)
{
    const QString path = m_root->filePath(QStringLiteral("media/") + name);
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("media");
    return path;
}

QPixmap tst_ThumbCache::ask(ThumbCache *cache, const QString &uuid, const QString &path,
                            QSize size, double ratio, qint64 position, QWidget *requester,
                            ThumbCache::ResultCode *code, bool flip, int angle,
                            Enums::ClipType type)
{
    // The single flip value is passed for both flag arguments.
    return cache->mediaThumbForClipWidget(uuid, path, type, size, ratio, position, flip, flip,
                                          angle, requester, code);
}

void tst_ThumbCache::newVideoIsGeneratedThenAnsweredAndWritten_data()
{
    QTest::addColumn<double>("ratio");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
}

void tst_ThumbCache::newVideoIsGeneratedThenAnsweredAndWritten()
{
    QFETCH(double, ratio);
    auto cache = makeCache(m_producer.get());
    const QString path = mediaFile(QStringLiteral("a.mp4"));
    PaintCounter widget;
    QVERIFY(widget.showAndSettle());

    ThumbCache::ResultCode code = ThumbCache::Ok;
    // The first ask finds nothing in memory or on disk, so it records one request and returns the
    // generating placeholder.
    const QPixmap first = ask(cache.get(), kClip, path, QSize(168, 94), ratio, 4000, &widget, &code);
    QCOMPARE(code, ThumbCache::Generating);
    QCOMPARE(imageOf(first), imageOf(cache->generatingThumb(Enums::VideoClip, QSize(168, 94), ratio)));
    QCOMPARE(m_producer->requests().size(), 1);
    const FakeThumbProducer::Request request = m_producer->requests().first();
    QCOMPARE(request.kind, QStringLiteral("video"));
    QCOMPARE(request.position, qint64(4000));
    // The source is asked at the standard size times the ratio, expanded to cover it: 392 x 472 at
    // 2x.
    QCOMPARE(request.pixelSize, kStandard * ratio);
    QCOMPARE(request.mode, Qt::KeepAspectRatioByExpanding);

    // The generator's frame comes at its own size, from a worker thread.
    m_producer->deliver(request.key, twoColourFrame(QSize(854, 480)));
    // Nothing is handled off the GUI thread: until the event loop turns, it is still pending.
    QCOMPARE(widget.paints, 0);
    // Asked again before the event loop turns: still generating, and no second request, because
    // the key is pending.
    ask(cache.get(), kClip, path, QSize(168, 94), ratio, 4000, &widget, &code);
    QCOMPARE(code, ThumbCache::Generating);
    QCOMPARE(m_producer->requests().size(), 1);

    // The queued imageReady is handled here. The requesting widget is repainted and the key
    // forgotten.
    QTRY_VERIFY(widget.paints > 0);
    QCOMPARE(m_producer->forgotten(), 1);
    const QPixmap thumb = ask(cache.get(), kClip, path, QSize(168, 94), ratio, 4000, &widget, &code);
    QCOMPARE(code, ThumbCache::Ok);
    // The cached source is scaled to the asked size in device pixels: 168 x 94 at ratio 2 gives
    // 336 x 188.
    QCOMPARE(thumb.size(), QSize(168, 94) * ratio);
    QCOMPARE(thumb.devicePixelRatio(), ratio);

    const QString file = QDir(m_folder).filePath(ThumbDiskCache::fileName(kClip, kStandard * ratio, 4000));
    QVERIFY2(waitForWrites(1), "the picture was not written to the disk cache within 30 s");
    QVERIFY(QFile::exists(file));
    QImage written(file);
    QVERIFY(!written.isNull());
    // fitsName checks the stored picture against the size in its name. The frame is stored scaled,
    // for example 419 x 236 at 1x, as unusableFileIsGeneratedAgain checks.
    QVERIFY(ThumbDiskCache::fitsName(written.size(), kStandard * ratio));
    // Exactly one file, with nothing else left in the folder.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 1);
}

// Encoding and writing a file for every delivered picture would hold up the views' repaints.
void tst_ThumbCache::deliveredPicturesAreWrittenOffTheGuiThread()
{
    auto cache = makeCache(m_producer.get());
    ThumbCache::ResultCode code;
    // Three media times make three requests under different keys.
    for (qint64 position : {1000, 2000, 3000})
        ask(cache.get(), kClip, mediaFile(QStringLiteral("a.mp4")), QSize(168, 94), 1.0, position,
            nullptr, &code);
    QCOMPARE(m_producer->requests().size(), 3);
    for (const FakeThumbProducer::Request &request : m_producer->requests())
        m_producer->deliver(request.key, twoColourFrame(QSize(854, 480)));
    QVERIFY2(waitForWrites(3), "three pictures were not written to the disk cache within 30 s");
    // thread() is the test object's thread, where the event loop runs, and every write must have
    // run on another one.
    for (QThread *writer : writers())
        QVERIFY(writer != thread());
    for (qint64 position : {1000, 2000, 3000})
        QVERIFY(QFile::exists(
            QDir(m_folder).filePath(ThumbDiskCache::fileName(kClip, kStandard, position))));
}

void tst_ThumbCache::restartAnswersFromDisk()
{
    const QString path = mediaFile(QStringLiteral("a.mp4"));
    {
        // This cache is destroyed at the end of the block, so the next one can only know the
        // picture from the folder.
        auto cache = makeCache(m_producer.get());
        ThumbCache::ResultCode code;
        ask(cache.get(), kClip, path, QSize(168, 94), 1.0, 4000, nullptr, &code);
        m_producer->deliver(m_producer->requests().first().key, twoColourFrame(QSize(854, 480)));
        QVERIFY2(waitForWrites(1), "the picture was not written to the disk cache within 30 s");
        QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 1);
    }
    // A fresh producer shows that the answer needs no request at all.
    FakeThumbProducer fresh;
    auto cache = makeCache(&fresh);
    ThumbCache::ResultCode code = ThumbCache::NoThumb;
    const QPixmap thumb = ask(cache.get(), kClip, path, QSize(168, 94), 1.0, 4000, nullptr, &code);
    QCOMPARE(code, ThumbCache::Ok);
    QCOMPARE(thumb.size(), QSize(168, 94));
    QVERIFY(fresh.requests().isEmpty());
    // Left half red, right half blue survived the JPEG round trip.
    const QImage image = thumb.toImage();
    // Sampled well inside each half, away from the centre line where JPEG blurs the edge. The
    // thresholds allow for compression error.
    QVERIFY(qRed(image.pixel(5, 47)) > 200 && qBlue(image.pixel(5, 47)) < 60);
    QVERIFY(qBlue(image.pixel(160, 47)) > 200 && qRed(image.pixel(160, 47)) < 60);
}

void tst_ThumbCache::unusableFileIsGeneratedAgain_data()
{
    QTest::addColumn<QByteArray>("content");
    // Three files under the expected name: text, a real JPEG of the wrong size (100 x 100 where
    // the name says 196 x 236), and an empty file.
    QTest::newRow("not a picture") << QByteArray("this is not a JPEG");
    QByteArray small;
    {
        QBuffer buffer(&small);
        buffer.open(QIODevice::WriteOnly);
        twoColourFrame(QSize(100, 100)).save(&buffer, "JPG");
    }
    QTest::newRow("other dimensions than its name") << small;
    QTest::newRow("empty") << QByteArray();
}

void tst_ThumbCache::unusableFileIsGeneratedAgain()
{
    QFETCH(QByteArray, content);
    const QString path = mediaFile(QStringLiteral("a.mp4"));
    const QString file = QDir(m_folder).filePath(ThumbDiskCache::fileName(kClip, kStandard, 9));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    auto cache = makeCache(m_producer.get());
    ThumbCache::ResultCode code = ThumbCache::Ok;
    // The unusable file gives no answer, so a request is made for media time 9.
    ask(cache.get(), kClip, path, QSize(100, 60), 1.0, 9, nullptr, &code);
    QCOMPARE(code, ThumbCache::Generating);
    QCOMPARE(m_producer->requests().size(), 1);
    m_producer->deliver(m_producer->requests().first().key, twoColourFrame(QSize(854, 480)));
    QTRY_COMPARE(m_producer->forgotten(), 1);
    QVERIFY2(waitForWrites(1), "the picture was not written to the disk cache within 30 s");
    // The file is rewritten: 854 x 480 scaled to the standard height of 236 keeps its aspect, and
    // 854 * 236 / 480 is 419 in integer division.
    QCOMPARE(QImage(file).size(), QSize(854 * 236 / 480, 236));
    ask(cache.get(), kClip, path, QSize(100, 60), 1.0, 9, nullptr, &code);
    QCOMPARE(code, ThumbCache::Ok);
}

void tst_ThumbCache::newMediaTimeRemovesOtherTimesOnly()
{
    const QString path = mediaFile(QStringLiteral("a.mp4"));
    QDir dir(m_folder);
    // The same clip and size at times 1 and 2; both must go once time 3 is asked.
    const QStringList removed = {ThumbDiskCache::fileName(kClip, kStandard, 1),
                                 ThumbDiskCache::fileName(kClip, kStandard, 2)};
    // Kept: another size, another clip, an upper-case uuid, a .tmp suffix, a zero-padded time and
    // an unrelated file. None of them has the clip's exact name at the standard size.
    const QStringList kept = {
        ThumbDiskCache::fileName(kClip, QSize(10, 10), 1),
        ThumbDiskCache::fileName(kOtherClip, kStandard, 1),
        QStringLiteral("L") + kClip.toUpper() + QStringLiteral("_W196_H236_P1.jpg"),
        QStringLiteral("L") + kClip + QStringLiteral("_W196_H236_P1.jpg.tmp"),
        QStringLiteral("L") + kClip + QStringLiteral("_W196_H236_P01.jpg"),
        QStringLiteral("notes.txt")};
    for (const QString &name : removed + kept) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto cache = makeCache(m_producer.get());
    ThumbCache::ResultCode code;
    // The folder is listed right after this ask, with no event-loop turn in between.
    ask(cache.get(), kClip, path, QSize(100, 60), 1.0, 3, nullptr, &code);
    QCOMPARE(code, ThumbCache::Generating);
    QStringList expected = kept;
    expected.sort();
    QStringList now = dir.entryList(QDir::Files);
    now.sort();
    QCOMPARE(now, expected);
}

// The folder is read once; the pictures this cache writes afterwards are known all the same.
void tst_ThumbCache::pictureWrittenThisRunGoesForANewMediaTime()
{
    const QString path = mediaFile(QStringLiteral("a.mp4"));
    auto cache = makeCache(m_producer.get());
    ThumbCache::ResultCode code;
    ask(cache.get(), kClip, path, QSize(100, 60), 1.0, 1, nullptr, &code);
    m_producer->deliver(m_producer->requests().first().key, twoColourFrame(QSize(854, 480)));
    QVERIFY2(waitForWrites(1), "the picture was not written to the disk cache within 30 s");
    QCOMPARE(QDir(m_folder).entryList(QDir::Files),
             QStringList{ThumbDiskCache::fileName(kClip, kStandard, 1)});
    // Time 2 removes the time-1 file, which this cache wrote itself and which was not there when
    // the folder was first read.
    ask(cache.get(), kClip, path, QSize(100, 60), 1.0, 2, nullptr, &code);
    QCOMPARE(code, ThumbCache::Generating);
    QVERIFY(QDir(m_folder).entryList(QDir::Files).isEmpty());
}

void tst_ThumbCache::missingPathIsNeverRetried()
{
    auto cache = makeCache(m_producer.get());
    const QString path = m_root->filePath(QStringLiteral("media/gone.mp4"));
    ThumbCache::ResultCode code = ThumbCache::Ok;
    {
        // MessageCapture collects the warnings and debug messages logged while it exists.
        MessageCapture capture;
        const QPixmap pixmap = ask(cache.get(), kClip, path, QSize(100, 60), 1.0, 1, nullptr, &code);
        QCOMPARE(code, ThumbCache::NoThumb);
        QCOMPARE(imageOf(pixmap), imageOf(cache->noMediaThumb(Enums::VideoClip, QSize(100, 60), 1.0)));
        // The warning gives both the condition and the path.
        QVERIFY(capture.warnings.join(QLatin1Char('|')).contains(QStringLiteral("File path not exists")));
        QVERIFY(capture.warnings.join(QLatin1Char('|')).contains(path));
    }
    // Even once a file appears there, the path stays marked for the run, at any size or time.
    mediaFile(QStringLiteral("gone.mp4"));
    MessageCapture capture;
    // A different size, ratio and time, and then an empty size under another clip id, still give
    // NoThumb with no request. The refusal is logged as a debug message, not a new warning.
    ask(cache.get(), kClip, path, QSize(300, 300), 2.0, 77, nullptr, &code);
    QCOMPARE(code, ThumbCache::NoThumb);
    ask(cache.get(), kOtherClip, path, QSize(), 1.0, 0, nullptr, &code);
    QCOMPARE(code, ThumbCache::NoThumb);
    QVERIFY(m_producer->requests().isEmpty());
    QVERIFY(capture.debugs.join(QLatin1Char('|')).contains(QStringLiteral("marked as invalid")));
    QVERIFY(capture.warnings.isEmpty());
}

void tst_ThumbCache::failedGenerationIsNeverRetriedAndNotifies()
{
    auto cache = makeCache(m_producer.get());
    const QString path = mediaFile(QStringLiteral("broken.mov"));
    PaintCounter widget;
    QVERIFY(widget.showAndSettle());
    ThumbCache::ResultCode code;
    ask(cache.get(), kClip, path, QSize(100, 60), 1.0, 1, &widget, &code);
    QCOMPARE(code, ThumbCache::Generating);
    // fail emits failed from a worker thread. Once the cache handles it, the requesting widget is
    // repainted.
    m_producer->fail(m_producer->requests().first().key);
    QTRY_VERIFY(widget.paints > 0);
    ask(cache.get(), kClip, path, QSize(100, 60), 1.0, 1, &widget, &code);
    QCOMPARE(code, ThumbCache::NoThumb);
    // Another size and time are refused too, and no request is made for them.
    ask(cache.get(), kClip, path, QSize(50, 50), 1.0, 2, &widget, &code);
    QCOMPARE(code, ThumbCache::NoThumb);
    QCOMPARE(m_producer->requests().size(), 1);
    // A failure writes nothing to the folder.
    QVERIFY(QDir(m_folder).entryList(QDir::Files).isEmpty());
}

void tst_ThumbCache::emptyPathIsNotMarked()
{
    auto cache = makeCache(m_producer.get());
    ThumbCache::ResultCode code = ThumbCache::Ok;
    // Two rounds show that an empty path gets the same warning each time and is never marked as
    // invalid.
    for (int i = 0; i < 2; ++i) {
        MessageCapture capture;
        ask(cache.get(), kClip, QString(), QSize(100, 60), 1.0, 1, nullptr, &code);
        QCOMPARE(code, ThumbCache::NoThumb);
        // Exactly this one warning for each ask.
        QCOMPARE(capture.warnings, QStringList{QStringLiteral("Media uuid is empty")});
        QVERIFY(!capture.debugs.join(QLatin1Char('|')).contains(QStringLiteral("marked as invalid")));
    }
    QVERIFY(m_producer->requests().isEmpty());
}

void tst_ThumbCache::onePendingSourceServesTwoRequesters()
{
    auto cache = makeCache(m_producer.get());
    const QString path = mediaFile(QStringLiteral("a.mp4"));
    PaintCounter first, second;
    QVERIFY(first.showAndSettle());
    QVERIFY(second.showAndSettle());

    ThumbCache::ResultCode code;
    // first asks for 100 x 60 and second for 60 x 60 at the same time. The second joins the
    // first's pending request.
    ask(cache.get(), kClip, path, QSize(100, 60), 1.0, 1, &first, &code);
    {
        MessageCapture capture;
        // Another size below the standard one: the same source.
        ask(cache.get(), kClip, path, QSize(60, 60), 1.0, 1, &second, &code);
        QCOMPARE(code, ThumbCache::Generating);
        QVERIFY(capture.debugs.join(QLatin1Char('|')).contains(QStringLiteral("already sheduled")));
    }

    // Two library items with the same source: only the later one is told.
    QStandardItemModel model;
    // Two items share a uuid and a file, so the second one's ask joins the first's pending source.
    for (int row = 0; row < 2; ++row) {
        auto *item = new QStandardItem;
        item->setData(Enums::PhotoClip, MediaLibraryModel::ClipTypeRole);
        item->setData(kOtherClip, MediaLibraryModel::UuidRole);
        item->setData(mediaFile(QStringLiteral("b.jpg")), MediaLibraryModel::DecodePathRole);
        item->setData(QVariant::fromValue(Time::fromMsec(1000)), MediaLibraryModel::DurationRole);
        model.appendRow(item);
    }
    cache->mediaThumbForModelIndex(model.index(0, 0), QSize(100, 60), 1.0, &code);
    QCOMPARE(code, ThumbCache::Generating);
    cache->mediaThumbForModelIndex(model.index(1, 0), QSize(100, 60), 1.0, &code);
    QCOMPARE(code, ThumbCache::Generating);
    // Two requests: one for the video clip, and one shared by both library items.
    QCOMPARE(m_producer->requests().size(), 2);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    m_producer->deliver(m_producer->requests().at(0).key, twoColourFrame(QSize(854, 480)));
    // The 300 x 300 square answers the library items' request.
    m_producer->deliver(m_producer->requests().at(1).key, twoColourFrame(QSize(300, 300)));
    // Waits until both widgets have repainted and the model has been told.
    QTRY_VERIFY(first.paints > 0 && second.paints > 0 && changed.size() > 0);
    // One more event-loop turn, so that a late second dataChanged would still be counted.
    QCoreApplication::processEvents();
    QCOMPARE(changed.size(), 1);
    // Only row 1, the item that asked later, is announced, and only for DisplayRole.
    QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1, 0));
    QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{Qt::DisplayRole});
    // The second widget's smaller size is answered from the shared source.
    ask(cache.get(), kClip, path, QSize(60, 60), 1.0, 1, &second, &code);
    QCOMPARE(code, ThumbCache::Ok);
}

void tst_ThumbCache::destroyedWidgetIsSkipped()
{
    auto cache = makeCache(m_producer.get());
    const QString path = mediaFile(QStringLiteral("a.mp4"));
    PaintCounter kept;
    QVERIFY(kept.showAndSettle());
    // Never shown and deleted after registering as a requester. The delivery must skip it and
    // still repaint kept.
    auto *gone = new PaintCounter;
    ThumbCache::ResultCode code;
    ask(cache.get(), kClip, path, QSize(100, 60), 1.0, 1, gone, &code);
    ask(cache.get(), kClip, path, QSize(100, 60), 1.0, 1, &kept, &code);
    delete gone;
    m_producer->deliver(m_producer->requests().first().key, twoColourFrame(QSize(854, 480)));
    QTRY_VERIFY(kept.paints > 0);
}

void tst_ThumbCache::largeOrEmptySizeGivesSourceUnscaled_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("requested");
    // requested is the pixel size the producer is asked for. A 0 x 0 size passes through as it is.
    // The standard size or larger asks for an invalid QSize. 195 wide, one under the standard
    // width, asks at the standard size even though its height of 400 is larger.
    QTest::newRow("empty") << QSize(0, 0) << QSize(0, 0);
    QTest::newRow("standard") << kStandard << QSize();
    QTest::newRow("larger") << QSize(400, 300) << QSize();
    QTest::newRow("just below in width") << QSize(195, 400) << kStandard;
}

void tst_ThumbCache::largeOrEmptySizeGivesSourceUnscaled()
{
    QFETCH(QSize, size);
    QFETCH(QSize, requested);
    auto cache = makeCache(m_producer.get());
    const QString path = mediaFile(QStringLiteral("p.jpg"));
    ThumbCache::ResultCode code;
    // A photo with the second flip flag set and turned 90 degrees. The rows that ask for an
    // invalid size get the source back neither flipped nor turned.
    cache->mediaThumbForClipWidget(kClip, path, Enums::PhotoClip, size, 1.0, 0, false, true, 90,
                                   nullptr, &code);
    QCOMPARE(code, ThumbCache::Generating);
    QCOMPARE(m_producer->requests().first().pixelSize, requested);
    m_producer->deliver(m_producer->requests().first().key, twoColourFrame(QSize(640, 360)));
    QTRY_COMPARE(m_producer->forgotten(), 1);
    const QPixmap pixmap = cache->mediaThumbForClipWidget(kClip, path, Enums::PhotoClip, size, 1.0,
                                                          0, false, true, 90, nullptr, &code);
    QCOMPARE(code, ThumbCache::Ok);
    if (requested.isEmpty()) {
        // Unscaled and unturned: still wide, red on the left.
        QCOMPARE(pixmap.size(), QSize(640, 360));
        QVERIFY(qRed(pixmap.toImage().pixel(5, 5)) > 200);
    } else {
        // Otherwise the result has exactly the asked size.
        QCOMPARE(pixmap.size(), size);
    }
}

void tst_ThumbCache::typesWithoutMediaGetPlaceholder_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("effect") << int(Enums::EffectClip);
    QTest::newRow("text") << int(Enums::TextClip);
    QTest::newRow("transition") << int(Enums::TransitionClip);
}

void tst_ThumbCache::typesWithoutMediaGetPlaceholder()
{
    QFETCH(int, type);
    auto cache = makeCache(m_producer.get());
    ThumbCache::ResultCode code = ThumbCache::Ok;
    // Effects, texts and transitions get the video no-media icon whatever their path, and make no
    // request.
    const QPixmap pixmap = cache->mediaThumbForClipWidget(
        kClip, mediaFile(QStringLiteral("a.mp4")), Enums::ClipType(type), QSize(120, 80), 1.0, 0,
        false, false, 0, nullptr, &code);
    QCOMPARE(code, ThumbCache::NoThumb);
    const QImage videoIcon = imageOf(cache->noMediaThumb(Enums::VideoClip, QSize(120, 80), 1.0));
    QCOMPARE(imageOf(pixmap), videoIcon);
    // The icon is there, and differs from the photo one.
    QVERIFY(videoIcon != imageOf(cache->noMediaThumb(Enums::PhotoClip, QSize(120, 80), 1.0)));
    // It also differs from a transparent swatch, so the icon is not blank.
    QVERIFY(videoIcon != imageOf(cache->colorThumb(QStringLiteral("x"), Qt::transparent, QSize(120, 80), 1.0)));
    QVERIFY(m_producer->requests().isEmpty());
}

void tst_ThumbCache::flippedClipSharesSourceAndFile()
{
    auto cache = makeCache(m_producer.get());
    const QString path = mediaFile(QStringLiteral("a.mp4"));
    ThumbCache::ResultCode code;
    // Plain, flipped and turned asks of the same clip, size and time share one source.
    ask(cache.get(), kClip, path, QSize(160, 90), 1.0, 5, nullptr, &code);
    ask(cache.get(), kClip, path, QSize(160, 90), 1.0, 5, nullptr, &code, true, 0);
    ask(cache.get(), kClip, path, QSize(160, 90), 1.0, 5, nullptr, &code, false, 90);
    QCOMPARE(m_producer->requests().size(), 1);
    m_producer->deliver(m_producer->requests().first().key, twoColourFrame(QSize(854, 480)));
    QTRY_COMPARE(m_producer->forgotten(), 1);

    const QImage plain = ask(cache.get(), kClip, path, QSize(160, 90), 1.0, 5, nullptr, &code).toImage();
    QCOMPARE(code, ThumbCache::Ok);
    const QImage flipped =
        ask(cache.get(), kClip, path, QSize(160, 90), 1.0, 5, nullptr, &code, true, 0).toImage();
    QCOMPARE(code, ThumbCache::Ok);
    QCOMPARE(flipped.size(), QSize(160, 90));
    QVERIFY(qRed(plain.pixel(3, 45)) > 200);
    // Flipping moves the blue right half to the left edge.
    QVERIFY(qBlue(flipped.pixel(3, 45)) > 200);
    const QImage turned =
        ask(cache.get(), kClip, path, QSize(160, 90), 1.0, 5, nullptr, &code, false, 90).toImage();
    QCOMPARE(turned.size(), QSize(160, 90));
    // Turned a quarter: the colours now split top and bottom.
    QVERIFY(turned.pixel(80, 3) != turned.pixel(80, 86));
    QCOMPARE(m_producer->requests().size(), 1);
    QVERIFY2(waitForWrites(1), "the picture was not written to the disk cache within 30 s");
    // Flip and angle add no files: all three share one picture on disk.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 1);
}

void tst_ThumbCache::libraryItemUsesPositionFactor()
{
    auto cache = makeCache(m_producer.get());
    QCOMPARE(cache->libraryThumbPositionFactor(), 0.1);
    QStandardItemModel model;
    auto *item = new QStandardItem;
    item->setData(Enums::VideoClip, MediaLibraryModel::ClipTypeRole);
    item->setData(kClip, MediaLibraryModel::UuidRole);
    item->setData(mediaFile(QStringLiteral("v.mp4")), MediaLibraryModel::DecodePathRole);
    item->setData(QVariant::fromValue(Time::fromMsec(20000)), MediaLibraryModel::DurationRole);
    model.appendRow(item);
    ThumbCache::ResultCode code;
    // Library items are asked at their duration times the factor: 20000 ms * 0.1 = 2000 ms,
    // compared in ticks.
    cache->mediaThumbForModelIndex(model.index(0, 0), QSize(100, 60), 1.0, &code);
    QCOMPARE(code, ThumbCache::Generating);
    QCOMPARE(m_producer->requests().first().position, Time::fromMsec(2000).ticks());
}

void tst_ThumbCache::hostileIdsWriteAndDeleteNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("parent folder") << QStringLiteral("../x");
    QTest::newRow("glob") << QStringLiteral("*");
    QTest::newRow("separator") << QStringLiteral("a/b");
    // kClip in upper case must not be taken for kClip. If it were, the new time 7 would remove
    // kClip's time-1 file.
    QTest::newRow("upper-case uuid") << kClip.toUpper();
}

void tst_ThumbCache::hostileIdsWriteAndDeleteNothing()
{
    QFETCH(QString, id);
    const QString path = mediaFile(QStringLiteral("a.mp4"));
    QDir dir(m_folder);
    // Folders a path built from the id would write into.
    for (const char *sub : {"a", "La", "L.."})
        QVERIFY(QDir().mkpath(dir.filePath(QLatin1String(sub))));
    // Names a glob or a path built from the id would reach.
    for (const QString &name :
         {ThumbDiskCache::fileName(kClip, kStandard, 1), QStringLiteral("L*_W196_H236_P1.jpg"),
          QStringLiteral("a/L_W196_H236_P1.jpg"), QStringLiteral("../L_W196_H236_P1.jpg"),
          QStringLiteral("L") + id.section(QLatin1Char('/'), -1) + QStringLiteral("_W196_H236_P1.jpg")}) {
        // Each file holds "keep", so any overwrite changes its size or its time.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // Taken after these files exist and before the cache does.
    const QMap<QString, QString> before = snapshot(m_root->path());

    auto cache = makeCache(m_producer.get());
    ThumbCache::ResultCode code;
    // The id still leads to generating and to an answer from memory; only the disk side writes and
    // deletes nothing.
    ask(cache.get(), id, path, QSize(100, 60), 1.0, 7, nullptr, &code);
    QCOMPARE(code, ThumbCache::Generating);
    m_producer->deliver(m_producer->requests().first().key, twoColourFrame(QSize(854, 480)));
    QTRY_COMPARE(m_producer->forgotten(), 1);
    ask(cache.get(), id, path, QSize(100, 60), 1.0, 7, nullptr, &code);
    QCOMPARE(code, ThumbCache::Ok);
    // The writer is still called, and waitForWrites counts that call. The snapshot must not
    // change: no file written, deleted or touched.
    QVERIFY2(waitForWrites(1), "the disk cache was not offered the picture within 30 s");
    QCOMPARE(snapshot(m_root->path()), before);
}

void tst_ThumbCache::linkAtTheFileNameIsNotFollowed()
{
    const QString path = mediaFile(QStringLiteral("a.mp4"));
    const QString outside = m_root->filePath(QStringLiteral("outside.jpg"));
    {
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A real 196 x 236 JPEG, which would be a usable answer if the link were read.
        twoColourFrame(QSize(196, 236)).save(&file, "JPG");
    }
    const QByteArray before = [&] {
        QFile file(outside);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const QString link = QDir(m_folder).filePath(ThumbDiskCache::fileName(kClip, kStandard, 7));
    // A symbolic link under the exact name the cache reads and writes for time 7.
    QVERIFY(QFile::link(outside, link));

    auto cache = makeCache(m_producer.get());
    ThumbCache::ResultCode code;
    ask(cache.get(), kClip, path, QSize(100, 60), 1.0, 7, nullptr, &code);
    // Not read through the link, and not written through it.
    QCOMPARE(code, ThumbCache::Generating);
    // A blank frame whose content differs from the file behind the link.
    m_producer->deliver(m_producer->requests().first().key, QImage(854, 480, QImage::Format_RGB32));
    QTRY_COMPARE(m_producer->forgotten(), 1);
    QVERIFY2(waitForWrites(1), "the disk cache was not offered the picture within 30 s");
    QFile file(outside);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // The link is still a link, not replaced by a regular file.
    QVERIFY(QFileInfo(link).isSymLink());
}

void tst_ThumbCache::colourSwatchFitsGradient()
{
    auto cache = makeCache(m_producer.get());
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    const QImage swatch = cache->colorThumb(QStringLiteral("grad"), gradient, QSize(200, 100), 1.0).toImage();
    QCOMPARE(swatch.size(), QSize(200, 100));
    // The unit line is a hundred pixels long and centred: black up to x 50, white from 150.
    QCOMPARE(QColor(swatch.pixel(20, 50)), QColor(Qt::black));
    QCOMPARE(QColor(swatch.pixel(180, 50)), QColor(Qt::white));
    // The middle of the ramp, with red near 128.
    QVERIFY(qAbs(qRed(swatch.pixel(100, 50)) - 128) < 8);
    // An empty size gives a swatch of the standard size.
    const QImage solid = cache->colorThumb(QStringLiteral("#00ff00"), QColor(Qt::green), QSize(), 1.0).toImage();
    QCOMPARE(solid.size(), kStandard);
    QCOMPARE(QColor(solid.pixel(10, 10)), QColor(Qt::green));
    // A radial gradient with a single red stop.
    QRadialGradient radial(0.5, 0.5, 0.5);
    radial.setColorAt(0, Qt::red);
    const QImage emptied = cache->colorThumb(QStringLiteral("radial"), radial, QSize(20, 20), 1.0).toImage();
    // An empty gradient instead: no trace of the radial one's red.
    const QRgb centre = emptied.pixel(10, 10);
    // Equal channels mean grey or black, with none of the red.
    QVERIFY(qRed(centre) == qGreen(centre) && qGreen(centre) == qBlue(centre));
}

void tst_ThumbCache::languageChangeRedrawsPlaceholders()
{
    // Uses the application's singleton, which is the cache that translateUi reaches.
    ThumbCache *cache = ThumbCache::instance();
    QVERIFY(cache);
    const QImage before = imageOf(cache->generatingThumb(Enums::VideoClip, QSize(160, 90), 1.0));
    RenamingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Cached until the language changes.
    QCOMPARE(imageOf(cache->generatingThumb(Enums::VideoClip, QSize(160, 90), 1.0)), before);
    // After translateUi, the generating placeholder carries the translated caption and so looks
    // different.
    VorUi::instance()->translateUi();
    const QImage translated = imageOf(cache->generatingThumb(Enums::VideoClip, QSize(160, 90), 1.0));
    QVERIFY(translated != before);
    // Removing the translator and translating again restores the original picture exactly, so
    // later tests see the source text.
    QCoreApplication::removeTranslator(&translator);
    VorUi::instance()->translateUi();
    QCOMPARE(imageOf(cache->generatingThumb(Enums::VideoClip, QSize(160, 90), 1.0)), before);
}

void tst_ThumbCache::uiMakesOneConfiguredCache()
{
    // The application's Ui creates the singleton cache and is its parent.
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    QVERIFY(ui);
    ThumbCache *cache = ui->thumbCache();
    QCOMPARE(cache, ThumbCache::instance());
    QCOMPARE(cache->parent(), ui);
    // The limits and the position factor Ui configures on its cache.
    QCOMPARE(cache->simpleCacheLimit(), 10);
    QCOMPARE(cache->sourceCacheLimit(), 100);
    QCOMPARE(cache->scaledCacheLimit(), 50);
    QCOMPARE(cache->libraryThumbPositionFactor(), 0.1);
    // Styled: the placeholders of an empty size are of the standard size.
    QCOMPARE(cache->generatingThumb(Enums::VideoClip, QSize(), 1.0).size(), kStandard);
}

int main(int argc, char **argv)
{
    return ProgramUiTestApp::exec<tst_ThumbCache>(argc, argv, QStringLiteral("tst_thumbcache"));
}

#include "tst_thumbcache.moc"
