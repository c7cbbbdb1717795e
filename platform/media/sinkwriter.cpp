#include "platform/media/sinkwriter.h"

#include "platform/crash/crashhandler.h"
#include "platform/media/bgratoyuv.h"
#include "platform/media/mediatypes.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Debug: a hash of every picture with its time as it is queued and as it reaches the encoder,
// so two exports of one project can be compared picture by picture.
Q_LOGGING_CATEGORY(lcSinkWriter, "platform.media.writer", QtInfoMsg)

namespace plat::media {

namespace {

// FNV-1a over `rows` rows of `bytes` bytes each (the padding after a row left out).
quint64 hashRows(const uint8_t *data, int stride, int bytes, int rows,
                 quint64 h = 14695981039346656037ULL)
{
    for (int y = 0; y < rows; ++y) {
        const uint8_t *row = data + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < bytes; ++x)
            h = (h ^ row[x]) * 1099511628211ULL;
    }
    return h;
}

// The picture the encoder is given, its three planes of 4:2:0.
quint64 hashPicture(const AVFrame *f)
{
    quint64 h = hashRows(f->data[0], f->linesize[0], f->width, f->height);
    for (int i = 1; i < 3; ++i)
        h = hashRows(f->data[i], f->linesize[i], (f->width + 1) / 2, (f->height + 1) / 2, h);
    return h;
}

AVDictionary *toDictionary(const EncoderOptions &options)
{
    AVDictionary *dict = nullptr;
    for (const auto &option : options)
        av_dict_set(&dict, option.first.constData(), option.second.constData(), 0);
    return dict;
}

const AVCodec *findEncoder(const QByteArray &name, AVCodecID fallback)
{
    if (!name.isEmpty())
        return avcodec_find_encoder_by_name(name.constData());
    return fallback == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(fallback);
}

// Waits until the closed file's data is on the disk.
bool syncFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The file under the muxer. Its writes never fail towards the muxer: what the disk refuses (full,
// over a quota) waits in memory, in order, and goes out once the disk takes it again. So a
// refused write leaves the container whole and can be retried later, where a failed write of
// FFmpeg's own file layer would have left it damaged for good.
struct OutputFile
{
    struct Block
    {
        qint64 offset;
        QByteArray data;
    };
    int fd = -1;
    qint64 position = 0;
    qint64 size = 0;
    std::deque<Block> pending;
    int error = 0; // errno of the last refused write
    qint64 handedToDisk = 0; // the file up to here is being written back already

    static constexpr int kBufferSize = 65536;
    // The file is handed to the disk in pieces of this size as it grows, so that the sync at
    // the end waits for the last piece and the header rather than for the whole file.
    static constexpr qint64 kWriteBackBytes = 8 * 1024 * 1024;

    // Starts the write-back of what was written since the last piece, without waiting for it.
    void writeBack()
    {
#if defined(__linux__)
        if (size - handedToDisk < kWriteBackBytes)
            return;
        ::sync_file_range(fd, handedToDisk, size - handedToDisk, SYNC_FILE_RANGE_WRITE);
        handedToDisk = size;
#endif
    }

    // Writes what waits, in order; false while the disk refuses some of it.
    bool flush()
    {
        while (!pending.empty()) {
            Block &b = pending.front();
            const ssize_t n = ::pwrite(fd, b.data.constData(), size_t(b.data.size()), b.offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : ENOSPC;
                return false;
            }
            if (n < b.data.size()) {
                b.data.remove(0, int(n));
                b.offset += n;
                continue;
            }
            pending.pop_front();
        }
        writeBack();
        return true;
    }

    static int write(void *opaque, uint8_t *data, int count)
    {
        auto *file = static_cast<OutputFile *>(opaque);
        file->pending.push_back(
            Block{file->position, QByteArray(reinterpret_cast<const char *>(data), count)});
        file->position += count;
        file->size = std::max(file->size, file->position);
        file->flush();
        return count;
    }

    static int64_t seek(void *opaque, int64_t offset, int whence)
    {
        auto *file = static_cast<OutputFile *>(opaque);
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return file->size;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += file->position;
            break;
        case SEEK_END:
            offset += file->size;
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (offset < 0)
            return AVERROR(EINVAL);
        file->position = offset;
        return offset;
    }
};

} // namespace

// One encoded stream of the file.
struct EncodedStream
{
    AVStream *stream = nullptr;
    AVCodecContext *codec = nullptr;
    AVFrame *frame = nullptr;
};

struct SinkWriter::Private
{
    QString path;
    QString lastError;
    AVFormatContext *fmt = nullptr;
    EncodedStream video;
    EncodedStream audio;
    AVPacket *packet = nullptr;
    bool writing = false;
    bool fileOpen = false;
    OutputFile out;
    std::atomic<qint64> videoPackets{0};
    std::atomic<qint64> audioPackets{0};
    QMutex writeMutex; // packet writes and closing

    // Pictures are encoded on a thread of their own, so the caller converts the next picture
    // and encodes sound while the video encoder works. Its failure is reported by the next
    // write or by finish.
    struct VideoQueue
    {
        std::thread thread;
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<AVFrame *> waiting; // converted, not encoded yet
        std::vector<AVFrame *> free;   // to convert into
        bool stop = false;
        Result error = kOk;
        QString errorText;
        VideoQueueWaits waits;
    } queue;
    // Enough pictures that a frame which takes the composition longer than the encoder (a cut,
    // a title, a busy moment of the machine) is made up from the ones already waiting, so the
    // encoder is not left without work; each is one converted picture (3 MB at 1080p).
    static constexpr int kQueuedPictures = 4;

    // video
    SwsContext *scaler = nullptr;
    QSize scalerSize;
    qint64 lastVideoPts = AV_NOPTS_VALUE;

    // audio: 16-bit interleaved input collected into encoder frames
    AVAudioFifo *fifo = nullptr;
    SwrContext *resampler = nullptr;
    int frameSize = 0;
    qint64 audioPts = 0;

    Result fail(Result r, const QString &text)
    {
        lastError = text;
        return r;
    }
    // An FFmpeg failure as a result and a text; `text` is the caller's last error (the video
    // thread keeps its own).
    static Result avFailure(int err, const QString &step, QString *text)
    {
        *text = step + QStringLiteral(": ") + avErrorText(err);
        return fromAvError(err);
    }
    Result failAv(int err, const QString &step) { return avFailure(err, step, &lastError); }

    Result writePacket(EncodedStream &s, AVPacket *pkt, QString *text)
    {
        // A picture lasts one frame (its time base is the frame rate): the last one too, so the
        // stream ends where the sound and the project end.
        if (&s == &video && pkt->duration <= 0)
            pkt->duration = 1;
        av_packet_rescale_ts(pkt, s.codec->time_base, s.stream->time_base);
        pkt->stream_index = s.stream->index;
        int ret;
        {
            QMutexLocker lock(&writeMutex);
            ret = video.stream ? av_interleaved_write_frame(fmt, pkt) : av_write_frame(fmt, pkt);
        }
        av_packet_unref(pkt);
        if (ret < 0)
            return avFailure(ret, QStringLiteral("write packet"), text);
        ++(&s == &video ? videoPackets : audioPackets);
        return kOk;
    }

    // Sends a frame (null: drain) and writes every packet that comes out.
    Result encode(EncodedStream &s, AVFrame *frame, AVPacket *pkt, QString *text)
    {
        int ret = avcodec_send_frame(s.codec, frame);
        if (ret < 0 && !(frame == nullptr && ret == AVERROR_EOF))
            return avFailure(ret, QStringLiteral("encode"), text);
        for (;;) {
            ret = avcodec_receive_packet(s.codec, pkt);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                return kOk;
            if (ret < 0)
                return avFailure(ret, QStringLiteral("encode"), text);
            const Result r = writePacket(s, pkt, text);
            if (failed(r))
                return r;
        }
    }
    Result encode(EncodedStream &s, AVFrame *frame) { return encode(s, frame, packet, &lastError); }

    AVFrame *newVideoFrame() const
    {
        AVFrame *f = av_frame_alloc();
        if (!f)
            return nullptr;
        f->format = video.codec->pix_fmt;
        f->width = video.codec->width;
        f->height = video.codec->height;
        f->color_range = video.codec->color_range;
        f->colorspace = video.codec->colorspace;
        f->color_primaries = video.codec->color_primaries;
        f->color_trc = video.codec->color_trc;
        if (av_frame_get_buffer(f, 0) < 0)
            av_frame_free(&f);
        return f;
    }

    Result startVideoThread()
    {
        for (int i = 0; i < kQueuedPictures; ++i) {
            AVFrame *f = newVideoFrame();
            if (!f)
                return fail(kOutOfMemory, QStringLiteral("Cannot allocate buffer"));
            queue.free.push_back(f);
        }
        queue.stop = false;
        queue.error = kOk;
        queue.waits = VideoQueueWaits();
        queue.thread = std::thread(plat::crash::prepared([this] { encodeVideo(); }));
        return kOk;
    }

    // Waits on the queue until `ready`; a wait that was needed is counted with its length.
    template <typename Ready>
    void waitCounted(std::unique_lock<std::mutex> &lock, qint64 *count, qint64 *ns, Ready ready)
    {
        if (ready())
            return;
        const auto start = std::chrono::steady_clock::now();
        queue.changed.wait(lock, ready);
        ++*count;
        *ns += std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count();
    }

    void encodeVideo()
    {
        AVPacket *pkt = av_packet_alloc();
        QString text;
        Result r = pkt ? kOk : kOutOfMemory;
        if (!pkt)
            text = QStringLiteral("packet");
        for (;;) {
            AVFrame *frame = nullptr;
            {
                std::unique_lock<std::mutex> lock(queue.mutex);
                if (failed(r) && succeeded(queue.error)) {
                    queue.error = r;
                    queue.errorText = text;
                }
                queue.changed.notify_all();
                waitCounted(lock, &queue.waits.encoderWaits, &queue.waits.encoderWaitNs,
                            [&] { return queue.stop || !queue.waiting.empty(); });
                if (queue.waiting.empty())
                    break;
                frame = queue.waiting.front();
                queue.waiting.pop_front();
            }
            if (lcSinkWriter().isDebugEnabled())
                qCDebug(lcSinkWriter, "encode pts %lld picture %016llx type %d side data %d",
                        qlonglong(frame->pts), hashPicture(frame), int(frame->pict_type),
                        frame->nb_side_data);
            // After a failure the rest is not encoded: the export ends with the error.
            if (succeeded(r))
                r = encode(video, frame, pkt, &text);
            std::lock_guard<std::mutex> lock(queue.mutex);
            queue.free.push_back(frame);
        }
        av_packet_free(&pkt);
    }

    // Ends the thread once every queued picture is encoded (or, discarding, at once); its
    // failure, if any.
    Result stopVideoThread(bool discard = false)
    {
        if (queue.thread.joinable()) {
            {
                std::lock_guard<std::mutex> lock(queue.mutex);
                queue.stop = true;
                if (discard) {
                    queue.free.insert(queue.free.end(), queue.waiting.begin(), queue.waiting.end());
                    queue.waiting.clear();
                }
            }
            queue.changed.notify_all();
            queue.thread.join(); // leaves nothing waiting
        }
        for (AVFrame *f : queue.free)
            av_frame_free(&f);
        queue.free.clear();
        return queue.error;
    }

    // A picture to convert into, once the encoder gave one back; null after its failure.
    AVFrame *takeFreeFrame()
    {
        std::unique_lock<std::mutex> lock(queue.mutex);
        waitCounted(lock, &queue.waits.callerWaits, &queue.waits.callerWaitNs,
                    [&] { return !queue.free.empty() || failed(queue.error); });
        if (failed(queue.error))
            return nullptr;
        AVFrame *f = queue.free.back();
        queue.free.pop_back();
        return f;
    }

    void giveBack(AVFrame *frame)
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.free.push_back(frame);
    }

    void queueFrame(AVFrame *frame)
    {
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            queue.waiting.push_back(frame);
            ++queue.waits.pictures;
        }
        queue.changed.notify_all();
    }

    // One picture for the encoder at `ticks`: `fill` writes it into a free frame (an FFmpeg error
    // code on failure), which is then queued.
    template <class Fill> Result writePicture(qint64 ticks, Fill fill)
    {
        AVCodecContext *c = video.codec;
        const qint64 pts =
            av_rescale_q_rnd(ticks, AVRational{1, int(kTicksPerSecond)}, c->time_base,
                             AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
        if (lastVideoPts != AV_NOPTS_VALUE && pts <= lastVideoPts)
            return fail(kInvalidArg, QStringLiteral("video: frame time not after the previous"));
        const Result earlier = videoThreadError();
        if (failed(earlier))
            return earlier;
        const Result disk = writePending();
        if (failed(disk))
            return disk;
        AVFrame *frame = takeFreeFrame();
        if (!frame)
            return videoThreadError();
        // The encoder may still hold the picture it was given last time.
        int ret = av_frame_make_writable(frame);
        if (ret >= 0)
            ret = fill(frame);
        if (ret < 0) {
            giveBack(frame);
            return failAv(ret, QStringLiteral("video conversion"));
        }
        frame->pts = pts;
        if (lcSinkWriter().isDebugEnabled())
            qCDebug(lcSinkWriter, "queue pts %lld picture %016llx", qlonglong(pts),
                    hashPicture(frame));
        lastVideoPts = pts;
        queueFrame(frame);
        return kOk;
    }

    Result videoThreadError()
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        if (failed(queue.error))
            lastError = queue.errorText;
        return queue.error;
    }

    // Encodes `count` samples from the fifo (padding with silence up to `padTo`).
    Result encodeAudioFrame(int count, int padTo)
    {
        AVFrame *frame = audio.frame;
        int ret = av_frame_make_writable(frame);
        if (ret < 0)
            return failAv(ret, QStringLiteral("audio frame"));
        const int channels = audio.codec->ch_layout.nb_channels;
        std::vector<qint16> input(size_t(padTo) * size_t(channels), 0);
        void *planes[1] = {input.data()};
        if (av_audio_fifo_read(fifo, planes, count) < count)
            return fail(kFail, QStringLiteral("audio fifo read"));
        frame->nb_samples = padTo;
        const uint8_t *in[1] = {reinterpret_cast<const uint8_t *>(input.data())};
        ret = swr_convert(resampler, frame->data, padTo, in, padTo);
        if (ret < 0)
            return failAv(ret, QStringLiteral("Failed in resampling audio data."));
        frame->pts = audioPts;
        audioPts += padTo;
        return encode(audio, frame);
    }

    // BGRA of `size` to the encoder's format and size, BT.709 in the stream's range, sliced over
    // the machine's cores; remade only when the input size changes.
    bool prepareScaler(const QSize &size, const AVCodecContext *c)
    {
        if (scaler && scalerSize == size)
            return true;
        sws_freeContext(scaler);
        scaler = sws_alloc_context();
        if (!scaler)
            return false;
        const int threads = SinkWriter::encoderThreads();
        av_opt_set_int(scaler, "srcw", size.width(), 0);
        av_opt_set_int(scaler, "srch", size.height(), 0);
        av_opt_set_int(scaler, "src_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(scaler, "dstw", c->width, 0);
        av_opt_set_int(scaler, "dsth", c->height, 0);
        av_opt_set_int(scaler, "dst_format", c->pix_fmt, 0);
        av_opt_set_int(scaler, "sws_flags", SWS_BICUBIC, 0);
        av_opt_set_int(scaler, "threads", threads, 0);
        if (sws_init_context(scaler, nullptr, nullptr) < 0) {
            sws_freeContext(scaler);
            scaler = nullptr;
            return false;
        }
        const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scaler, bt709, 1, bt709,
                                 c->color_range == AVCOL_RANGE_JPEG ? 1 : 0, 0, 1 << 16, 1 << 16);
        scalerSize = size;
        return true;
    }

    // Hands the muxer's buffer to the file, writes what waits and closes it; the errno when some
    // of it never reached the disk or the close failed, else 0.
    int closeFile()
    {
        if (!fileOpen)
            return 0;
        fileOpen = false;
        if (fmt && fmt->pb) {
            avio_flush(fmt->pb);
            av_freep(&fmt->pb->buffer);
            avio_context_free(&fmt->pb);
        }
        int error = out.flush() ? 0 : out.error;
        if (::close(out.fd) != 0 && error == 0)
            error = errno;
        out = OutputFile();
        return error;
    }

    // Before the next picture or sound is taken: what the disk refused earlier must be written
    // first, else the caller keeps its data and may try again.
    Result writePending()
    {
        QMutexLocker lock(&writeMutex);
        if (!fileOpen || out.flush())
            return kOk;
        return avFailure(AVERROR(out.error), QStringLiteral("write"), &lastError);
    }

    void freeStream(EncodedStream &s)
    {
        avcodec_free_context(&s.codec);
        av_frame_free(&s.frame);
        s = EncodedStream();
    }

    // The video thread is stopped first (it writes packets under writeMutex).
    void freeAll()
    {
        stopVideoThread(true);
        queue.error = kOk;
        closeFile();
        freeStream(video);
        freeStream(audio);
        avformat_free_context(fmt);
        fmt = nullptr;
        av_packet_free(&packet);
        sws_freeContext(scaler);
        scaler = nullptr;
        swr_free(&resampler);
        if (fifo)
            av_audio_fifo_free(fifo);
        fifo = nullptr;
        writing = false;
        lastVideoPts = AV_NOPTS_VALUE;
        audioPts = 0;
        frameSize = 0;
    }

    // Opens the stream's encoder with the container's header flag and the options, and gives
    // the stream its parameters. kInvalidMediaType when the encoder refuses the settings.
    Result openEncoder(EncodedStream &s, const AVCodec *encoder, const EncoderOptions &options)
    {
        AVCodecContext *c = s.codec;
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (encoder->capabilities & AV_CODEC_CAP_EXPERIMENTAL)
            c->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
        AVDictionary *opts = toDictionary(options);
        int ret = avcodec_open2(c, encoder, &opts);
        av_dict_free(&opts);
        if (ret < 0) {
            failAv(ret, QStringLiteral("open encoder"));
            return kInvalidMediaType;
        }
        ret = avcodec_parameters_from_context(s.stream->codecpar, c);
        return ret < 0 ? failAv(ret, QStringLiteral("stream parameters")) : kOk;
    }

    EncoderInfo info(const EncodedStream &s) const
    {
        EncoderInfo i;
        if (!s.codec)
            return i;
        i.name = s.codec->codec->name;
        i.longName = s.codec->codec->long_name;
        i.codecId = s.codec->codec_id;
        i.rateNum = s.codec->framerate.num;
        i.rateDen = s.codec->framerate.den;
        i.sampleRate = s.codec->sample_rate;
        i.frameSize = s.codec == audio.codec ? frameSize : 0;
        i.bitrate = s.codec->bit_rate;
        i.threads = s.codec->thread_count;
        return i;
    }
};

qint64 SinkWriter::clampBitrate(qint64 bitrate)
{
    return std::clamp<qint64>(bitrate, 1, kMaxBitrate);
}

int SinkWriter::encoderThreads()
{
    // From the cores the machine has online, never from the ones this process may run on: an
    // encoder's output depends on its thread count, and a process pinned to fewer cores (or
    // moved between them) must write the same file. Half as many again as the cores keeps every
    // core busy while some threads wait for their reference pictures.
    static const int threads = [] {
        const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
        return int(std::clamp<long>(online > 0 ? online * 3 / 2 : 1, 1, kMaxEncoderThreads));
    }();
    return threads;
}

SinkWriter::SinkWriter() : d(std::make_unique<Private>()) {}

SinkWriter::~SinkWriter()
{
    close();
}

Result SinkWriter::create(const QString &path, const QByteArray &formatName)
{
    close();
    d->lastError.clear();
    d->path = QFileInfo(path).absoluteFilePath();
    d->videoPackets = d->audioPackets = 0;
    const QByteArray name = d->path.toUtf8();
    const int ret = avformat_alloc_output_context2(
        &d->fmt, nullptr, formatName.isEmpty() ? nullptr : formatName.constData(),
        name.constData());
    if (ret < 0 || !d->fmt) {
        d->fmt = nullptr;
        return d->failAv(ret < 0 ? ret : AVERROR(EINVAL), QStringLiteral("output context"));
    }
    d->packet = av_packet_alloc();
    if (!d->packet)
        return d->fail(kOutOfMemory, QStringLiteral("packet"));
    return kOk;
}

QByteArray SinkWriter::defaultVideoEncoder() const
{
    if (!d->fmt)
        return {};
    const AVCodec *c = findEncoder({}, d->fmt->oformat->video_codec);
    return c ? QByteArray(c->name) : QByteArray();
}

QByteArray SinkWriter::defaultAudioEncoder() const
{
    if (!d->fmt)
        return {};
    const AVCodec *c = findEncoder({}, d->fmt->oformat->audio_codec);
    return c ? QByteArray(c->name) : QByteArray();
}

Result SinkWriter::addVideoStream(const VideoEncoderSettings &settings)
{
    if (!d->fmt || d->writing || d->video.codec)
        return d->fail(kInvalidRequest, QStringLiteral("video stream: not in this state"));
    const QSize size = settings.size;
    if (size.width() <= 0 || size.height() <= 0 || (size.width() & 1) || (size.height() & 1))
        return d->fail(kInvalidArg, QStringLiteral("video stream: size must be even"));
    const AVCodec *encoder = findEncoder(settings.encoder, d->fmt->oformat->video_codec);
    if (!encoder || encoder->type != AVMEDIA_TYPE_VIDEO)
        return d->fail(kCodecNotFound,
                       QStringLiteral("no video encoder ") + QString::fromLatin1(settings.encoder));
    EncodedStream &s = d->video;
    s.stream = avformat_new_stream(d->fmt, nullptr);
    s.codec = avcodec_alloc_context3(encoder);
    if (!s.stream || !s.codec)
        return d->fail(kOutOfMemory, QStringLiteral("video stream"));

    AVRational rate = av_d2q(settings.frameRate, 1001000);
    if (encoder->supported_framerates) {
        const int nearest = av_find_nearest_q_idx(rate, encoder->supported_framerates);
        rate = encoder->supported_framerates[nearest];
    }
    AVCodecContext *c = s.codec;
    c->codec_id = encoder->id;
    c->codec_type = AVMEDIA_TYPE_VIDEO;
    c->width = size.width();
    c->height = size.height();
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->framerate = rate;
    c->time_base = av_inv_q(rate);
    s.stream->time_base = c->time_base;
    c->bit_rate = settings.bitrate > 0 ? clampBitrate(settings.bitrate) : 0;
    // What the file's tags say is what the pictures are converted to.
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->color_range = settings.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    c->sample_aspect_ratio = AVRational{1, 1};
    s.stream->sample_aspect_ratio = c->sample_aspect_ratio;
    // The pictures to encode are the video thread's (begin).
    return d->openEncoder(s, encoder, settings.options);
}

Result SinkWriter::addAudioStream(const AudioEncoderSettings &settings)
{
    if (!d->fmt || d->writing || d->audio.codec)
        return d->fail(kInvalidRequest, QStringLiteral("audio stream: not in this state"));
    if (settings.channels <= 0 || settings.sampleRate <= 0)
        return d->fail(kInvalidArg, QStringLiteral("audio stream: bad format"));
    const AVCodec *encoder = findEncoder(settings.encoder, d->fmt->oformat->audio_codec);
    if (!encoder || encoder->type != AVMEDIA_TYPE_AUDIO)
        return d->fail(kCodecNotFound,
                       QStringLiteral("no audio encoder ") + QString::fromLatin1(settings.encoder));
    EncodedStream &s = d->audio;
    s.stream = avformat_new_stream(d->fmt, nullptr);
    s.codec = avcodec_alloc_context3(encoder);
    if (!s.stream || !s.codec)
        return d->fail(kOutOfMemory, QStringLiteral("Could not allocate stream"));
    AVCodecContext *c = s.codec;
    c->codec_type = AVMEDIA_TYPE_AUDIO;
    c->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    c->bit_rate = settings.bitrate > 0 ? clampBitrate(settings.bitrate) : 0;
    c->sample_rate = settings.sampleRate;
    if (encoder->supported_samplerates) {
        bool supported = false;
        for (const int *r = encoder->supported_samplerates; *r; ++r)
            supported = supported || *r == settings.sampleRate;
        if (!supported)
            c->sample_rate = encoder->supported_samplerates[0];
    }
    av_channel_layout_default(&c->ch_layout, settings.channels);
    if (encoder->ch_layouts && encoder->ch_layouts[0].nb_channels) {
        bool supported = false;
        for (const AVChannelLayout *l = encoder->ch_layouts; l->nb_channels; ++l)
            supported = supported || !av_channel_layout_compare(l, &c->ch_layout);
        if (!supported) {
            av_channel_layout_uninit(&c->ch_layout);
            av_channel_layout_copy(&c->ch_layout, &encoder->ch_layouts[0]);
        }
    }
    if (c->ch_layout.nb_channels != settings.channels)
        return d->fail(kInvalidArg, QStringLiteral("audio stream: channel count not supported"));
    c->time_base = AVRational{1, c->sample_rate};
    s.stream->time_base = c->time_base;
    const Result opened = d->openEncoder(s, encoder, settings.options);
    if (failed(opened))
        return opened;

    d->frameSize = c->frame_size > 0 ? c->frame_size : 1024;
    s.frame = av_frame_alloc();
    if (!s.frame)
        return d->fail(kOutOfMemory, QStringLiteral("audio frame"));
    s.frame->format = c->sample_fmt;
    av_channel_layout_copy(&s.frame->ch_layout, &c->ch_layout);
    s.frame->sample_rate = c->sample_rate;
    s.frame->nb_samples = d->frameSize;
    int ret = av_frame_get_buffer(s.frame, 0);
    if (ret < 0)
        return d->failAv(ret, QStringLiteral("Could not set up audio frame"));

    d->fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, c->ch_layout.nb_channels, d->frameSize * 2);
    // Same rate and channels on both sides: only the sample format changes.
    ret = swr_alloc_set_opts2(&d->resampler, &c->ch_layout, c->sample_fmt, c->sample_rate,
                              &c->ch_layout, AV_SAMPLE_FMT_S16, c->sample_rate, 0, nullptr);
    if (ret < 0 || !d->fifo)
        return d->fail(kOutOfMemory, QStringLiteral("Could not allocate resampler context"));
    ret = swr_init(d->resampler);
    if (ret < 0)
        return d->failAv(ret, QStringLiteral("Failed to initialize the resampling context"));
    return kOk;
}

EncoderInfo SinkWriter::videoInfo() const
{
    return d->info(d->video);
}

EncoderInfo SinkWriter::audioInfo() const
{
    return d->info(d->audio);
}

bool SinkWriter::hasVideo() const
{
    return d->video.codec != nullptr;
}

bool SinkWriter::hasAudio() const
{
    return d->audio.codec != nullptr;
}

Result SinkWriter::begin()
{
    if (!d->fmt || d->writing || (!d->video.codec && !d->audio.codec))
        return d->fail(kInvalidRequest, QStringLiteral("begin: not in this state"));
    if (!(d->fmt->oformat->flags & AVFMT_NOFILE)) {
        // A local file only: a name is never read as a protocol or a URL.
        const QByteArray name = QFile::encodeName(d->path);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return d->failAv(AVERROR(errno), QStringLiteral("Can not open file for write"));
        d->out = OutputFile();
        d->out.fd = fd;
        auto *buffer = static_cast<unsigned char *>(av_malloc(OutputFile::kBufferSize));
        d->fmt->pb = buffer ? avio_alloc_context(buffer, OutputFile::kBufferSize, 1, &d->out,
                                                 nullptr, &OutputFile::write, &OutputFile::seek)
                            : nullptr;
        if (!d->fmt->pb) {
            av_free(buffer);
            ::close(fd);
            d->out = OutputFile();
            return d->fail(kOutOfMemory, QStringLiteral("Can not open file for write"));
        }
        d->fmt->pb->seekable = AVIO_SEEKABLE_NORMAL;
        d->fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
        d->fileOpen = true;
    }
    const int ret = avformat_write_header(d->fmt, nullptr);
    if (ret < 0)
        return d->failAv(ret, QStringLiteral("Can not write header"));
    if (d->video.codec) {
        const Result r = d->startVideoThread();
        if (failed(r))
            return r;
    }
    d->writing = true;
    return kOk;
}

bool SinkWriter::isWriting() const
{
    return d->writing;
}

Result SinkWriter::writeVideo(const uchar *bgra, int stride, const QSize &size, qint64 ticks)
{
    if (!d->writing || !d->video.codec)
        return d->fail(kInvalidRequest, QStringLiteral("video: not writing"));
    if (!bgra || size.width() <= 0 || size.height() <= 0 || stride < size.width() * 4)
        return d->fail(kInvalidArg, QStringLiteral("video: bad picture"));
    AVCodecContext *c = d->video.codec;
    const bool direct = size == QSize(c->width, c->height) && c->pix_fmt == AV_PIX_FMT_YUV420P;
    if (!direct && !d->prepareScaler(size, c))
        return d->fail(kFail, QStringLiteral("Could not initialize conversion context."));
    return d->writePicture(ticks, [&](AVFrame *frame) {
        if (direct) {
            YuvPlanes planes;
            for (int i = 0; i < 3; ++i) {
                planes.data[i] = frame->data[i];
                planes.stride[i] = frame->linesize[i];
            }
            bgraToYuv420(bgra, stride, size.width(), size.height(), planes,
                         c->color_range == AVCOL_RANGE_JPEG);
            return 0;
        }
        // The picture is wrapped, not copied; the conversion runs in slices on the scaler's
        // threads.
        AVFrame *in = av_frame_alloc();
        if (in) {
            in->format = AV_PIX_FMT_BGRA;
            in->width = size.width();
            in->height = size.height();
            in->data[0] = const_cast<uint8_t *>(bgra);
            in->linesize[0] = stride;
            in->buf[0] = av_buffer_create(
                in->data[0], std::size_t(stride) * size.height(), [](void *, uint8_t *) {}, nullptr,
                AV_BUFFER_FLAG_READONLY);
        }
        const int ret = in && in->buf[0] ? sws_scale_frame(d->scaler, frame, in) : AVERROR(ENOMEM);
        av_frame_free(&in);
        return ret;
    });
}

Result SinkWriter::writeVideoI420(const uchar *planar, const QSize &size, qint64 ticks)
{
    if (!d->writing || !d->video.codec)
        return d->fail(kInvalidRequest, QStringLiteral("video: not writing"));
    AVCodecContext *c = d->video.codec;
    if (!planar || size != QSize(c->width, c->height) || c->pix_fmt != AV_PIX_FMT_YUV420P ||
        size.width() % 2 != 0 || size.height() % 2 != 0)
        return d->fail(kInvalidArg, QStringLiteral("video: bad picture"));
    return d->writePicture(ticks, [&](AVFrame *frame) {
        const YuvPlanes from = i420Planes(const_cast<uchar *>(planar), size.width(), size.height());
        for (int i = 0; i < 3; ++i) {
            const int shift = i == 0 ? 0 : 1;
            av_image_copy_plane(frame->data[i], frame->linesize[i], from.data[i], from.stride[i],
                                size.width() >> shift, size.height() >> shift);
        }
        return 0;
    });
}

Result SinkWriter::writeAudio(const qint16 *samples, int frames)
{
    if (!d->writing || !d->audio.codec)
        return d->fail(kInvalidRequest, QStringLiteral("audio: not writing"));
    if (frames <= 0)
        return kOk;
    if (!samples)
        return d->fail(kInvalidArg, QStringLiteral("audio: no samples"));
    const Result disk = d->writePending();
    if (failed(disk))
        return disk;
    void *planes[1] = {const_cast<qint16 *>(samples)};
    if (av_audio_fifo_write(d->fifo, planes, frames) < frames)
        return d->fail(kOutOfMemory, QStringLiteral("audio fifo write"));
    while (av_audio_fifo_size(d->fifo) >= d->frameSize) {
        const Result r = d->encodeAudioFrame(d->frameSize, d->frameSize);
        if (failed(r))
            return r;
    }
    return kOk;
}

int SinkWriter::audioFrameSize() const
{
    return d->audio.codec ? d->frameSize : 0;
}

Result SinkWriter::finish()
{
    if (!d->writing)
        return d->fail(kInvalidRequest, QStringLiteral("finish: not writing"));
    Result result = kOk;
    if (d->video.codec) {
        result = d->stopVideoThread();
        if (failed(result))
            d->lastError = d->queue.errorText;
    }
    // Encoders hold frames back (VP9 many): drain both, so the last pictures and sound are kept.
    if (d->video.codec && succeeded(result))
        result = d->encode(d->video, nullptr);
    if (d->audio.codec && succeeded(result)) {
        const int rest = av_audio_fifo_size(d->fifo);
        if (rest > 0) {
            const bool small = d->audio.codec->codec->capabilities &
                               (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
            result = d->encodeAudioFrame(rest, small ? rest : d->frameSize);
        }
        if (succeeded(result))
            result = d->encode(d->audio, nullptr);
    }
    int ret;
    {
        QMutexLocker lock(&d->writeMutex);
        ret = av_write_trailer(d->fmt);
    }
    if (ret < 0 && succeeded(result))
        result = d->failAv(ret, QStringLiteral("write trailer"));
    if (d->fileOpen) {
        const int error = d->closeFile();
        if (error != 0 && succeeded(result))
            result = d->failAv(AVERROR(error), QStringLiteral("close file"));
        if (succeeded(result) && !syncFile(d->path))
            result = d->fail(kFail, QStringLiteral("sync file: ") +
                                        QString::fromLocal8Bit(std::strerror(errno)));
    }
    d->writing = false;
    d->freeAll();
    return result;
}

void SinkWriter::close()
{
    d->stopVideoThread(true);
    QMutexLocker lock(&d->writeMutex);
    d->freeAll();
}

QString SinkWriter::lastError() const
{
    return d->lastError;
}

qint64 SinkWriter::videoPackets() const
{
    return d->videoPackets;
}

qint64 SinkWriter::audioPackets() const
{
    return d->audioPackets;
}

VideoQueueWaits SinkWriter::videoQueueWaits() const
{
    std::lock_guard<std::mutex> lock(d->queue.mutex);
    return d->queue.waits;
}

} // namespace plat::media
