#pragma once

#include "core/idxvideosource.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QRectF>
#include <QString>

// Reads frames of a frame-index data file, also while it grows.
class idxvideoreader
{
public:
    explicit idxvideoreader(const QString &path);
    ~idxvideoreader();
    idxvideoreader(const idxvideoreader &) = delete;
    idxvideoreader &operator=(const idxvideoreader &) = delete;

    bool readIndex();
    // The frame of the first record at or after the time (the last one past the end), cut to
    // the normalised rectangle; null when there is none.
    QImage frameAt(qint64 time, const QRectF &crop);

private:
    QString m_path;
    idxvideosource::Index m_index;
    QFile *m_file = nullptr;
    QDateTime m_lastModified;
    QImage m_lastImage;
    qint64 m_lastPosition = -1;
    QMutex m_mutex;
};
