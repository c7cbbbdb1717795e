#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>

namespace plat::media {
class SinkWriter;
}

// Writes the WebM and MP3 exports: the container is guessed from the file name and its default
// encoders are used (VP9 or VP8 with Opus or Vorbis for WebM, MP3 for MP3). The export thread
// sets it up, opens it, hands it pictures and frames of 16-bit PCM, and closes it.
class ffmpegencoder : public QObject
{
    Q_OBJECT

public:
    enum Mode { AudioOnly = 0, VideoOnly = 1, VideoAndAudio = 2 };

    explicit ffmpegencoder(QObject *parent = nullptr);
    ~ffmpegencoder() override;

    void setPath(const QString &path) { m_path = path; }
    // Odd values are rounded down to even.
    void setWidth(int width) { m_width = width & ~1; }
    void setHeight(int height) { m_height = height & ~1; }
    void setFrameRate(int fps) { m_frameRate = fps; }
    void setMode(int mode) { m_mode = mode; }
    void setSampleRate(int rate) { m_sampleRate = rate; }
    void setInputSampleFormat(int format) { m_inputSampleFormat = format; }
    void setQuality(int quality) { m_quality = quality; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int mode() const { return m_mode; }
    void dumpSettings() const;

    bool open();
    // The picture shown at the time in ticks (exact, so no two frames share a time stamp): any
    // QImage, or one already in 4:2:0 of the stream's size and range (isI420Frame).
    // 1 when the frame was taken, 0 otherwise.
    int writeVideo(const QImage &image, qint64 time);
    // The audio frame: audioFrameSize() samples of interleaved 16-bit stereo written by the
    // caller into audioBuffer(), then encoded by writeAudio. The last block of an export may
    // hold fewer samples (`samples`), so the sound ends with the project.
    int audioFrameSize() const;
    uchar *audioBuffer();
    bool writeAudio(bool takeTime = false, qint64 time = 0, int samples = -1);
    // Drains the encoders, writes the trailer and frees everything; false when the file could
    // not be completed.
    bool close();
    // Frees everything at once without draining the encoders or writing the file's ending: a
    // cancelled export, whose file goes away.
    void abandon();

    // The video bitrate the quality gives (64-bit, clamped to what the encoder takes).
    static qint64 videoBitrateFor(int quality, int fps, int width, int height);
    // The video stream's nominal range: 16 to 235.
    static constexpr bool kFullRange = false;
    static int qualityLevel(int quality);
    static void vpxQuantizers(int level, int *qmin, int *qmax);

private:
    bool createVideoStream();
    bool openVideo();
    bool createAudioStream();
    void log(const QString &text, bool critical = false) const;
    void reset();

    int m_frameRate = 25;
    int m_quality = 1;
    int m_inputSampleFormat = 1; // 16-bit signed
    int m_videoBitrate = 8000000;
    int m_sampleRate = 48000;
    int m_mode = VideoOnly;
    QString m_path;
    int m_width = 640;
    int m_height = 480;
    std::unique_ptr<plat::media::SinkWriter> m_writer;
    QByteArray m_audioBuffer;
    QMutex m_closeMutex;
};
