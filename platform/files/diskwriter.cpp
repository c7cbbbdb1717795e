#include "platform/files/diskwriter.h"

#include "platform/files/atomicfile.h"

#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcDiskWriter, "platform.files.writer")

namespace plat::files {

namespace {

QString keyOf(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

struct DiskWriter::Private
{
    struct Job
    {
        QByteArray bytes;
        quint64 number = 0;
    };

    mutable std::mutex mutex;
    std::condition_variable wake; // work came, the hold ended or the writer stops
    std::condition_variable idle; // a write ended
    std::deque<QString> order;    // files that wait, the first handed over first
    QHash<QString, Job> waiting;
    QString current; // the file being written, with its content
    Job currentJob;
    QHash<QString, QString> failures; // the files whose last write failed, with the reason
    quint64 lastNumber = 0;
    bool held = false;
    bool stopping = false;
    std::thread thread;

    bool busy() const { return !order.empty() || !current.isEmpty(); }
    bool busyWith(const QString &key) const { return waiting.contains(key) || current == key; }
};

DiskWriter *DiskWriter::instance()
{
    // Destroyed at exit, after the settings objects that the application owns made their last
    // save: its destructor writes what they handed over.
    static DiskWriter writer;
    return &writer;
}

DiskWriter::DiskWriter() : d(std::make_unique<Private>())
{
    // What the thread uses is made before this object, so that it is still there while the
    // destructor writes the last files at exit.
    static_cast<void>(lcDiskWriter());
    QRandomGenerator::global();
    d->thread = std::thread([this] { run(); });
}

DiskWriter::~DiskWriter()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // Nothing handed over is lost: a hold for a test ends with the process.
        d->held = false;
        d->stopping = true;
    }
    d->wake.notify_all();
    d->thread.join();
}

quint64 DiskWriter::write(const QString &path, const QByteArray &bytes)
{
    const QString key = keyOf(path);
    quint64 number = 0;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        number = ++d->lastNumber;
        auto it = d->waiting.find(key);
        if (it != d->waiting.end()) {
            // The older snapshot never reaches the disk; the file keeps its place in the line.
            *it = Private::Job{bytes, number};
        } else {
            d->waiting.insert(key, Private::Job{bytes, number});
            d->order.push_back(key);
        }
    }
    d->wake.notify_all();
    return number;
}

bool DiskWriter::pendingContent(const QString &path, QByteArray *bytes) const
{
    const QString key = keyOf(path);
    std::lock_guard<std::mutex> lock(d->mutex);
    auto it = d->waiting.constFind(key);
    if (it != d->waiting.constEnd()) {
        if (bytes)
            *bytes = it->bytes;
        return true;
    }
    if (d->current == key) {
        if (bytes)
            *bytes = d->currentJob.bytes;
        return true;
    }
    return false;
}

bool DiskWriter::flush(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    auto done = [this] { return !d->busy(); };
    if (timeoutMs < 0) {
        d->idle.wait(lock, done);
        return true;
    }
    return d->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

bool DiskWriter::waitFor(const QString &path, QString *error)
{
    const QString key = keyOf(path);
    std::unique_lock<std::mutex> lock(d->mutex);
    d->idle.wait(lock, [this, &key] { return !d->busyWith(key); });
    const auto it = d->failures.constFind(key);
    if (it == d->failures.constEnd())
        return true;
    if (error)
        *error = *it;
    return false;
}

bool DiskWriter::lastWriteFailed(const QString &path) const
{
    const QString key = keyOf(path);
    std::lock_guard<std::mutex> lock(d->mutex);
    return !d->busyWith(key) && d->failures.contains(key);
}

void DiskWriter::discard(const QString &path)
{
    const QString key = keyOf(path);
    std::unique_lock<std::mutex> lock(d->mutex);
    if (d->waiting.remove(key) > 0)
        d->order.erase(std::remove(d->order.begin(), d->order.end(), key), d->order.end());
    // A write under way is not cut off: it ends before the caller goes on.
    d->idle.wait(lock, [this, &key] { return d->current != key; });
    d->failures.remove(key);
    d->idle.notify_all();
}

void DiskWriter::setHeld(bool held)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->held = held;
    }
    d->wake.notify_all();
}

void DiskWriter::run()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    for (;;) {
        d->wake.wait(lock, [this] { return d->stopping || (!d->held && !d->order.empty()); });
        if (d->order.empty())
            return; // stopping, and everything is written
        d->current = d->order.front();
        d->order.pop_front();
        d->currentJob = d->waiting.take(d->current);
        const QString path = d->current;
        const Private::Job job = d->currentJob;
        lock.unlock();

        QString error;
        const bool ok = AtomicFile::writeAll(path, job.bytes, &error);
        if (!ok)
            qCWarning(lcDiskWriter) << "Cannot write" << path << error;
        emit written(path, job.number, ok, error);

        lock.lock();
        if (ok)
            d->failures.remove(path);
        else
            d->failures.insert(path, error);
        d->current.clear();
        d->currentJob = Private::Job();
        d->idle.notify_all();
    }
}

} // namespace plat::files
