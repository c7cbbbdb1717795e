#pragma once

#include "platform/gfx/device.h"

#include <QFile>
#include <QFuture>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QThreadPool>
#include <atomic>

// Frame index of a reversed clip: every frame of the used range of a video, decoded forward
// once and stored as a JPEG image with its time in a data file of the project's preview cache.
// Records: 8-byte time, 4-byte length, the JPEG bytes (little-endian). A 16-byte marker file
// per clip (start, end) says that a build over that range finished.
class idxvideosource : public QObject
{
public:
    struct Record
    {
        qint64 timestamp = 0;
        qint32 length = 0;
        qint64 position = 0; // of the JPEG bytes
    };
    using Index = QMap<qint64, Record>;

    explicit idxvideosource(QObject *parent = nullptr);
    ~idxvideosource() override;

    // "<folder>/<uuid>.dat" for a braced uuid in either case, named in its lower-case form; empty
    // for anything else, so cache files are only ever named by uuids.
    static QString cacheFilePath(const QString &previewCacheFolder, const QString &uuid);
    // The file name is a braced uuid followed by ".dat".
    static bool isCacheFileName(const QString &path);

    bool open(const QString &sourcePath, const QString &indexPath);
    QFuture<void> build(gfx::Device *device, int decoderEngine, const QString &markerPath,
                        qint64 start, qint64 end);
    void cancel();
    bool isBuilding() const;
    int progress() const { return m_progress.load(); }
    void setProgress(int percent) { m_progress = percent; }
    QString indexPath() const { return m_indexPath; }
    static bool isComplete(const QString &markerPath, qint64 start, qint64 end);
    void close();

    // Records read from a data file; stops at the first record that does not fit in the file.
    static void parseRecords(QIODevice *file, Index *index);
    int indexedCount() const;

private:
    class writeJPEGitem;
    void buildTask(gfx::Device *device, int decoderEngine, const QString &markerPath, qint64 start,
                   qint64 end);

    bool m_building = false;
    std::atomic<qint64> m_cancel{0};
    std::atomic<qint64> m_pendingWrites{0};
    std::atomic<qint32> m_progress{0};
    std::atomic<bool> m_writeFailed{false};
    Index m_index;
    QFile *m_file = nullptr;
    QString m_sourcePath;
    QString m_indexPath;
    QThreadPool *m_pool = nullptr;
    mutable QMutex m_mutex;
};
