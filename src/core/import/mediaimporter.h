#pragma once

#include <QObject>
#include <QString>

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
    // accepted. An unsupported file sets the error text; undecodable audio sets the restriction
    // text (a video is still accepted without sound, an audio file is not). Both texts name the
    // absolute path. Any thread; concurrent calls must use different items.
    bool importFile(const QString &path, MediaLibraryItem &item, QString &errorText,
                    QString &restrictionText);
    // The classification behind importFile: MediaImportState flags.
    int checkFile(const QString &path, MediaLibraryItem &item);

private:
    int processPhoto(const QString &path, MediaLibraryItem &item);
    int processVideoStream(const QString &path, MediaLibraryItem &item);
    int processAudioStream(const QString &path, MediaLibraryItem &item);

    bool m_useSoftDecoder = false;
    QThreadPool *m_pool = nullptr;
    bool m_ownsPool = false;
};
