/*
 * Runs one clip's audio through an FFmpeg filter graph. init frees any earlier graph, allocates an
 * input frame and a reusable output frame, and sets the input frame's format fields. It then
 * builds the graph from the description, between an abuffer source and an abuffersink restricted
 * to the output format. push wraps the caller's buffer in the input frame, stamps it with a
 * running timestamp and feeds it; when no output is pending, it fetches the next filtered frame.
 * pull copies from that frame at a cursor, where -1 means no frame is held.
 */
#include "core/audioeffect.h"

#include <cstring>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace {

// Float always maps to packed 32-bit float. Integer widths other than 32, 16 and 8 give no format.
// applyInputFormat, by contrast, labels the input frame as FLT or S16 only.
AVSampleFormat sampleFormatOf(const AudioFormat &f)
{
    if (f.is_float)
        return AV_SAMPLE_FMT_FLT;
    switch (f.bits_per_sample) {
    case 32:
        return AV_SAMPLE_FMT_S32;
    case 16:
        return AV_SAMPLE_FMT_S16;
    case 8:
        return AV_SAMPLE_FMT_U8;
    default:
        return AV_SAMPLE_FMT_NONE;
    }
}

// The channel layout of a format. A mask that does not name exactly its channels (0, or the
// "unknown" 0x80000000) falls back to FFmpeg's default layout for the channel count.
AVChannelLayout layoutOf(const AudioFormat &f)
{
    // Example: a mask with two bits set and 2 channels is used as given. The same mask with 6
    // channels fails the count check and gets the default 6-channel layout.
    AVChannelLayout layout{};
    if (f.channel_mask != 0 && (f.channel_mask & 0x80000000u) == 0 &&
        quint32(__builtin_popcount(f.channel_mask)) == f.num_channels &&
        av_channel_layout_from_mask(&layout, f.channel_mask) == 0)
        return layout;
    av_channel_layout_default(&layout, int(f.num_channels));
    return layout;
}

} // namespace

// Both formats start from the same stereoFloatFormat(16) value until the setters replace them.
audioeffect::audioeffect(QObject *parent)
    : QObject(parent), m_input(stereoFloatFormat(16)), m_output(stereoFloatFormat(16))
{}

audioeffect::~audioeffect()
{
    free();
}

void audioeffect::free()
{
    // avfilter_graph_free also frees the source and sink contexts and nulls m_graph, so only the
    // two pointers still need clearing here.
    avfilter_graph_free(&m_graph);
    m_source = nullptr;
    m_sink = nullptr;
    if (m_inFrame) {
        // The input frame only ever borrows the caller's data.
        m_inFrame->data[0] = nullptr;
        // extended_data must equal data here, or av_frame_free would free it as a separate array.
        m_inFrame->extended_data = m_inFrame->data;
        av_frame_free(&m_inFrame);
    }
    av_frame_free(&m_outFrame);
    m_configured = false;
    m_cursor = 0;
}

void audioeffect::setInputFormat(const AudioFormat &format)
{
    m_input = format;
    // Only the input frame is updated. An existing graph keeps the source format it was built with
    // until init runs again.
    applyInputFormat();
}

void audioeffect::applyInputFormat()
{
    // Before init there is no frame yet; init applies the format itself.
    if (!m_inFrame)
        return;
    m_inFrame->sample_rate = int(m_input.samples_per_second);
    // The old layout is released before it is overwritten, so an allocated custom layout map is
    // not leaked.
    av_channel_layout_uninit(&m_inFrame->ch_layout);
    m_inFrame->ch_layout = layoutOf(m_input);
    // FFmpeg 5.1's buffer source still checks the older layout fields against each other.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    m_inFrame->channel_layout = m_inFrame->ch_layout.u.mask;
    m_inFrame->channels = m_inFrame->ch_layout.nb_channels;
#pragma GCC diagnostic pop
    m_inFrame->format = m_input.is_float ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
}

void audioeffect::setOutputFormat(const AudioFormat &format)
{
    // Takes effect at the next init, because the sink's limits are set only in configure.
    m_output = format;
}

void audioeffect::setStartTimestamp(qint64 frames)
{
    // Takes effect at the next push. init and free leave it unchanged.
    m_nextTimestamp = frames;
}

int audioeffect::init(const QString &description)
{
    free();
    m_description = description;
    m_inFrame = av_frame_alloc();
    m_outFrame = av_frame_alloc();
    // On allocation failure m_configured stays false after free, so push refuses all input.
    if (!m_inFrame || !m_outFrame)
        return AVERROR(ENOMEM);
    applyInputFormat();
    const int ret = configure();
    // A negative code from configure is returned as it is; any non-negative result becomes 0.
    m_configured = ret >= 0;
    return ret < 0 ? ret : 0;
}

int audioeffect::configure()
{
    const AVFilter *abuffer = avfilter_get_by_name("abuffer");
    const AVFilter *abuffersink = avfilter_get_by_name("abuffersink");
    AVFilterInOut *outputs = avfilter_inout_alloc();
    AVFilterInOut *inputs = avfilter_inout_alloc();
    m_graph = avfilter_graph_alloc();
    int ret = 0;
    // One clip's chain is far too small to gain from worker threads; starting them for every
    // chain cost more than the filtering itself.
    if (m_graph)
        m_graph->nb_threads = 1;
    // When a filter or an allocation is missing, the inout lists are freed here. An allocated
    // m_graph stays until free.
    if (!abuffer || !abuffersink || !outputs || !inputs || !m_graph) {
        ret = AVERROR(ENOMEM);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        return ret;
    }
    // do/while(false) lets each failed step break out to the shared clean-up of the inout lists.
    do {
        const AVChannelLayout inLayout = layoutOf(m_input);
        const char *fmtName = av_get_sample_fmt_name(sampleFormatOf(m_input));
        // The time base is 1/sample rate, so pts counts sample frames: at 48000 Hz a 480-frame
        // push advances pts by 480, which is 10 ms. The layout is passed as a hexadecimal mask.
        const QByteArray args =
            QStringLiteral("time_base=%1/%2:sample_rate=%3:sample_fmt=%4:channel_layout=0x%5")
                .arg(1)
                .arg(m_input.samples_per_second)
                .arg(m_input.samples_per_second)
                .arg(QString::fromLatin1(fmtName ? fmtName : "none"))
                .arg(inLayout.u.mask, 0, 16)
                .toLatin1();
        ret = avfilter_graph_create_filter(&m_source, abuffer, "in", args.constData(), nullptr,
                                           m_graph);
        if (ret < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Cannot create audio buffer source\n");
            break;
        }
        ret = avfilter_graph_create_filter(&m_sink, abuffersink, "out", nullptr, nullptr, m_graph);
        if (ret < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Cannot create audio buffer sink\n");
            break;
        }
        // Each option list ends with -1. Allowing exactly one format, one layout and one rate
        // makes the graph convert to the output format.
        const int fmts[] = {sampleFormatOf(m_output), -1};
        ret = av_opt_set_int_list(m_sink, "sample_fmts", fmts, -1, AV_OPT_SEARCH_CHILDREN);
        if (ret < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Cannot set output sample format\n");
            break;
        }
        const AVChannelLayout outLayout = layoutOf(m_output);
        const int64_t layouts[] = {int64_t(outLayout.u.mask), -1};
        ret = av_opt_set_int_list(m_sink, "channel_layouts", layouts, -1, AV_OPT_SEARCH_CHILDREN);
        if (ret < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Cannot set output channel layout\n");
            break;
        }
        const int rates[] = {int(m_output.samples_per_second), -1};
        ret = av_opt_set_int_list(m_sink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN);
        if (ret < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Cannot set output sample rate\n");
            break;
        }
        // outputs describes the source's open output named "in" and inputs the sink's open input
        // named "out"; the parsed description is joined to these names.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_source;
        outputs->pad_idx = 0;
        outputs->next = nullptr;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sink;
        inputs->pad_idx = 0;
        inputs->next = nullptr;
        // Parsing may consume entries of both lists; whatever is left is freed after the loop.
        ret = avfilter_graph_parse_ptr(m_graph, m_description.toUtf8().constData(), &inputs,
                                       &outputs, nullptr);
        if (ret < 0)
            break;
        // Checks and links the whole graph, negotiating the conversions up to the sink's limits.
        ret = avfilter_graph_config(m_graph, nullptr);
    } while (false);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    return ret;
}

int audioeffect::push(const void *data, int frames)
{
    // Nothing is fed before a successful init, or for a null buffer or a non-positive count.
    if (!m_configured || !data || frames <= 0)
        return AVERROR(EINVAL);
    m_inFrame->nb_samples = frames;
    m_inFrame->pts = m_nextTimestamp;
    // The caller's buffer is borrowed; data[0] is cleared right after the write, so the frame
    // never keeps pointing at it.
    m_inFrame->data[0] = static_cast<uint8_t *>(const_cast<void *>(data));
    m_inFrame->extended_data = m_inFrame->data;
    // Packed, single plane: frames times block_size bytes, so 256 frames with block_size 8 take
    // 2048 bytes.
    m_inFrame->linesize[0] = frames * int(m_input.block_size);
    // The timestamp advances even when the write below fails.
    m_nextTimestamp += frames;
    int ret = av_buffersrc_write_frame(m_source, m_inFrame);
    m_inFrame->data[0] = nullptr;
    if (ret < 0) {
        av_log(nullptr, AV_LOG_ERROR, "Error while feeding the audio filtergraph\n");
        return ret;
    }
    // A frame still being read is never replaced: its rest would be lost.
    if (m_cursor >= 0 && availableFrames() > 0)
        return availableFrames();
    // Otherwise the old frame is released and the next one fetched. On AVERROR(EAGAIN) the cursor
    // keeps its value, so nothing becomes available.
    av_frame_unref(m_outFrame);
    ret = av_buffersink_get_frame(m_sink, m_outFrame);
    if (ret < 0)
        return ret;
    // A new frame is read from its start.
    m_cursor = 0;
    return m_outFrame->nb_samples;
}

int audioeffect::availableFrames() const
{
    if (m_cursor < 0 || !m_outFrame)
        return 0;
    return m_outFrame->nb_samples - m_cursor;
}

int audioeffect::pull(void *destination, int maxFrames)
{
    const int left = availableFrames();
    if (left <= 0 || maxFrames <= 0)
        return 0;
    // Example: with 300 pending and maxFrames 128, 128 are copied and 172 remain.
    const int n = qMin(maxFrames, left);
    const int block = int(m_output.block_size);
    // The byte offset is the cursor times the output block size, computed in 64 bits.
    std::memcpy(destination, m_outFrame->data[0] + qint64(m_cursor) * block, size_t(n) * block);
    m_cursor += n;
    // A frame read to its end is released and the cursor set to -1, so the next push fetches a
    // fresh frame.
    if (m_cursor >= m_outFrame->nb_samples) {
        av_frame_unref(m_outFrame);
        m_cursor = -1;
    }
    return n;
}

void audioeffect::dropOutput()
{
    // Also a frame of which nothing was read yet: after a seek none of it may play.
    if (m_cursor >= 0 && m_outFrame) {
        av_frame_unref(m_outFrame);
        // After unref nb_samples is 0, so cursor 0 makes availableFrames return 0 and the next
        // push fetches a new frame.
        m_cursor = 0;
    }
}
