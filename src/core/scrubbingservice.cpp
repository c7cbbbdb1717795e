/*
 * Keeps a pool of video readers for scrubbing, keyed by clip uuid, and seeks them when the preview
 * position moves. setPosition maps the position into each video clip's media time and asks that
 * clip's reader for it, with getReader opening readers on demand. getReader lists at most two
 * clips per file; a further clip takes over the reader of the oldest. Readers forward seekDone as
 * currentFrameChanged, and currentFrame then fetches the frame. The purgeUnused overloads trim the
 * pool by idle time or against a set of clips in use, and a document change closes every reader.
 */
#include "core/scrubbingservice.h"

#include "core/mfreadervideo.h"
#include "document/docclip.h"
#include "document/document.h"
#include "shared/logger.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

scrubbingservice::scrubbingservice(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{}

scrubbingservice::~scrubbingservice()
{
    QMutexLocker lock(&m_mutex);
    for (mfreadervideo *r : qAsConst(m_readers)) {
        r->close();
        delete r;
    }
    m_readers.clear();
}

void scrubbingservice::setReaderSetup(ReaderSetupFunction setup)
{
    m_setup = std::move(setup);
}

void scrubbingservice::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

void scrubbingservice::setDocument(Document *document)
{
    if (document == m_document)
        return;
    m_document = document;
    // Readers of the old document's clips are closed, so a new document starts with an empty pool.
    releaseReaders();
}

void scrubbingservice::setPosition(VideoProcessorContext *context, qint64 position, bool,
                                   const QSet<QString> &clipUuids, bool)
{
    m_lastPosition = position;
    for (const QString &uuid : clipUuids) {
        const QSharedPointer<DocClip> clip = m_document ? m_document->clip(uuid) : nullptr;
        if (!clip) {
            qWarning() << "Can't find clip in document:" << uuid;
            continue;
        }
        if (clip->type() != Enums::VideoClip)
            continue;
        qint64 t = clip->mediaTimeAt(position);
        mfreadervideo *r = getReader(context, uuid, clip->filePath());
        if (!r)
            continue;
        // Clamped to the reader's last tick: a duration of 1000 gives 999 for any later time.
        if (t >= r->duration())
            t = r->duration() - 1;
        r->requestPosition(t);
    }
}

// Each call refreshes the clip's last use, even when it returns an existing reader.
mfreadervideo *scrubbingservice::getReader(VideoProcessorContext *context, const QString &clipUuid,
                                           const QString &filePath)
{
    QMutexLocker lock(&m_mutex);
    m_lastUse.insert(clipUuid, m_clock());
    if (mfreadervideo *r = m_readers.value(clipUuid))
        return r;
    QStringList &clips = m_clipsPerFile[filePath];
    // Example: clips A and B of one file hold readers. C takes over A's reader, which keeps its
    // file open, and the list becomes B, C.
    if (clips.size() >= 2) {
        // A third clip of the file takes over the reader of the oldest one.
        const QString oldest = clips.takeFirst();
        mfreadervideo *r = m_readers.take(oldest);
        // When the oldest clip had no reader, a new one is opened below, and the oldest clip stays
        // out of the list.
        if (r) {
            m_readers.insert(clipUuid, r);
            clips.append(clipUuid);
            return r;
        }
    }
    // Without a setup function, the reader opens with a default ReaderSetup.
    ReaderSetup setup = m_setup ? m_setup(context) : ReaderSetup();
    QElapsedTimer timer;
    timer.start();
    auto *r = new mfreadervideo(setup.manager);
    if (plat::failed(r->open(filePath, true, setup.softwareDecoding, setup.maxOutputSize))) {
        qWarning().noquote() << "MF video reader open FAILED! Thread Id: "
                             << quintptr(QThread::currentThreadId()) << "Context: scrubbing"
                             << "Info: " << r->lastError();
        r->close();
        delete r;
        // A failed open leaves no empty list behind for the file.
        if (clips.isEmpty())
            m_clipsPerFile.remove(filePath);
        return nullptr;
    }
    qInfo().noquote()
        << QStringLiteral(
               "Reader succesfully opened in %1 ms. Operation context: %2. File path: %3")
               .arg(timer.elapsed())
               .arg(QStringLiteral("PREVIEW"), filePath);
    connect(r, &mfreadervideo::seekDone, this, &scrubbingservice::currentFrameChanged);
    m_readers.insert(clipUuid, r);
    clips.append(clipUuid);
    return r;
}

bool scrubbingservice::currentFrame(const QString &clipUuid, plat::media::VideoSamplePtr *sample,
                                    QSize *nativeSize, int *rotation, bool wait)
{
    // Runs on the thread that changes the pool, so the hash is read without the mutex.
    mfreadervideo *r = m_readers.value(clipUuid);
    if (!r || !sample)
        return false;
    // nativeSize and rotation come from the reader and are set only on success.
    if (plat::failed(r->currentFrame(sample, wait)) || !*sample)
        return false;
    if (nativeSize)
        *nativeSize = r->originalSize();
    if (rotation)
        *rotation = r->rotation();
    return true;
}

// Takes no lock itself: both purgeUnused overloads call it with m_mutex held.
void scrubbingservice::removeReader(const QString &clipUuid)
{
    mfreadervideo *r = m_readers.take(clipUuid);
    if (r) {
        const QString path = r->path();
        auto it = m_clipsPerFile.find(path);
        if (it != m_clipsPerFile.end()) {
            it->removeAll(clipUuid);
            if (it->isEmpty())
                m_clipsPerFile.erase(it);
        }
    }
    m_lastUse.remove(clipUuid);
    if (r) {
        r->close();
        delete r;
    }
}

void scrubbingservice::purgeUnused()
{
    QMutexLocker lock(&m_mutex);
    QStringList uuids = m_readers.keys();
    // Three readers or fewer are never trimmed by age, and m_lastUse is then left unchanged.
    if (uuids.size() > 3) {
        std::sort(uuids.begin(), uuids.end(), [this](const QString &a, const QString &b) {
            return m_lastUse.value(a) < m_lastUse.value(b);
        });
        const qint64 now = m_clock();
        // Sorted oldest first, so the loop stops at the first reader used within the last 5000 ms.
        // With five readers idle for 9000, 6000, 1000, 500 and 0 ms, two are removed.
        while (uuids.size() > 3) {
            const QString first = uuids.first();
            if (now - m_lastUse.value(first) < 5000)
                break;
            uuids.removeFirst();
            qDebug() << "time based cleanup: remove reader from scrubbing set" << first;
            removeReader(first);
        }
    } else {
        return;
    }
    // Drops last-use times of clips that no longer have a reader, including clips whose reader was
    // taken over in getReader.
    for (auto it = m_lastUse.begin(); it != m_lastUse.end();) {
        if (!m_readers.contains(it.key()))
            it = m_lastUse.erase(it);
        else
            ++it;
    }
}

void scrubbingservice::purgeUnused(const QSet<QString> &usedClips)
{
    QMutexLocker lock(&m_mutex);
    // Uses of each file by the video clips of the set.
    QHash<QString, int> uses;
    for (const QString &uuid : usedClips) {
        const QSharedPointer<DocClip> clip = m_document ? m_document->clip(uuid) : nullptr;
        if (clip && clip->type() == Enums::VideoClip)
            ++uses[clip->filePath()];
    }
    // After this loop, uses holds, for each file, how many clips of the set still lack a reader.
    for (const QString &uuid : usedClips) {
        if (mfreadervideo *r = m_readers.value(uuid))
            --uses[r->path()];
    }
    int removed = 0;
    const QStringList registered = m_readers.keys();
    for (const QString &uuid : registered) {
        if (usedClips.contains(uuid))
            continue;
        const QString path = m_readers.value(uuid)->path();
        // A reader outside the set is kept for one of those clips. If set clips A and B of file F
        // exist and only A has a reader, one use remains, so one idle reader of F stays and any
        // further one is removed.
        if (uses.value(path) > 0) {
            --uses[path];
            continue;
        }
        removeReader(uuid);
        ++removed;
    }
    qDebug() << "cleanup unused clips: " << removed;
}

void scrubbingservice::releaseReaders()
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_readers.begin(); it != m_readers.end(); ++it) {
        it.value()->close();
        delete it.value();
    }
    m_readers.clear();
    m_clipsPerFile.clear();
}

int scrubbingservice::readerCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_readers.size();
}

mfreadervideo *scrubbingservice::reader(const QString &clipUuid) const
{
    QMutexLocker lock(&m_mutex);
    return m_readers.value(clipUuid);
}

QStringList scrubbingservice::clipsOfFile(const QString &filePath) const
{
    QMutexLocker lock(&m_mutex);
    return m_clipsPerFile.value(filePath);
}

bool scrubbingservice::hasLastUse(const QString &clipUuid) const
{
    QMutexLocker lock(&m_mutex);
    return m_lastUse.contains(clipUuid);
}

float scrubbingservice::interpolate(float a, float b, float x)
{
    // Linear: x 0 gives a and x 1 gives b; a 2, b 6 and x 0.25 give 3.
    return a + (b - a) * x;
}

QPointF scrubbingservice::interpolate(const QPointF &a, const QPointF &b, float x)
{
    // Each coordinate is interpolated in float, so the points lose double precision.
    return QPointF(interpolate(float(a.x()), float(b.x()), x),
                   interpolate(float(a.y()), float(b.y()), x));
}

void scrubbingservice::onCurrentFrameChanged()
{
    emit currentFrameChanged();
}
