#include "core/audioprocessor.h"

#include "core/ffreaderaudio.h"
#include "core/mfhelper.h"
#include "core/mfreaderaudio.h"
#include "core/time.h"
#include "document/properties.h"

#include <QUuid>
#include <memory>

namespace {

const QUuid kNoEffect(QStringLiteral("{4c41366f-e263-4a74-acf6-ee049f0b7cce}"));
const QUuid kEcho(QStringLiteral("{a87ff3ee-8620-41ef-8760-3c289cd524de}"));
const QUuid kChorus(QStringLiteral("{f8a70558-e098-4a28-9d0f-f27f1534d141}"));
const QUuid kChipmunk(QStringLiteral("{bc4a0f5e-0266-4335-af7d-731b9c8c0206}"));
const QUuid kRobot(QStringLiteral("{36932752-AA94-4BF6-B2A1-26DFEAFFF74B}"));

bool present(const QHash<QString, QVariant> &p, QLatin1String key)
{
    const auto it = p.constFind(key);
    return it != p.constEnd() && !it->isNull();
}

qint64 ticksOf(const QVariant &v)
{
    if (v.canConvert<Time>())
        return v.value<Time>().ticks();
    return v.toLongLong();
}

QString number(double v)
{
    return QString::number(v, 'f', 2);
}

// A reader used when it opened and found an audio stream; otherwise it is dropped.
IAudioReader *tryReader(std::unique_ptr<IAudioReader> reader, const QString &path)
{
    if (plat::succeeded(reader->open(path)) && reader->isOpened() && reader->hasAudioStream())
        return reader.release();
    reader->close();
    return nullptr;
}

} // namespace

QString audioprocessor::buildFilterString(const QHash<QString, QVariant> &p, quint32 rate)
{
    using namespace ClipProperties;
    QString s = QStringLiteral("asetpts=PTS/SR/TB");
    if (present(p, Volume)) {
        const double v = p.value(Volume).toDouble() / 100.0;
        if (v != 1.0)
            s += QStringLiteral(",volume=%1").arg(number(v));
    }
    if (present(p, Speed)) {
        const double speed = p.value(Speed).toDouble();
        if (speed != 1.0) {
            if (speed >= 0.5 && speed <= 2.0)
                s += QStringLiteral(",atempo=%1").arg(number(speed));
            else
                s += QStringLiteral(",atempo=sqrt(%1),atempo=sqrt(%1)").arg(number(speed));
        }
    }
    if (present(p, FadeIn)) {
        const double f = double(ticksOf(p.value(FadeIn)) / Time::TicksPerMsec) / 1000.0;
        if (f > 0)
            s += QStringLiteral(",afade=t=in:st=0:d=%1").arg(number(f));
    }
    if (present(p, FadeOut)) {
        const double f = double(ticksOf(p.value(FadeOut)) / Time::TicksPerMsec) / 1000.0;
        const double d = double(ticksOf(p.value(ClipDuration)) / Time::TicksPerMsec) / 1000.0;
        if (f > 0)
            s += QStringLiteral(",afade=t=out:st=%2:d=%1").arg(number(f), number(d - f));
    }
    if (p.contains(AudioEffect)) {
        const QUuid effect(p.value(AudioEffect).toString());
        const QString r = QString::number(rate);
        if (effect.isNull() || effect == kNoEffect)
            return s;
        if (effect == kEcho)
            s += QStringLiteral(",aecho=in_gain=0.8:out_gain=0.6:delays=500:decays=0.5");
        else if (effect == kChorus)
            s += QStringLiteral(",chorus=0.7:0.9:55:0.4:0.25:2");
        else if (effect == kChipmunk)
            s += QStringLiteral(",asetrate=%1*1.6,aresample=%1,atempo=0.625").arg(r);
        else if (effect == kRobot)
            s += QStringLiteral(",asetrate=%1*0.8,aresample=%1,atempo=1.25,aecho=delays=10:"
                                "decays=0.6,aecho=delays=10:decays=0.6,aecho=delays=10:decays=0.6")
                     .arg(r);
    }
    return s;
}

IAudioReader *audioprocessor::createAudioReader(const QString &path)
{
    const QString codecs = mfhelper::getCodecNameByFFMPEG(path, mfhelper::MediaType::Audio);
    // This system is never Windows 7, so PCM is not sent to the FFmpeg reader for its sake.
    const bool ffmpegFirst = codecs.contains(QLatin1String("vorbis"), Qt::CaseInsensitive) ||
                             codecs.contains(QLatin1String("opus"), Qt::CaseInsensitive) ||
                             codecs.contains(QLatin1String("flac"), Qt::CaseInsensitive);
    if (!ffmpegFirst) {
        if (IAudioReader *r = tryReader(std::make_unique<mfreaderaudio>(), path))
            return r;
    }
    return tryReader(std::make_unique<ffreaderaudio>(), path);
}
