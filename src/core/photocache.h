#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWaitCondition>

// Decoded photos for the preview: one size-limited source image per file, and per caller key
// (a clip uuid) the crop of it that the key shows. A crop is served at once from the source and
// refined by an exact decode of the crop region, now or on the global thread pool.
class photocache : public QObject
{
    Q_OBJECT

public:
    struct PhotoSource
    {
        QString path;
        QImage image;
        int useCount = 0;
    };

    struct PhotoEntry
    {
        QSharedPointer<PhotoSource> source;
        QRectF crop;
        QImage image;
        bool loading = false;
    };

    explicit photocache(int capacity, QObject *parent = nullptr);
    // Waits for the background decodes it started.
    ~photocache() override;

    void setMaxSize(const QSize &size);
    QSize maxSize() const;
    void setMirrored(bool mirrored);
    bool mirrored() const;

    QImage getImage(const QString &key, const QString &path, const QRectF &crop, bool background);
    QImage sourceImage(const QString &key) const;
    bool addImage(const QString &key, const QString &path, const QRectF &crop);

    void removeImage(const QString &key);
    bool contains(const QString &key) const;
    QRectF cropRect(const QString &key) const;
    static bool isImageFile(const QString &path);

    // For tests and statistics.
    int entryCount() const;
    int sourceCount() const;
    int sourceUseCount(const QString &path) const;
    QStringList order() const;
    bool isLoading(const QString &key) const;

signals:
    void imageUpdated(const QString &uid);

private:
    QImage decodeSource(const QString &path) const;
    QImage decodeCrop(const QString &path, const QRectF &crop) const;
    QImage finish(QImage image) const;
    void cutFromSource(const QString &key, const QRectF &crop);
    void removeEntry(const QString &key);
    void refresh(const QString &key, const QRectF &crop, bool synchronous);
    void backgroundDecode(const QString &key);

    mutable QMutex m_mutex;
    QHash<QString, QSharedPointer<PhotoSource>> m_sources;
    QHash<QString, PhotoEntry> m_entries;
    QVector<QString> m_order;
    int m_capacity;
    QSize m_maxSize{-1, -1};
    bool m_mirrored = false;
    int m_tasks = 0;
    QWaitCondition m_tasksDone;
};
