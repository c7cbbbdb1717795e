/*
 * Decodes one selected stream of a local media file with FFmpeg: video frames become samples that
 * keep a reference to the stream's FrameConverter, and audio becomes interleaved 32-bit float PCM
 * at the stream's own rate. Callers open a file, pick a stream with selectStream, may set an
 * output box, a position and a skip time, then call readVideo or readAudio until a read reports
 * the end. Private owns the demuxer, the decoder, one reused packet and frame, and the resampler.
 * Each open, seek and read restarts a timer that the demuxer's interrupt callback checks, so a
 * stalled file ends with kTimeout. Damaged data is counted and skipped where decoding can go on.
 */
#include "platform/media/sourcereader.h"

#include "platform/files/regularfile.h"
#include "platform/media/videosample_p.h"
#include "platform/process/processmemory.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <atomic>
#include <cmath>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
}

namespace plat::media {

namespace {

// One tick is 100 ns, so 10^7 per second; every time and duration the reader reports is rescaled
// into this base from the stream's time base.
constexpr AVRational kTickBase{1, 10000000};

// Native-order layouts give their own bit mask, cut to 32 bits; unspecified or custom orders fall
// back to the default layout for the channel count, and 0 is returned when even that default is
// not a native mask.
quint32 maskOfLayout(const AVChannelLayout &layout)
{
    if (layout.order == AV_CHANNEL_ORDER_NATIVE && layout.u.mask)
        return static_cast<quint32>(layout.u.mask & 0xFFFFFFFFu);
    // Zeroed so that av_channel_layout_uninit is valid whatever the default call left in it.
    AVChannelLayout def{};
    av_channel_layout_default(&def, layout.nb_channels);
    const quint32 mask =
        def.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<quint32>(def.u.mask & 0xFFFFFFFFu) : 0;
    av_channel_layout_uninit(&def);
    return mask;
}

// Quarter turns only: the display matrix angle is counter-clockwise, and the "rotate" tag is read
// as clockwise and negated into the same convention. Example: a matrix of 90 degrees
// counter-clockwise gives lround(-90 / 90) * 90 = -90, which becomes 270; a tag of "90" gives ccw
// -90 and so cw 90.
int rotationOf(const AVStream *st)
{
    double ccw = 0.0;
    const uint8_t *matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix) {
        ccw = av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
        // A degenerate matrix yields NaN, which would make lround meaningless; it counts as no
        // rotation.
        if (std::isnan(ccw))
            ccw = 0.0;
    } else if (const AVDictionaryEntry *e = av_dict_get(st->metadata, "rotate", nullptr, 0)) {
        ccw = -QString::fromUtf8(e->value).toDouble();
    }
    // The display matrix turns counter-clockwise; the readers report clockwise degrees.
    int cw = static_cast<int>(std::lround(-ccw / 90.0)) * 90;
    // Brings whole turns and negative results into 0..270, e.g. 450 becomes 90 and -90 becomes
    // 270.
    cw %= 360;
    if (cw < 0)
        cw += 360;
    return cw;
}

} // namespace

struct SourceReader::Private
{
    QString path;
    QString lastError;
    AVFormatContext *fmt = nullptr;
    AVCodecContext *dec = nullptr;
    AVPacket *pkt = nullptr;
    AVFrame *frame = nullptr;
    // Index of the selected stream, -1 for none; readers check it together with dec's codec type
    // before touching the decoder.
    int active = -1;
    bool demuxEnded = false; // flush packet sent
    bool decoderDrained = false;
    // Also the start time after a selection and the requested time after a seek, so a first frame
    // without a timestamp still gets a sensible time.
    qint64 nextTime = 0; // extrapolated time for frames without one
    // skipFramesBefore(): its time, and the latest presentation time at or before it that went
    // into the decoder since (ticks, as the samples' times; kNoTime for none).
    static constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();
    qint64 skipUntil = kNoTime;
    qint64 latestBefore = kNoTime;
    // video output
    std::shared_ptr<FrameConverter> converter;
    // Box the decoded size is shrunk into; kept across selections since closeDecoder leaves it
    // alone.
    QSize fitBox;
    // Size handed out for video samples: the native size fitted into fitBox.
    QSize outSize;
    // audio output
    SwrContext *swr = nullptr;
    // The input the resampler was built for; a frame differing in layout, rate or format rebuilds
    // it.
    AVChannelLayout swrInLayout{};
    int swrInRate = 0;
    int swrInFormat = -1;
    // What readAudio delivers; only the channels, mask, rate and block alignment change after
    // selection.
    AudioStreamFormat audioFormat;
    SourceReader::DecoderThreads threads = SourceReader::DecoderThreads::Frame;
    // bounds
    QElapsedTimer timer;
    // Per call: the budget of one open, seek or read, not of the whole reader.
    qint64 timeoutMs = 20000;
    // Bound on packets read within one decodeNext call without a frame coming out.
    int maxPackets = 200000;
    // Sticky once set until the next startCall, so the demuxer and the decode loop agree that the
    // call is over.
    bool interrupted = false;
    // Counts damaged frames, rejected packets and read errors; nothing in close, open or selection
    // resets it.
    std::atomic<qint64> damaged{0};

    ~Private() { closeAll(); }

    void startCall()
    {
        interrupted = false;
        timer.start();
    }

    // Called both from the demuxer's interrupt callback and from the decode loop; before the first
    // startCall the timer is invalid and nothing times out.
    bool timedOut()
    {
        if (timer.isValid() && timer.elapsed() > timeoutMs)
            interrupted = true;
        return interrupted;
    }

    // Releases only what belongs to the selected stream; the demuxer, packet and frame stay so
    // another stream can be selected without reopening. clearSkip runs after the decoder is freed,
    // so it only resets the skip times.
    void closeDecoder()
    {
        avcodec_free_context(&dec);
        clearSkip();
        swr_free(&swr);
        av_channel_layout_uninit(&swrInLayout);
        swrInRate = 0;
        swrInFormat = -1;
        converter.reset();
        active = -1;
        demuxEnded = false;
        decoderDrained = false;
    }

    // Decoder-side state goes first, since it refers to the demuxer's streams.
    void closeAll()
    {
        closeDecoder();
        avformat_close_input(&fmt);
        av_packet_free(&pkt);
        av_frame_free(&frame);
    }

    Result fail(Result r, const QString &text)
    {
        lastError = text;
        return r;
    }

    // The checks every read starts with. False when the read is answered already (no sample
    // pointer, no stream of that type, or the stream has ended), with the answer in *result.
    bool startRead(bool hasSample, AVMediaType type, quint32 *flags, Result *result)
    {
        if (flags)
            *flags = 0;
        lastError.clear();
        if (!hasSample) {
            *result = kPointer;
            return false;
        }
        if (active < 0 || !dec || dec->codec_type != type) {
            *result = fail(kInvalidRequest, type == AVMEDIA_TYPE_VIDEO
                                                ? QStringLiteral("no video stream selected")
                                                : QStringLiteral("no audio stream selected"));
            return false;
        }
        // After the decoder drained, every read answers kOk with the end flag without decoding,
        // until a seek or a new selection clears decoderDrained.
        if (decoderDrained) {
            if (flags)
                *flags |= kReadEndOfStream;
            *result = kOk;
            return false;
        }
        // The timer starts only once the read will actually decode.
        startCall();
        return true;
    }

    // decodeNext() for a read: marks an error or the end in the read's flags.
    Result decodeForRead(quint32 *flags, bool *ended)
    {
        // A failure sets the error flag, the end sets the end flag with kOk; a decoded frame sets
        // neither.
        const Result r = decodeNext(ended);
        if (failed(r)) {
            if (flags)
                *flags |= kReadError;
        } else if (*ended) {
            if (flags)
                *flags |= kReadEndOfStream;
        }
        return r;
    }

    qint64 ticksOf(int64_t ts) const
    {
        // Uses the active stream's time base, so it is only meaningful while a stream is selected.
        return av_rescale_q(ts, fmt->streams[active]->time_base, kTickBase);
    }

    // Decodes the next frame of the active stream into `frame`. *ended at the end of the stream.
    Result decodeNext(bool *ended)
    {
        *ended = false;
        // packets counts every packet read in this call, of any stream; badPackets counts only
        // consecutive packets the decoder rejected.
        int packets = 0;
        int badPackets = 0;
        for (;;) {
            // Asking for a frame first matters: the decoder may still hold frames from earlier
            // packets, and only EAGAIN means it needs more input.
            int ret = avcodec_receive_frame(dec, frame);
            if (ret == 0) {
                // A damaged frame is still returned; it is only counted.
                if (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT))
                    ++damaged;
                return kOk;
            }
            if (ret == AVERROR_EOF) {
                // Later reads then stop at startRead until a seek or reselection.
                decoderDrained = true;
                *ended = true;
                return kOk;
            }
            if (ret != AVERROR(EAGAIN))
                return fail(kFail, QStringLiteral("decoding failed: ") + avErrorText(ret));
            if (demuxEnded) {
                // Drained without EOF: treat as the end.
                decoderDrained = true;
                *ended = true;
                return kOk;
            }
            if (timedOut())
                return fail(kTimeout, QStringLiteral("reading timed out"));
            // Stops files whose selected stream never yields a frame, e.g. 200000 packets of other
            // streams or undecodable data with the default limit.
            if (++packets > maxPackets)
                return fail(kFail,
                            QStringLiteral("no decodable data in %1 packets").arg(maxPackets));
            ret = av_read_frame(fmt, pkt);
            if (ret < 0) {
                demuxEnded = true;
                // The null packet starts the decoder's drain; demuxEnded keeps the loop from
                // reading again, and continue lets buffered frames come out before EOF.
                avcodec_send_packet(dec, nullptr);
                // AVERROR_EXIT is what the demuxer returns once the interrupt callback answered 1.
                if (ret == AVERROR_EXIT || interrupted)
                    return fail(kTimeout, QStringLiteral("reading timed out"));
                if (ret != AVERROR_EOF) {
                    // A damaged or cut file: decode what is buffered, then end.
                    lastError = QStringLiteral("read error: ") + avErrorText(ret);
                    ++damaged;
                }
                continue;
            }
            // Packets of streams not selected are dropped unread.
            if (pkt->stream_index != active) {
                av_packet_unref(pkt);
                continue;
            }
            if (dec->codec_type == AVMEDIA_TYPE_VIDEO)
                chooseSkip(pkt);
            ret = avcodec_send_packet(dec, pkt);
            av_packet_unref(pkt);
            if (ret < 0 && ret != AVERROR(EAGAIN)) {
                // A damaged packet is skipped, as long as good ones follow.
                ++damaged;
                // Any accepted packet resets badPackets to 0, so only 257 rejections in a row end
                // the read.
                if (++badPackets > 256)
                    return fail(kFail, QStringLiteral("decoding failed: ") + avErrorText(ret));
            } else {
                badPackets = 0;
            }
        }
    }

    // A packet that a later shown one, still at or before the skip time, went in before can be
    // left out if nothing refers to it; the decoder knows which do.
    void chooseSkip(const AVPacket *packet)
    {
        // Example with skipUntil at 1.0 s and packets in decode order at 0.5, 0.2 and 0.9 s: 0.5
        // becomes latestBefore, 0.2 lies before it and is sent with non-reference frames
        // discarded, 0.9 becomes the new latestBefore. Packets after skipUntil, without a pts or
        // marked for discard always decode with the default setting.
        AVDiscard skip = AVDISCARD_DEFAULT;
        if (skipUntil != kNoTime && packet->pts != AV_NOPTS_VALUE &&
            !(packet->flags & AV_PKT_FLAG_DISCARD)) {
            const qint64 time = ticksOf(packet->pts);
            if (time <= skipUntil) {
                if (latestBefore != kNoTime && time < latestBefore)
                    skip = AVDISCARD_NONREF;
                else
                    latestBefore = time;
            }
        }
        dec->skip_frame = skip;
    }

    // Also restores normal decoding on the decoder, when one exists.
    void clearSkip()
    {
        skipUntil = kNoTime;
        latestBefore = kNoTime;
        if (dec)
            dec->skip_frame = AVDISCARD_DEFAULT;
    }

    // Duration from the packet when known, else from the samples at the frame's rate for audio,
    // else one frame period of the stream's rate. Examples: 1024 samples at 48000 Hz give 213333
    // ticks, 30000/1001 fps gives 333667 ticks. The time is the best-effort timestamp, else the
    // pts, else the extrapolated nextTime, and nextTime then moves on by the duration.
    qint64 frameTime(qint64 *duration)
    {
        const AVStream *st = fmt->streams[active];
        qint64 dur = frame->pkt_duration > 0 ? ticksOf(frame->pkt_duration) : 0;
        if (dur <= 0) {
            if (dec->codec_type == AVMEDIA_TYPE_AUDIO && frame->sample_rate > 0) {
                dur = av_rescale(frame->nb_samples, kTicksPerSecond, frame->sample_rate);
            } else {
                AVRational rate =
                    st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
                if (rate.num > 0 && rate.den > 0)
                    dur = av_rescale(kTicksPerSecond, rate.den, rate.num);
            }
        }
        qint64 t = nextTime;
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
            t = ticksOf(frame->best_effort_timestamp);
        else if (frame->pts != AV_NOPTS_VALUE)
            t = ticksOf(frame->pts);
        nextTime = t + dur;
        *duration = dur;
        return t;
    }

    // Only ever shrinks, keeping the aspect ratio: 3840x2160 into a 1920x1920 box gives 1920x1080,
    // while a smaller frame or an invalid or empty box leaves the native size. The result is at
    // least 1x1.
    QSize fittedSize(const QSize &native) const
    {
        if (!fitBox.isValid() || fitBox.isEmpty() || native.isEmpty())
            return native;
        if (native.width() <= fitBox.width() && native.height() <= fitBox.height())
            return native;
        QSize s = native.scaled(fitBox, Qt::KeepAspectRatio);
        return s.expandedTo(QSize(1, 1));
    }
};

SourceReader::SourceReader() : d(std::make_unique<Private>())
{
    // A decoder's memory is fresh pages on every open otherwise.
    plat::process::keepFreedMemory();
}

SourceReader::~SourceReader() = default;

Result SourceReader::open(const QString &path)
{
    // Reopening starts from nothing; the path is recorded even when the open then fails.
    close();
    d->path = path;
    d->lastError.clear();
    if (path.isEmpty())
        return d->fail(kInvalidArg, QStringLiteral("empty path"));
    // A FIFO would block the open until a writer comes and a device would never end.
    if (plat::files::isSpecialFile(path))
        return d->fail(kInvalidArg, QStringLiteral("not a regular file"));
    // Always a local file: a path is never taken for a URL or another protocol.
    const QString url = QStringLiteral("file:") + QFileInfo(path).absoluteFilePath();
    // Bounds the probing of the file by the same timeout as a read.
    d->startCall();
    d->fmt = avformat_alloc_context();
    if (!d->fmt)
        return d->fail(kOutOfMemory, QStringLiteral("out of memory"));
    // A captureless lambda converts to the C callback; the opaque pointer is Private, which lives
    // as long as the reader.
    d->fmt->interrupt_callback.callback = [](void *opaque) -> int {
        return static_cast<Private *>(opaque)->timedOut() ? 1 : 0;
    };
    d->fmt->interrupt_callback.opaque = d.get();
    AVDictionary *opts = nullptr;
    // The whitelist keeps the demuxer from following a file into other protocols.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    int ret = avformat_open_input(&d->fmt, url.toUtf8().constData(), nullptr, &opts);
    av_dict_free(&opts);
    if (ret < 0) {
        d->fmt = nullptr; // freed by avformat_open_input
        return d->fail(fromAvError(ret), avErrorText(ret));
    }
    // A probe that was interrupted may still return success with partial stream data, so
    // interrupted is checked as well and wins as kTimeout.
    ret = avformat_find_stream_info(d->fmt, nullptr);
    if (ret < 0 || d->interrupted) {
        const Result r = d->interrupted ? kTimeout : fromAvError(ret);
        const QString text =
            d->interrupted ? QStringLiteral("reading timed out") : avErrorText(ret);
        // close clears fmt, so isOpen reports false after any failure past this point.
        close();
        return d->fail(r, text);
    }
    d->pkt = av_packet_alloc();
    d->frame = av_frame_alloc();
    if (!d->pkt || !d->frame) {
        close();
        return d->fail(kOutOfMemory, QStringLiteral("out of memory"));
    }
    return kOk;
}

void SourceReader::close()
{
    d->closeAll();
}

bool SourceReader::isOpen() const
{
    return d->fmt != nullptr;
}

QString SourceReader::path() const
{
    return d->path;
}

QString SourceReader::lastError() const
{
    return d->lastError;
}

QVector<StreamInfo> SourceReader::streams() const
{
    QVector<StreamInfo> list;
    if (!d->fmt)
        return list;
    // One entry per container stream in container order, so info.index is the index selectStream
    // takes.
    for (unsigned i = 0; i < d->fmt->nb_streams; ++i) {
        const AVStream *st = d->fmt->streams[i];
        StreamInfo info;
        info.index = static_cast<int>(i);
        switch (st->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            info.kind = MediaKind::Video;
            break;
        case AVMEDIA_TYPE_AUDIO:
            info.kind = MediaKind::Audio;
            break;
        case AVMEDIA_TYPE_UNKNOWN:
            info.kind = MediaKind::Unknown;
            break;
        default:
            info.kind = MediaKind::Other;
            break;
        }
        info.codecName = QString::fromUtf8(avcodec_get_name(st->codecpar->codec_id));
        info.hasDecoder = avcodec_find_decoder(st->codecpar->codec_id) != nullptr;
        info.attachedPicture = (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        list.append(info);
    }
    return list;
}

int SourceReader::firstStream(MediaKind kind) const
{
    // Attached pictures (cover art) are skipped, so an audio file's cover is never taken for its
    // video.
    for (const StreamInfo &s : streams()) {
        if (s.kind == kind && !s.attachedPicture)
            return s.index;
    }
    return -1;
}

qint64 SourceReader::duration() const
{
    if (!d->fmt)
        return 0;
    // The container duration is in AV_TIME_BASE microseconds, e.g. 2500000 becomes 25000000 ticks;
    // otherwise the longest stream duration is used, and 0 when none is known.
    if (d->fmt->duration != AV_NOPTS_VALUE && d->fmt->duration > 0)
        return av_rescale(d->fmt->duration, kTicksPerSecond, AV_TIME_BASE);
    qint64 best = 0;
    for (unsigned i = 0; i < d->fmt->nb_streams; ++i) {
        const AVStream *st = d->fmt->streams[i];
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            best = qMax<qint64>(best, av_rescale_q(st->duration, st->time_base, kTickBase));
    }
    return best;
}

void SourceReader::deselectAll()
{
    d->closeDecoder();
}

int SourceReader::selectedStream() const
{
    return d->active;
}

Result SourceReader::selectStream(int index)
{
    d->lastError.clear();
    if (!d->fmt)
        return d->fail(kInvalidRequest, QStringLiteral("no file is open"));
    if (index < 0 || index >= static_cast<int>(d->fmt->nb_streams))
        return d->fail(kInvalidArg, QStringLiteral("no stream %1").arg(index));
    // Closed before any check, so a failed selection leaves no stream selected.
    d->closeDecoder();
    AVStream *st = d->fmt->streams[index];
    const AVCodecParameters *par = st->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO)
        return d->fail(kInvalidMediaType,
                       QStringLiteral("stream %1 is neither video nor audio").arg(index));
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return d->fail(kCodecNotFound, QStringLiteral("no decoder for codec ") +
                                           QString::fromUtf8(avcodec_get_name(par->codec_id)));
    d->dec = avcodec_alloc_context3(codec);
    if (!d->dec)
        return d->fail(kOutOfMemory, QStringLiteral("out of memory"));
    int ret = avcodec_parameters_to_context(d->dec, par);
    if (ret >= 0) {
        d->dec->pkt_timebase = st->time_base;
        // Zero lets FFmpeg pick the thread count.
        d->dec->thread_count = 0; // one per core
        // Frame threading is added only for the Frame setting; audio decoders keep their defaults.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO)
            d->dec->thread_type = d->threads == DecoderThreads::Frame
                                      ? FF_THREAD_FRAME | FF_THREAD_SLICE
                                      : FF_THREAD_SLICE;
        ret = avcodec_open2(d->dec, codec, nullptr);
    }
    if (ret < 0) {
        d->closeDecoder();
        return d->fail(kInvalidMediaType,
                       QStringLiteral("decoder refused the stream: ") + avErrorText(ret));
    }
    // Checked after opening, so a failing size check also frees the opened decoder.
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && (par->width <= 0 || par->height <= 0)) {
        d->closeDecoder();
        return d->fail(kInvalidMediaType, QStringLiteral("video stream without frame size"));
    }
    if (par->codec_type == AVMEDIA_TYPE_AUDIO &&
        (par->ch_layout.nb_channels <= 0 || par->sample_rate <= 0)) {
        d->closeDecoder();
        return d->fail(kInvalidMediaType, QStringLiteral("audio stream without channels or rate"));
    }
    // active is set only once every check passed.
    d->active = index;
    d->nextTime = st->start_time != AV_NOPTS_VALUE ? d->ticksOf(st->start_time) : 0;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        // A fresh converter per selection; samples of the previous selection keep the old one.
        d->converter = std::make_shared<FrameConverter>();
        d->outSize = d->fittedSize(QSize(par->width, par->height));
    } else {
        AudioStreamFormat f;
        f.channels = par->ch_layout.nb_channels;
        f.channelMask = maskOfLayout(par->ch_layout);
        f.sampleRate = par->sample_rate;
        // Always 32-bit float interleaved, as readAudio resamples into AV_SAMPLE_FMT_FLT at the
        // input rate; 4 bytes per channel per frame.
        f.bitsPerSample = 32;
        f.blockAlign = 4 * f.channels;
        f.isFloat = true;
        d->audioFormat = f;
    }
    return kOk;
}

Result SourceReader::setDecoderThreads(DecoderThreads threads)
{
    if (threads == d->threads)
        return kOk;
    d->threads = threads;
    // Without a selected video stream the setting is only stored and applies at the next
    // selection.
    if (d->active < 0 || !d->dec || d->dec->codec_type != AVMEDIA_TYPE_VIDEO)
        return kOk;
    // The output box is kept across the new selection.
    return selectStream(d->active);
}

SourceReader::DecoderThreads SourceReader::decoderThreads() const
{
    return d->threads;
}

// Works for any video stream of the file, selected or not; the stride assumes 4 bytes per pixel of
// the native width.
Result SourceReader::nativeVideoFormat(int index, VideoFormat *format) const
{
    if (!format)
        return kPointer;
    if (!d->fmt || index < 0 || index >= static_cast<int>(d->fmt->nb_streams))
        return kInvalidArg;
    const AVStream *st = d->fmt->streams[index];
    const AVCodecParameters *par = st->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO || par->width <= 0 || par->height <= 0)
        return kInvalidMediaType;
    VideoFormat f;
    f.size = QSize(par->width, par->height);
    f.rotation = rotationOf(st);
    // The stream's aspect ratio is preferred over the codec's; a missing or zero one leaves
    // VideoFormat's own pixel aspect ratio.
    AVRational par1 =
        st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio : par->sample_aspect_ratio;
    if (par1.num > 0 && par1.den > 0) {
        f.parNum = par1.num;
        f.parDen = par1.den;
    }
    AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        f.rateNum = rate.num;
        f.rateDen = rate.den;
    }
    f.stride = 4 * f.size.width();
    *format = f;
    return kOk;
}

Result SourceReader::setVideoOutput(const QSize &fitBox)
{
    if (d->active < 0 || !d->dec || d->dec->codec_type != AVMEDIA_TYPE_VIDEO)
        return d->fail(kInvalidRequest, QStringLiteral("no video stream selected"));
    // Stays for later selections too; an empty or invalid box turns fitting off.
    d->fitBox = fitBox;
    const AVCodecParameters *par = d->fmt->streams[d->active]->codecpar;
    d->outSize = d->fittedSize(QSize(par->width, par->height));
    return kOk;
}

VideoFormat SourceReader::currentVideoFormat() const
{
    VideoFormat f;
    if (d->active < 0 || !d->dec || d->dec->codec_type != AVMEDIA_TYPE_VIDEO)
        return f;
    // Native facts such as rotation, rate and pixel aspect ratio, with the size and stride
    // replaced by the output size.
    nativeVideoFormat(d->active, &f);
    f.size = d->outSize;
    f.stride = 4 * f.size.width();
    return f;
}

AudioStreamFormat SourceReader::currentAudioFormat() const
{
    if (d->active < 0 || !d->dec || d->dec->codec_type != AVMEDIA_TYPE_AUDIO)
        return {};
    return d->audioFormat;
}

Result SourceReader::setPosition(qint64 ticks)
{
    d->lastError.clear();
    if (d->active < 0 || !d->dec)
        return d->fail(kInvalidRequest, QStringLiteral("no stream selected"));
    d->startCall();
    AVStream *st = d->fmt->streams[d->active];
    // Ticks are rescaled into the stream's time base before any seek.
    int64_t ts = av_rescale_q(ticks, kTickBase, st->time_base);
    // At the start, begin with the very first packet: it may lie before time 0 (an encoder's
    // priming frame) and the next ones need it to decode cleanly.
    const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    if (ts <= start) {
        if (const AVIndexEntry *first = avformat_index_get_entry(st, 0))
            ts = qMin<int64_t>(ts, first->timestamp);
    }
    // Seeks back to a key frame at or before the target, so frames before the target can come out
    // first; skipFramesBefore lets callers discard them cheaply.
    int ret = av_seek_frame(d->fmt, d->active, ts, AVSEEK_FLAG_BACKWARD);
    if (ret < 0)
        ret = avformat_seek_file(d->fmt, d->active, INT64_MIN, ts, ts, 0);
    if (ret < 0 && !d->interrupted) {
        // Before the first key frame: start at the first one.
        ret = avformat_seek_file(d->fmt, d->active, INT64_MIN, ts, INT64_MAX, 0);
    }
    if (ret < 0) {
        if (d->interrupted)
            return d->fail(kTimeout, QStringLiteral("seeking timed out"));
        return d->fail(kFail, QStringLiteral("seek failed: ") + avErrorText(ret));
    }
    // Frames buffered from before the seek would otherwise come out after it; the end state and
    // skip times are reset for the same reason.
    avcodec_flush_buffers(d->dec);
    d->clearSkip();
    d->demuxEnded = false;
    d->decoderDrained = false;
    // The target is the time for a first frame without a timestamp.
    d->nextTime = ticks;
    return kOk;
}

void SourceReader::skipFramesBefore(qint64 ticks)
{
    if (d->active < 0 || !d->dec || d->dec->codec_type != AVMEDIA_TYPE_VIDEO)
        return;
    // Holds until the next seek or selection, which clear it.
    d->skipUntil = ticks;
    // A frame seen for a later time asked before says nothing about this one.
    if (d->latestBefore != Private::kNoTime && d->latestBefore > ticks)
        d->latestBefore = Private::kNoTime;
}

Result SourceReader::readVideo(VideoSamplePtr *sample, quint32 *flags)
{
    if (sample)
        sample->reset();
    Result start = kOk;
    if (!d->startRead(sample != nullptr, AVMEDIA_TYPE_VIDEO, flags, &start))
        return start;
    bool ended = false;
    const Result r = d->decodeForRead(flags, &ended);
    if (failed(r) || ended)
        return r;
    // The decoded frame is referenced into the sample and `frame` is unreferenced, so the reused
    // frame is free for the next decode.
    auto p = std::make_unique<VideoSample::Private>();
    p->time = d->frameTime(&p->duration);
    p->size = d->outSize;
    const QSize native(d->fmt->streams[d->active]->codecpar->width,
                       d->fmt->streams[d->active]->codecpar->height);
    // Compared with the codec parameters, which are then updated so only the first frame of a new
    // size raises the change flag and nativeVideoFormat reports the new size.
    if (d->frame->width != native.width() || d->frame->height != native.height()) {
        // The stream changed size mid-way: follow it.
        d->outSize = d->fittedSize(QSize(d->frame->width, d->frame->height));
        p->size = d->outSize;
        if (flags)
            *flags |= kReadMediaTypeChanged;
        d->fmt->streams[d->active]->codecpar->width = d->frame->width;
        d->fmt->streams[d->active]->codecpar->height = d->frame->height;
    }
    p->frame = av_frame_alloc();
    if (!p->frame || av_frame_ref(p->frame, d->frame) < 0) {
        // Unreferenced on failure too, so the next decode starts from an empty frame.
        av_frame_unref(d->frame);
        return d->fail(kOutOfMemory, QStringLiteral("out of memory"));
    }
    av_frame_unref(d->frame);
    p->converter = d->converter;
    const AVPixFmtDescriptor *format = av_pix_fmt_desc_get(AVPixelFormat(p->frame->format));
    // True only for a known pixel format without alpha.
    p->opaque = format && !(format->flags & AV_PIX_FMT_FLAG_ALPHA);
    *sample = std::make_shared<VideoSample>(std::move(p));
    return kOk;
}

Result SourceReader::readAudio(AudioSamplePtr *sample, quint32 *flags)
{
    if (sample)
        sample->reset();
    Result start = kOk;
    if (!d->startRead(sample != nullptr, AVMEDIA_TYPE_AUDIO, flags, &start))
        return start;
    // Loops over frames that give no output: empty or malformed ones and those the resampler
    // keeps.
    for (;;) {
        bool ended = false;
        const Result r = d->decodeForRead(flags, &ended);
        if (failed(r) || ended)
            return r;
        AVFrame *f = d->frame;
        if (f->nb_samples <= 0 || f->ch_layout.nb_channels <= 0 || f->sample_rate <= 0) {
            av_frame_unref(f);
            continue;
        }
        // The resampler is rebuilt whenever the input format, rate or layout differs from what it
        // was built for, and on the first frame.
        if (!d->swr || d->swrInFormat != f->format || d->swrInRate != f->sample_rate ||
            av_channel_layout_compare(&d->swrInLayout, &f->ch_layout) != 0) {
            swr_free(&d->swr);
            av_channel_layout_uninit(&d->swrInLayout);
            // Zeroed: a copy into it frees what it held first, as a custom layout's map.
            AVChannelLayout outLayout{};
            // Native layouts pass through unchanged; any other order becomes the default layout
            // for the same number of channels.
            if (f->ch_layout.order == AV_CHANNEL_ORDER_NATIVE)
                av_channel_layout_copy(&outLayout, &f->ch_layout);
            else
                av_channel_layout_default(&outLayout, f->ch_layout.nb_channels);
            int ret = swr_alloc_set_opts2(&d->swr, &outLayout, AV_SAMPLE_FMT_FLT, f->sample_rate,
                                          &f->ch_layout, static_cast<AVSampleFormat>(f->format),
                                          f->sample_rate, 0, nullptr);
            if (ret >= 0)
                ret = swr_init(d->swr);
            const quint32 mask = maskOfLayout(outLayout);
            av_channel_layout_uninit(&outLayout);
            if (ret < 0) {
                swr_free(&d->swr);
                av_frame_unref(f);
                return d->fail(kInvalidMediaType,
                               QStringLiteral("audio conversion: ") + avErrorText(ret));
            }
            // Recorded only after a successful init, so a failed rebuild is retried on the next
            // frame.
            av_channel_layout_copy(&d->swrInLayout, &f->ch_layout);
            d->swrInRate = f->sample_rate;
            d->swrInFormat = f->format;
            AudioStreamFormat nf = d->audioFormat;
            nf.channels = f->ch_layout.nb_channels;
            nf.channelMask = mask;
            nf.sampleRate = f->sample_rate;
            nf.blockAlign = 4 * nf.channels;
            // Only a change in channels, rate or mask raises the flag; a new input sample format
            // alone does not.
            if (nf.channels != d->audioFormat.channels ||
                nf.sampleRate != d->audioFormat.sampleRate ||
                nf.channelMask != d->audioFormat.channelMask) {
                if (flags)
                    *flags |= kReadMediaTypeChanged;
            }
            d->audioFormat = nf;
        }
        auto s = std::make_shared<AudioSample>();
        s->time = d->frameTime(&s->duration);
        // Upper bound for this input, including samples buffered earlier; the buffer is then cut
        // to the count actually converted.
        const int outMax = swr_get_out_samples(d->swr, f->nb_samples);
        s->data.resize(qMax(0, outMax) * d->audioFormat.blockAlign);
        uint8_t *out[1] = {reinterpret_cast<uint8_t *>(s->data.data())};
        const int n = swr_convert(d->swr, out, outMax,
                                  const_cast<const uint8_t **>(f->extended_data), f->nb_samples);
        av_frame_unref(f);
        if (n < 0)
            return d->fail(kFail, QStringLiteral("audio conversion: ") + avErrorText(n));
        s->frames = n;
        s->data.resize(n * d->audioFormat.blockAlign);
        // Nothing came out this time; the next frame is decoded instead of returning an empty
        // sample.
        if (n == 0)
            continue;
        *sample = s;
        return kOk;
    }
}

qint64 SourceReader::damagedCount() const
{
    // Grows over the reader's life; nothing in the shown code resets it.
    return d->damaged.load();
}

void SourceReader::setLimits(int timeoutMs, int maxPackets)
{
    // Taken by the next call; the timeout counts from each call's own startCall.
    d->timeoutMs = timeoutMs;
    d->maxPackets = maxPackets;
}

} // namespace plat::media
