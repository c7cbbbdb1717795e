#pragma once

#include "core/audioformat.h"

#include <QObject>
#include <QString>

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;

// One clip's audio filter chain: an FFmpeg filter graph from the buffer source "in" through the
// clip's filters to the buffer sink "out", which also converts to the mixer's format. Whole
// sample frames are pushed in and pulled out. Used by the mixing thread only.
class audioeffect : public QObject
{
public:
    explicit audioeffect(QObject *parent = nullptr);
    ~audioeffect() override;

    void setInputFormat(const AudioFormat &format);
    void setOutputFormat(const AudioFormat &format);
    // Timestamp of the next pushed block, in sample frames of the input rate.
    void setStartTimestamp(qint64 frames);
    // 0, or a negative FFmpeg code when the graph cannot be built.
    int init(const QString &description);
    bool isConfigured() const { return m_configured; }
    QString description() const { return m_description; }

    // Feeds frames in the input format; the frames now available, or a negative FFmpeg code
    // (AVERROR(EAGAIN) while the graph wants more input).
    int push(const void *data, int frames);
    int availableFrames() const;
    // Copies up to maxFrames frames in the output format; 0 when nothing is pending.
    int pull(void *destination, int maxFrames);
    // Drops what is left of the current output frame.
    void dropOutput();
    void free();

    AudioFormat inputFormat() const { return m_input; }
    AudioFormat outputFormat() const { return m_output; }

private:
    int configure();
    void applyInputFormat();

    int m_cursor = 0;
    bool m_configured = false;
    AudioFormat m_input;
    AudioFormat m_output;
    qint64 m_nextTimestamp = 0;
    QString m_description;
    AVFilterGraph *m_graph = nullptr;
    AVFilterContext *m_source = nullptr;
    AVFilterContext *m_sink = nullptr;
    AVFrame *m_inFrame = nullptr;
    AVFrame *m_outFrame = nullptr;
};
