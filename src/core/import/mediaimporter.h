#pragma once

#include "platform/media/mediatypes.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>

class MediaLibraryItem;
class QThreadPool;

// Decides whether a media file can be used in a project and fills the library item that
// describes it. Owned by the engine facade.
class mediaimporter : public QObject
{
    Q_OBJECT

public:
    // Result flags of testing one file; they combine by bitwise or.
    enum MediaImportState : int {
        Done = 0,
        SourceFileNotFound = 1,
        UnsupportedMedia = 1,
        NoAudioVideo = 2,
        VideoDecoderNotFound = 2,
        AudioDecoderNotFound = 4,
        RemuxError = 8,
        CantCreatePath = 16,
        MissedActualImageFmt = 32,
        ImageDataError = 64,
        UnknownError = 65535,
    };

    // A null pool: the importer makes one with max(1, ideal thread count / 2) threads.
    explicit mediaimporter(QThreadPool *pool = nullptr);
    ~mediaimporter() override;

    QThreadPool *threadPool() const { return m_pool; }

    // Tests one file into an item made by MediaLibraryItem::create. True when the file is
    // accepted. An unsupported or unreadable file sets the error text; undecodable audio sets the
    // restriction text (a video is still accepted without sound, an audio file is not). Both texts
    // name the absolute path. Any thread; concurrent calls must use different items.
    bool importFile(const QString &path, MediaLibraryItem &item, QString &errorText,
                    QString &restrictionText);
    // The classification behind importFile: MediaImportState flags.
    int checkFile(const QString &path, MediaLibraryItem &item);
    // Re-containers the file into an MP4 copy in the "vtemp" folder of the application data
    // (the item's alias path); a copy larger than 4096 bytes is reused. Done, RemuxError or
    // CantCreatePath. Only files the decoders cannot read directly need it.
    int processRemux(const QString &path, MediaLibraryItem &item);
    // Whether a file of the suffix must be re-containered first (none on this platform).
    static bool needsRemux(const QString &lowerSuffix);

    // The metadata of the first video stream as FFmpeg reads it; empty when the file does not
    // open.
    static QHash<QString, QString> probeFile(const QString &path, bool *hasVideo = nullptr);

    void setUseSoftDecoder(bool on) { m_useSoftDecoder = on; }
    void setDeviceManager(const plat::media::DeviceManagerPtr &manager);

    // Batch import on the pool (the program imports through its own tasks).
    bool importFiles(const QStringList &files);
    QVector<MediaLibraryItem> importedItems() const;
    QStringList errorTexts() const;
    QStringList warningTexts() const;
    bool isIdle() const { return !m_busy.load(); }
    void requestCancel();

signals:
    void progress(int progressValue);
    void finished();

private:
    int processPhoto(const QString &path, MediaLibraryItem &item);
    int processVideoStream(const QString &path, MediaLibraryItem &item);
    int processAudioStream(const QString &path, MediaLibraryItem &item);
    void sendMetrics(int flags, const MediaLibraryItem &item);

    bool m_useSoftDecoder = false;
    std::atomic<int> m_processed{0};
    bool m_externalPool = false;
    std::atomic<bool> m_cancelRequested{false};
    std::atomic<bool> m_busy{false};
    QVector<MediaLibraryItem> m_accepted;
    QStringList m_errorTexts;
    QStringList m_warningTexts;
    QThreadPool *m_pool = nullptr;
    plat::media::DeviceManagerPtr m_deviceManager;
    mutable QMutex m_mutex;
};
