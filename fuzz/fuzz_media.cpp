// Damaged media files through the media layer: open, read video and audio, seek. Any input must
// end in an error or a clean end; the layer bounds every call in time and packets.
#include "platform/media/sourcereader.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.bin"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    for (auto kind : {plat::media::MediaKind::Video, plat::media::MediaKind::Audio}) {
        plat::media::SourceReader reader;
        reader.setLimits(2000, 2000);
        if (plat::failed(reader.open(path)))
            continue;
        const int stream = reader.firstStream(kind);
        if (stream < 0 || plat::failed(reader.selectStream(stream)))
            continue;
        reader.setVideoOutput(QSize(64, 64));
        for (int i = 0; i < 64; ++i) {
            quint32 flags = 0;
            plat::Result r;
            if (kind == plat::media::MediaKind::Video) {
                plat::media::VideoSamplePtr s;
                r = reader.readVideo(&s, &flags);
                if (s)
                    s->image();
            } else {
                plat::media::AudioSamplePtr s;
                r = reader.readAudio(&s, &flags);
            }
            if (plat::failed(r) || (flags & plat::media::kReadEndOfStream))
                break;
            if (i == 8)
                reader.setPosition(0);
        }
    }
    return 0;
}
