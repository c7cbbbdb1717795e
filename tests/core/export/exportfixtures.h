#pragma once

// Generated pictures and tone for the export tests, and what they read back from an output:
// the stream facts from ffprobe and decoded frames and samples from the media layer.

#include "platform/media/sourcereader.h"
#include "testfixtures.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QVector>
#include <cmath>

namespace ExportFixtures {

constexpr qint64 kTicks = 10000000;

// Source frame k: a smooth gradient with a band whose grey level tells the frame number.
inline QImage picture(const QSize &size, int k)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(40 + 160 * x / size.width(), 40 + 160 * y / size.height(), 120);
    }
    const int level = 16 + 3 * k;
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width(), size.height() / 4), QColor(level, level, level));
    return image;
}

// The frame number a decoded picture shows (from its band), -1 when it is not clear.
inline int frameNumber(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    int n = 0;
    for (int y = img.height() / 16; y < img.height() / 5; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = img.width() / 8; x < img.width() * 7 / 8; ++x, ++n)
            sum += qGray(row[x]);
    }
    const double level = n ? double(sum) / n : 0.0;
    const double k = (level - 16.0) / 3.0;
    return std::abs(k - std::round(k)) < 0.45 ? int(std::lround(k)) : -1;
}

inline double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 0.0;
    double se = 0.0;
    qint64 n = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(r));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            const int d[3] = {qRed(p[c]) - qRed(q[c]), qGreen(p[c]) - qGreen(q[c]),
                              qBlue(p[c]) - qBlue(q[c])};
            se += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            n += 3;
        }
    }
    if (se == 0.0)
        return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (se / double(n)));
}

// Interleaved 16-bit stereo of a sine tone, starting at sample `first`.
inline QByteArray tone(qint64 first, int frames, double frequency = 440.0, int rate = 48000)
{
    QByteArray data(frames * 4, '\0');
    auto *s = reinterpret_cast<qint16 *>(data.data());
    for (int i = 0; i < frames; ++i) {
        const double t = double(first + i) / rate;
        const auto v = qint16(std::lround(12000.0 * std::sin(2.0 * M_PI * frequency * t)));
        s[2 * i] = v;
        s[2 * i + 1] = v;
    }
    return data;
}

struct Probe
{
    QJsonArray streams;
    double duration = 0.0;
    QJsonObject stream(const QString &type) const
    {
        for (const QJsonValue &v : streams)
            if (v.toObject().value(QStringLiteral("codec_type")).toString() == type)
                return v.toObject();
        return {};
    }
};

// A stream's duration in seconds: its own, or from the end time a WebM file tags it with
// ("00:00:02.007000000") and its start; -1 without either.
inline double streamSeconds(const QJsonObject &stream)
{
    const QString own = stream.value(QStringLiteral("duration")).toString();
    if (!own.isEmpty())
        return own.toDouble();
    const QString tag = stream.value(QStringLiteral("tags"))
                            .toObject()
                            .value(QStringLiteral("DURATION"))
                            .toString();
    const QStringList parts = tag.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return -1.0;
    const double end =
        parts[0].toDouble() * 3600.0 + parts[1].toDouble() * 60.0 + parts[2].toDouble();
    return end - stream.value(QStringLiteral("start_time")).toString().toDouble();
}

inline QString ffprobeProgram()
{
    const QString next =
        QFileInfo(TestFixtures::ffmpegProgram()).absolutePath() + QStringLiteral("/ffprobe");
    return QFileInfo(next).isExecutable()
               ? next
               : QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

inline Probe probe(const QString &path)
{
    QProcess p;
    p.start(ffprobeProgram(),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
             QStringLiteral("-show_streams"), QStringLiteral("-show_format"), QStringLiteral("-of"),
             QStringLiteral("json"), QStringLiteral("file:") + path});
    Probe result;
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return result;
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    result.streams = root.value(QStringLiteral("streams")).toArray();
    result.duration = root.value(QStringLiteral("format"))
                          .toObject()
                          .value(QStringLiteral("duration"))
                          .toString()
                          .toDouble();
    return result;
}

// Every decoded picture of the file's video stream, in order.
inline QVector<QImage> decodeFrames(const QString &path)
{
    QVector<QImage> frames;
    plat::media::SourceReader reader;
    if (plat::failed(reader.open(path)))
        return frames;
    const int video = reader.firstStream(plat::media::MediaKind::Video);
    if (video < 0 || plat::failed(reader.selectStream(video)) ||
        plat::failed(reader.setVideoOutput(QSize())))
        return frames;
    for (;;) {
        plat::media::VideoSamplePtr sample;
        quint32 flags = 0;
        if (plat::failed(reader.readVideo(&sample, &flags)) || !sample)
            break;
        frames.append(sample->image().copy());
    }
    return frames;
}

// Decoded audio as float32 interleaved samples and the channel count.
inline QVector<float> decodeAudio(const QString &path, int *channels, int *rate)
{
    QVector<float> out;
    plat::media::SourceReader reader;
    if (plat::failed(reader.open(path)))
        return out;
    const int audio = reader.firstStream(plat::media::MediaKind::Audio);
    if (audio < 0 || plat::failed(reader.selectStream(audio)))
        return out;
    const plat::media::AudioStreamFormat format = reader.currentAudioFormat();
    *channels = format.channels;
    *rate = format.sampleRate;
    for (;;) {
        plat::media::AudioSamplePtr sample;
        quint32 flags = 0;
        if (plat::failed(reader.readAudio(&sample, &flags)) || !sample)
            break;
        const auto *f = reinterpret_cast<const float *>(sample->data.constData());
        for (int i = 0; i < sample->data.size() / 4; ++i)
            out.append(f[i]);
    }
    return out;
}

// Where the file's streams do not last as long as a project of `seconds`: the sound, as decoded
// (the encoder's delay and padding taken off), to within one frame of its encoder; the pictures
// to the end of the last one. Empty when both do.
inline QString streamLengthFault(const QString &path, double seconds)
{
    const Probe p = probe(path);
    const QString codec = p.stream(QStringLiteral("audio")).value("codec_name").toString();
    const int frame = codec == QLatin1String("mp3")    ? 1152
                      : codec == QLatin1String("opus") ? 960
                                                       : 1024;
    int channels = 0, rate = 0;
    const QVector<float> samples = decodeAudio(path, &channels, &rate);
    const double audio = channels > 0 && rate > 0 ? double(samples.size() / channels) / rate : 0;
    if (qAbs(audio - seconds) >= double(frame) / 48000 - 0.0001)
        return QStringLiteral("%1 s of %2 sound").arg(audio).arg(codec);
    const QJsonObject video = p.stream(QStringLiteral("video"));
    const double pictures = video.isEmpty() ? seconds : streamSeconds(video);
    if (qAbs(pictures - seconds) >= 0.002)
        return QStringLiteral("%1 s of pictures").arg(pictures);
    return {};
}

// Strength of the frequency in the first channel (Goertzel), relative to the signal's power:
// near 1 for a pure tone of that frequency.
inline double toneShare(const QVector<float> &samples, int channels, int rate, double frequency)
{
    const int n = samples.size() / channels;
    if (n <= 0)
        return 0.0;
    const double w = 2.0 * M_PI * frequency / rate;
    double s1 = 0.0, s2 = 0.0, power = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = samples[i * channels];
        power += x * x;
        const double s0 = x + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double magnitude = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
    return power > 0.0 ? 2.0 * magnitude / (double(n) * power) : 0.0;
}

} // namespace ExportFixtures
