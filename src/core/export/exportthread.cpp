// The body of the export thread: renders the project through its own media processor and
// feeds the writer chosen by the output suffix, interleaving audio and video by time.

#include "core/core.h"
#include "core/export/encodingsource.h"
#include "core/export/ffmpegencoder.h"
#include "core/export/mediaencoder.h"
#include "core/export/mediaencoder_p.h"
#include "core/export/mfencoder.h"
#include "core/import/mediaimporter.h"
#include "core/mfhelper.h"
#include "core/thumbgenerator.h"
#include "core/time.h"
#include "document/document.h"
#include "metrics/metricsmessagehandler.h"
#include "platform/files/exporttarget.h"
#include "shared/logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstring>

namespace {

// The mixing format of an export: 16-bit stereo at 48 kHz.
const AudioFormat kEncodingFormat{2, 3, 16, 48000, 8, 0};
// How often a wait between write attempts looks at a cancel.
constexpr int kRetrySliceMs = 10;

QString tr(const char *text)
{
    return QCoreApplication::translate("Errors", text);
}

void metric(const char *name, const QString &value, const QString &extra, bool ownItem = true)
{
    const QByteArray v = value.toUtf8();
    const QByteArray e = extra.toUtf8();
    if (ownItem)
        qCInfo(metricsCore, "\n%s\t%s\t%s\r", name, v.constData(), e.constData());
    else
        qCInfo(metricsCore, "\n%s\t%s\t%s", name, v.constData(), e.constData());
}

// Keys of Document::usageStatistics.
const char *const kDuration = "{0FD3A69A-A9A4-44AA-ABF8-760FED841DE2}";
const char *const kClipCount = "{39EFDB88-C575-4FDF-AEA9-F5F6217A12F7}";
const char *const kAudioClipCount = "{3CCE19D6-4CC0-4753-88D6-30BDEA132105}";
const char *const kTextCount = "{2A25393A-08C3-4678-AFCD-70C2A22BAA6C}";
const char *const kEffectCount = "{D4BBF29F-A757-4EF4-868D-19A806E7A5E8}";
const char *const kAudioEffectCount = "{E9853FA6-CE72-4036-A9FE-162083DD8BB4}";
const char *const kTransitionCount = "{1BC52335-C26A-4F6C-B024-0446978FEDB2}";
const char *const kMostUsedText = "{E1907EFD-EBDB-459A-AAF7-87C9246EADD6}";
const char *const kMostUsedEffect = "{B55C1F14-2F64-4AAB-8B76-6DF72F22094E}";
const char *const kMostUsedAudioEffect = "{70755B54-1576-4D94-B84C-DF284AEF4451}";
const char *const kMostUsedTransition = "{764F34E9-AD02-4E88-B27A-BD1EB64788BF}";
const char *const kAudioLoop = "{A0682558-CC23-433F-82F9-B5F5F55989E2}";

// The format is the output's real suffix (an MP3 export is not counted as WebM).
void logAndSendStatistics(const QVariantHash &stats, const QString &format, int quality,
                          const QSize &size)
{
    const QString res = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    auto has = [&](const char *key) { return stats.contains(QLatin1String(key)); };
    auto str = [&](const char *key) { return stats.value(QLatin1String(key)).toString(); };
    qCInfo(lcExport) << "output format: " << format;
    qCInfo(lcExport) << "quality: " << quality + 1;
    qCInfo(lcExport) << "frame size: " << res;
    qCInfo(lcExport) << "document duration: " << str(kDuration);
    qCInfo(lcExport) << "clip count: " << str(kClipCount);
    if (has(kAudioClipCount)) {
        qCInfo(lcExport) << "audio clip count: " << str(kAudioClipCount);
        qCInfo(lcExport) << "use audio loop: " << stats.value(QLatin1String(kAudioLoop)).toBool();
    }
    struct CountLines
    {
        const char *countKey;
        const char *countText;
        const char *mostUsedKey;
        const char *mostUsedText;
    };
    static const CountLines counts[] = {
        {kAudioEffectCount, "audio effect clip count: ", kMostUsedAudioEffect,
         "most used audio effect: "},
        {kTextCount, "text count: ", kMostUsedText, "most used text: "},
        {kEffectCount, "effect count: ", kMostUsedEffect, "most used effect: "},
        {kTransitionCount, "transition count: ", kMostUsedTransition, "most used transition: "}};
    for (const CountLines &line : counts) {
        if (!has(line.countKey))
            continue;
        qCInfo(lcExport) << line.countText << str(line.countKey);
        qCInfo(lcExport) << line.mostUsedText << str(line.mostUsedKey);
    }

    if (!metricsCore().isInfoEnabled())
        return;
    metric("gen", str(kClipCount), str(kDuration), false);
    if (has(kAudioClipCount)) {
        metric("gmus", str(kAudioClipCount), QString(), false);
        metric("gloop",
               stats.value(QLatin1String(kAudioLoop)).toBool() ? QStringLiteral("1")
                                                               : QStringLiteral("0"),
               QString(), false);
    }
    if (has(kAudioEffectCount))
        metric("gaudio", str(kAudioEffectCount), str(kMostUsedAudioEffect), false);
    if (has(kTextCount))
        metric("gtext", str(kTextCount), str(kMostUsedText), false);
    if (has(kEffectCount))
        metric("gfilter", str(kEffectCount), str(kMostUsedEffect), false);
    if (has(kTransitionCount))
        metric("gtransition", str(kTransitionCount), str(kMostUsedTransition), false);
    metric("gformat", format, QString(), false);
    metric("gquality", QString::number(quality + 1), QString(), false);
    metric("gres", res, QString(), true);
}

} // namespace

// What one run works with; lives on the thread's stack.
struct ExportRun
{
    mediaencoder *encoder;
    mediaencoder::Private *d;
    EncodingSource *source;
    plat::files::ExportTarget *output;
    QString path; // the working file
    QSize size;
    int fps;
    qint64 end;
    bool failed = false;
    bool begun = false; // the writer began the file
    int misses = 0;
    qint64 writtenSoFar = 0; // sample frames of sound handed to the writer, for the log

    void phase(const QString &text) { d->setPhase(text); }

    // The export failed with the text; a file the writer began is kept and named.
    void fail(const QString &text)
    {
        failed = true;
        emit encoder->error(withKeptFile(text));
    }
    QString withKeptFile(const QString &text) const
    {
        if (!begun)
            return text;
        return text + QLatin1Char(' ') +
               tr("The unfinished file is kept as %1.")
                   .arg(QDir::toNativeSeparators(output->workingPath()));
    }
    qint64 endSamples(int rate) const
    {
        return (end * rate + kExportTicksPerSecond - 1) / kExportTicksPerSecond;
    }
    bool cancelled() const { return d->cancelRequested.load(); }

    // Waits while paused; false when the loop must end.
    bool proceed(qint64 videoPosition)
    {
        if (!d->pauseEvent.wait(d->cancelRequested))
            return false;
        return d->running.load() && videoPosition < end;
    }

    // A frame, or null after logging a miss; `stop` is set at the limit of misses in a row.
    // Frame k as the media processor composed it (at k times its frame spacing).
    std::shared_ptr<QImage> frame(qint64 k, bool *stop)
    {
        bool endOfDocument = false;
        std::shared_ptr<QImage> image =
            encoder->readFrame(source, k * mediaencoder::compositionStep(fps), endOfDocument);
        *stop = false;
        if (image) {
            misses = 0;
            if (isI420Frame(*image, size))
                return image;
            if (image->size() != size || image->format() != QImage::Format_ARGB32_Premultiplied)
                image = std::make_shared<QImage>(
                    image->convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            return image;
        }
        if (cancelled())
            return {};
        qCWarning(lcExport) << "Can't read frame for encoder";
        if (++misses >= d->readFailureLimit) {
            fail(tr("Can't read video frame from mediaprocessor."));
            *stop = true;
        }
        return {};
    }

    // The next mixed packet, waiting for it as long as the mixer runs and is not at the end
    // (a late block is never replaced by a gap); false when none will come. A mixer that ended
    // before the end of the sound fails the export.
    bool packet(MixedAudioPacket *out, int pollMs)
    {
        qint64 nextNote = QDateTime::currentMSecsSinceEpoch() + d->frameWaitLimitMs;
        for (;;) {
            if (source->popSample(out))
                return true;
            if (cancelled())
                return false;
            // The last block may have been queued between the two questions.
            if (source->isAudioEndOfDocument())
                return source->popSample(out);
            if (!source->isMixing()) {
                if (source->popSample(out))
                    return true;
                qCWarning(lcExport) << "The mixing thread has ended before the end of the sound";
                fail(tr("Can't read audio from mediaprocessor."));
                return false;
            }
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (now >= nextNote) {
                qCInfo(lcExport) << "Still waiting for the sound block after sample"
                                 << writtenSoFar;
                nextNote = now + std::max(1, d->frameWaitLimitMs);
            }
            QThread::msleep(pollMs);
        }
    }

    // Runs the write up to the retry limit; on the last failure pauses the export and reports
    // the error. Resuming tries the same write again (the writer took none of its data), so a
    // disk that got room again gives a whole file; a cancel ends the export.
    template <typename Write> bool retried(Write write, const char *logText, const char *errorText)
    {
        for (;;) {
            plat::Result r = plat::kFail;
            for (int attempt = 0; attempt < d->writeAttempts; ++attempt) {
                r = write();
                if (plat::succeeded(r))
                    return true;
                if (attempt + 1 < d->writeAttempts) {
                    // The wait between attempts looks at a cancel: a cancelled export ends now,
                    // not after its retries.
                    for (int waited = 0; waited < d->writeRetryIntervalMs && !cancelled();
                         waited += kRetrySliceMs)
                        QThread::msleep(
                            std::min(kRetrySliceMs, d->writeRetryIntervalMs - waited));
                    if (cancelled())
                        return false;
                }
            }
            qCWarning(lcExport) << logText << plat::resultText(r);
            d->pauseEvent.reset();
            emit encoder->paused();
            emit encoder->error(withKeptFile(tr(errorText)));
            if (!d->pauseEvent.wait(d->cancelRequested)) {
                // The message named the unfinished file: a cancel from here keeps it.
                failed = true;
                return false;
            }
            qCInfo(lcExport) << "Resumed after a failed write; writing again";
        }
    }

    void stepDone(qint64 position)
    {
        emit encoder->currentTime(position);
        encoder->updateEstimate(position, end);
    }

    void runMp4();
    void runFfmpeg(bool mp3);
};

void ExportRun::runMp4()
{
    mfencoder writer(path);
    const plat::Result initResult = writer.init();
    if (plat::failed(initResult)) {
        qCWarning(lcExport) << "mf encoder init: " << plat::resultText(initResult);
        phase(QStringLiteral("init mf encoder error"));
        fail(tr("Can't start encoder."));
        return;
    }
    const int factor = mediaencoder::qualityFactor(d->quality);
    const int audioBitrate = mediaencoder::qualityAudioBitrate(d->quality);
    writer.setVideoBitrate(mediaencoder::videoBitrate(size, fps, factor));
    writer.setAudioBitrate(audioBitrate);
    writer.setFrameSize(size.width(), size.height());
    writer.setFrameRate(fps);
    writer.setUseHardware(d->useHardwareEncoder);
    writer.setAudioFormat(kEncodingFormat);
    source->setPosition(0);
    phase(QStringLiteral("ready to encode to: %1").arg(output->target()));
    qCInfo(lcExport) << "--- encoding parameters ---";
    writer.dumpSettings();
    qCInfo(lcExport) << "profile: " << d->quality;
    // The encoders start (libx264 sets up its threads and frames) while the media processor
    // decodes and composes the first frames; the file is begun at the first frame.
    if (plat::failed(writer.prepare(d->withAudio))) {
        fail(tr("Can't start encoder."));
        return;
    }

    qint64 frameIndex = 0;
    qint64 videoPosition = 0;
    qint64 audioSamples = 0; // the audio position, which also moves before writing begins
    qint64 writtenSamples = 0;
    qint64 audioPosition = 0;
    const int rate = int(kEncodingFormat.samples_per_second);
    // The sound ends with the project, not with the mixer's last block.
    const auto writeAudio = [&](MixedAudioPacket &p) {
        const qint64 left = endSamples(rate) - writtenSamples;
        if (left < p.data.size() / 4)
            p.data.truncate(int(std::max<qint64>(0, left)) * 4);
        phase(QStringLiteral("write audio at %1").arg(audioPosition));
        if (!p.data.isEmpty())
            retried([&] { return writer.WriteAudioFrame(p); },
                    "WriteAudioFrame: ", QT_TRANSLATE_NOOP("Errors", "Can't write audio frame."));
        writtenSamples += p.data.size() / 4;
        writtenSoFar = writtenSamples;
    };
    while (!cancelled() && proceed(videoPosition)) {
        if (d->withAudio && audioPosition <= videoPosition) {
            if (!writer.isWriting()) {
                audioSamples += kMixedPacketFrames;
            } else {
                MixedAudioPacket p;
                int frames = kMixedPacketFrames;
                if (packet(&p, 1)) {
                    if (p.data.size() >= 4)
                        frames = p.data.size() / 4;
                    writeAudio(p);
                } else if (failed) {
                    break;
                }
                audioSamples += frames;
            }
            audioPosition = audioSamples * kExportTicksPerSecond / rate;
        } else {
            bool stop = false;
            const std::shared_ptr<QImage> image = frame(frameIndex, &stop);
            if (stop)
                break;
            if (!image)
                continue; // asked again at the next step
            if (!writer.isWriting()) {
                if (plat::failed(writer.BeginWriting(d->withAudio))) {
                    fail(tr("Can't start encoder."));
                    break;
                }
                begun = true;
                qCInfo(lcExport) << "encoder opened";
            }
            const qint64 next = mediaencoder::frameTime(frameIndex + 1, fps);
            phase(QStringLiteral("write video at %1").arg(videoPosition));
            const bool i420 = isI420Frame(*image, size);
            retried(
                [&] {
                    return i420 ? writer.WriteVideoI420(videoPosition, next - videoPosition,
                                                        image->constBits())
                                : writer.WriteVideoFrame(videoPosition, next - videoPosition,
                                                         image->constBits());
                },
                "WriteVideoFrame: ", QT_TRANSLATE_NOOP("Errors", "Can't write video frame."));
            ++frameIndex;
            videoPosition = next;
        }
        stepDone(videoPosition);
    }
    // The position moved on by a block before writing began, so the last block of the
    // project's sound is still in the mixer.
    while (d->withAudio && writer.isWriting() && !failed && !cancelled() && d->running.load() &&
           writtenSamples < endSamples(rate)) {
        MixedAudioPacket p;
        if (!packet(&p, 1))
            break;
        writeAudio(p);
    }
    qCInfo(lcExport) << "waited for" << d->frameWaits << "composed frames in"
                     << d->frameWaitNs / 1000000 << "ms";
    if (writer.isWriting() && cancelled() && !failed) {
        // The file goes away: the writer is dropped (with it) without draining the encoders.
        qCInfo(lcExport) << "encoder abandoned";
    } else if (writer.isWriting()) {
        if (plat::failed(writer.EndWriting()) && !failed && !cancelled())
            fail(tr("Can't write video frame."));
        qCInfo(lcExport) << "encoder closed";
    }
}

void ExportRun::runFfmpeg(bool mp3)
{
    ffmpegencoder writer;
    writer.setPath(path);
    if (!mp3) {
        writer.setWidth(size.width());
        writer.setHeight(size.height());
        writer.setFrameRate(fps);
        writer.setMode(d->withAudio ? ffmpegencoder::VideoAndAudio : ffmpegencoder::VideoOnly);
    } else {
        writer.setMode(ffmpegencoder::AudioOnly);
    }
    const int rate = int(kEncodingFormat.samples_per_second);
    writer.setSampleRate(rate);
    writer.setInputSampleFormat(1);
    writer.setQuality(d->quality);
    qCInfo(lcExport) << "--- encoding parameters ---";
    writer.dumpSettings();
    if (!writer.open()) {
        phase(QStringLiteral("open ffmpegencoder error"));
        fail(tr("Can't start encoder."));
        return;
    }
    begun = true;
    qCInfo(lcExport) << "encoder opened";
    source->setPosition(0);
    phase(QStringLiteral("ready to encode to: %1").arg(output->target()));

    const bool hasAudio = mp3 || d->withAudio;
    const int frameSize = writer.audioFrameSize();
    const int frameBytes = frameSize * 4;
    MixedAudioPacket current;
    int offset = 0;
    bool haveCurrent = false;
    qint64 frameIndex = 0;
    qint64 videoPosition = 0;
    qint64 audioSamples = 0;
    qint64 audioPosition = 0;
    // One encoder frame of sound from the mixed packets (silence once the mixer ran out); the
    // last one ends with the project.
    const auto writeAudio = [&] {
        uchar *buffer = writer.audioBuffer();
        int filled = 0;
        while (filled < frameBytes) {
            if (!haveCurrent) {
                if (!packet(&current, 50)) {
                    if (failed)
                        return false;
                    std::memset(buffer + filled, 0, size_t(frameBytes - filled));
                    filled = frameBytes;
                    break;
                }
                haveCurrent = true;
                offset = 0;
            }
            const int n = std::min(frameBytes - filled, int(current.data.size()) - offset);
            std::memcpy(buffer + filled, current.data.constData() + offset, size_t(n));
            filled += n;
            offset += n;
            if (offset >= current.data.size())
                haveCurrent = false;
        }
        phase(QStringLiteral("write audio at %1").arg(audioPosition));
        const qint64 left = endSamples(rate) - audioSamples;
        if (!writer.writeAudio(false, audioPosition, int(std::min<qint64>(frameSize, left)))) {
            fail(tr("Can't write audio frame."));
            return false;
        }
        audioSamples += frameSize;
        writtenSoFar = audioSamples;
        audioPosition = audioSamples * kExportTicksPerSecond / rate;
        return true;
    };
    while (!cancelled() && proceed(videoPosition)) {
        if (hasAudio && audioPosition <= videoPosition) {
            if (!writeAudio())
                break;
            if (mp3)
                videoPosition = audioPosition;
        } else {
            bool stop = false;
            const std::shared_ptr<QImage> image = frame(frameIndex, &stop);
            if (stop)
                break;
            if (!image)
                continue;
            phase(QStringLiteral("write video at %1").arg(videoPosition));
            if (!writer.writeVideo(*image, videoPosition)) {
                fail(tr("Can't write video frame."));
                break;
            }
            ++frameIndex;
            videoPosition = mediaencoder::frameTime(frameIndex, fps);
        }
        stepDone(videoPosition);
    }
    // The last picture was taken while the sound still lacked up to one encoder frame.
    while (hasAudio && !failed && !cancelled() && d->running.load() &&
           audioSamples < endSamples(rate) && writeAudio()) {
    }
    if (cancelled() && !failed) {
        // The file goes away: no draining of the encoders (VP9 holds many pictures back), no
        // ending.
        writer.abandon();
        qCInfo(lcExport) << "encoder abandoned";
        return;
    }
    if (!writer.close() && !failed && !cancelled())
        fail(tr(mp3 ? "Can't write audio frame." : "Can't write video frame."));
    qCInfo(lcExport) << "encoder closed";
}

void mediaencoder::threadProc()
{
    qCInfo(lcExport) << "Encoder thread id: " << QThread::currentThreadId();
    d->setPhase(QStringLiteral("init"));
    qCInfo(lcExport) << "--- start encoding thread ---";
    // A running import and the thumbnails stop first, so they take no memory or device from
    // the export; after two seconds each the export goes on regardless.
    mediaimporter *importer = core::instance()->mediaImporter();
    ThumbGenerator *thumbs = core::instance()->existingThumbGenerator();
    if (importer)
        importer->requestCancel();
    if (thumbs)
        thumbs->schedulePreviewCleanup();
    const auto waitIdle = [](const auto &isIdle) {
        for (int i = 0; i < 40; ++i) {
            if (i > 0)
                QThread::msleep(50);
            if (isIdle())
                return true;
        }
        return false;
    };
    if (importer)
        waitIdle([importer] { return importer->isIdle(); });
    if (thumbs && waitIdle([thumbs] { return thumbs->isIdle(); }))
        thumbs->freeResources();

    const QString path = d->outputPath;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool mp3 = suffix == QLatin1String("mp3");
    Document *document = d->document.data();
    const qint64 projectEnd = document ? document->graphicalDuration().ticks() : 0;
    const qint64 end = d->durationLimit > 0 ? std::min(projectEnd, d->durationLimit) : projectEnd;
    auto finishEarly = [&](const QString &text) {
        d->running = false;
        emit error(text);
    };
    if (end <= 0) {
        qCWarning(lcExport) << "Nothing to export: the project is empty";
        finishEarly(tr("The project is empty."));
        return;
    }
    if (suffix != QLatin1String("mp4") && suffix != QLatin1String("webm") && !mp3) {
        qCWarning(lcExport) << "No writer for the output" << path;
        finishEarly(tr("Can't start encoder."));
        return;
    }

    std::unique_ptr<EncodingSource> source = d->sourceFactory ? d->sourceFactory() : nullptr;
    if (!source || !source->createContext(d->size, d->decodingEngine)) {
        qCWarning(lcExport) << "Can't create video processor context for encoding!";
        metric("failed", QStringLiteral("1"), QStringLiteral("processor context error"));
        finishEarly(tr("Can't create video processor context for encoding."));
        return;
    }
    d->setPhase(QStringLiteral("context created"));
    qCInfo(lcExport) << "--- encoder context ---";
    const int cacheFrames = d->size.height() < 1200 ? 5 : 3;
    source->setFrameDuration(compositionStep(int(d->frameRate)));
    // The video streams take 4:2:0: the composing thread converts each frame while it is warm.
    if (suffix == QLatin1String("mp4"))
        source->setI420Frames(mfencoder::kFullRange);
    else if (suffix == QLatin1String("webm"))
        source->setI420Frames(ffmpegencoder::kFullRange);
    if (!source->init(d->size, cacheFrames, kEncodingFormat, document)) {
        source->shutdown();
        qCWarning(lcExport) << "Can't create video processor context for encoding!";
        metric("failed", QStringLiteral("1"), QStringLiteral("processor context error"));
        finishEarly(tr("Can't create video processor context for encoding."));
        return;
    }
    d->setPhase(QStringLiteral("encoding mediaprocessor init done"));
    qCInfo(lcExport) << "encoding mediaprocessor init done";
    logAndSendStatistics(document->usageStatistics(), suffix, d->quality, d->size);

    d->startTime = d->nowMsec();
    d->frameWaits = 0;
    d->frameWaitNs = 0;
    d->lastEstimateSecond = 0;
    emit started();
    qCInfo(lcExport) << "encoding starting - output " << path;

    // The target keeps what it holds (an older file, or nothing) until the new file is complete.
    plat::files::ExportTarget output(path);
    ExportRun run{this, d.get(), source.get(), &output, QString(), d->size, int(d->frameRate), end};
    if (!output.reserve()) {
        qCWarning(lcExport) << "Can't create a file in the folder of" << path;
        run.fail(output.nameTooLong() ? tr("The file name is too long.")
                                      : tr("Can't start encoder."));
    } else {
        run.path = output.workingPath();
        if (suffix == QLatin1String("mp4"))
            run.runMp4();
        else
            run.runFfmpeg(mp3);
    }

    d->setPhase(QStringLiteral("about to end"));
    const QStringList unreadable = source->unreadableFiles();
    qCInfo(lcExport) << "shutdown encoding mediaprocessor";
    source->shutdown();
    source.reset();

    const auto cancelledNow = [&] {
        // A cancelled export is not a completed one and leaves the target as it was.
        qCInfo(lcExport) << "encoding canceled";
        metric("cancel", QStringLiteral("1"), QString());
    };
    if (d->cancelRequested.load()) {
        cancelledNow();
    } else if (!run.failed && d->running.load()) {
        qCInfo(lcExport) << "checking encoding result...";
        d->setPhase(QStringLiteral("checking the file"));
        const mediaencoder::FileCheck check =
            d->fileCheck ? d->fileCheck : [](const QString &file, qint64 duration, bool audioOnly) {
                quint32 streams = 0;
                qint32 audio = 0;
                qint32 video = 0;
                quint64 probed = 0;
                const plat::Result r =
                    mfhelper::getFileInfo(file, &streams, &audio, &video, &probed);
                const qint64 difference = qAbs(qint64(probed) - duration) * 100 / duration;
                return plat::succeeded(r) && streams == (audioOnly ? 1u : 2u) && audio &&
                       (audioOnly || video) && difference < 10;
            };
        const bool good = check(run.path, end, mp3);
        // Only here the export decides between the cancel and the target: a cancel that came
        // during the check wins, one that comes later is refused (the file is then in place).
        const auto mayReplace = [this] {
            std::lock_guard<std::mutex> lock(d->commitMutex);
            if (d->cancelRequested.load())
                return false;
            d->committing = true;
            return true;
        };
        if (d->cancelRequested.load()) {
            cancelledNow();
        } else if (!good) {
            metric("err1", QString(), QString());
            run.fail(tr("The exported file is damaged."));
        } else if (!output.commit(mayReplace)) {
            if (d->cancelRequested.load()) {
                cancelledNow();
            } else {
                qCWarning(lcExport) << "Can't rename" << run.path << "to" << path;
                run.fail(tr("The exported file could not be saved as %1.")
                             .arg(QDir::toNativeSeparators(path)));
            }
        }
        if (!d->cancelRequested.load()) {
            metric("end", QString::number((d->nowMsec() - d->startTime) / 1000), QString());
            if (!run.failed) {
                // The composition went on without them, so some pictures are missing or frozen.
                if (!unreadable.isEmpty()) {
                    qCWarning(lcExport) << "Frames could not be read from" << unreadable;
                    QStringList names;
                    for (const QString &file : unreadable)
                        names << QDir::toNativeSeparators(file);
                    emit warning(tr("Some pictures could not be read from these files, so they "
                                    "are missing in the exported video: %1")
                                     .arg(names.join(QStringLiteral(", "))));
                }
                emit completed();
            }
        }
    }
    // A failed export keeps what it wrote, under its working name (the error says so).
    if (!run.failed || !run.begun)
        output.discard();
    d->running = false;
    qCInfo(lcExport) << "encoding done";
    d->setPhase(QStringLiteral("done"));
}
