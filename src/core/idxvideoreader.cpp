/*
 * Serves single frames from a frame-index data file. readIndex opens the file and parses its
 * records. frameAt picks the record for a time, decodes its JPEG and crops it, and first rereads
 * the index when the file's modification time has changed. The last decoded image and its file
 * offset are cached, so repeated requests for the same record skip decoding; a mutex guards the
 * file, the index and the cache.
 */
#include "core/idxvideoreader.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

idxvideoreader::idxvideoreader(const QString &path) : m_path(path) {}

idxvideoreader::~idxvideoreader()
{
    QMutexLocker lock(&m_mutex);
    delete m_file;
    m_file = nullptr;
    m_index.clear();
}

bool idxvideoreader::readIndex()
{
    QMutexLocker lock(&m_mutex);
    // Records may point elsewhere after a reread, so the cached image is dropped.
    m_lastPosition = -1;
    m_lastImage = QImage();
    if (!m_file) {
        auto *file = new QFile(m_path);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            return false;
        }
        m_file = file;
    }
    m_index.clear();
    m_lastModified = QFileInfo(m_path).lastModified();
    idxvideosource::parseRecords(m_file, &m_index);
    return true;
}

QImage idxvideoreader::frameAt(qint64 time, const QRectF &crop)
{
    bool reread = !m_file;
    if (m_file && !m_lastModified.isNull())
        reread = QFileInfo(m_path).lastModified() != m_lastModified;
    if (reread && !readIndex())
        return {};

    QMutexLocker lock(&m_mutex);
    if (m_index.isEmpty())
        return {};
    // With records at 0, 40 and 80, a time of 50 picks 80, and a time of 90 falls back to the last
    // one, 80.
    auto it = m_index.lowerBound(time);
    if (it == m_index.end())
        --it;
    const idxvideosource::Record record = it.value();
    if (record.position != m_lastPosition || m_lastImage.isNull()) {
        // Lengths were checked against the file size when the index was read.
        QByteArray bytes;
        if (m_file->seek(record.position) && record.length >= 0 &&
            record.position + record.length <= m_file->size())
            bytes = m_file->read(record.length);
        QImage image;
        if (bytes.size() == record.length) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            image = reader.read();
        }
        m_lastImage = image;
        m_lastPosition = image.isNull() ? -1 : record.position;
    }
    if (m_lastImage.isNull())
        return {};
    // A full-frame crop returns the cached image without cutting it.
    if (crop.width() == 1.0 && crop.height() == 1.0)
        return m_lastImage;
    const int w = m_lastImage.width();
    const int h = m_lastImage.height();
    // The rectangle is in fractions of the image: x 0.5 with width 0.5 on a 960-pixel-wide frame
    // gives its right half, 480 pixels wide.
    return m_lastImage.copy(int(crop.x() * w), int(crop.y() * h), int(crop.width() * w),
                            int(crop.height() * h));
}
