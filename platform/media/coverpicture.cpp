#include "platform/media/coverpicture.h"

#include "platform/files/regularfile.h"

#include <QFileInfo>

extern "C" {
#include <libavformat/avformat.h>
}

namespace plat::media {

Result readCoverPicture(const QString &path, qint64 maxBytes, QByteArray *data)
{
    if (!data)
        return kPointer;
    data->clear();
    if (path.isEmpty() || plat::files::isSpecialFile(path))
        return kInvalidArg;
    // A local file only: the path never selects another protocol.
    const QString url = QStringLiteral("file:") + QFileInfo(path).absoluteFilePath();
    AVFormatContext *fmt = nullptr;
    AVDictionary *opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    const int ret = avformat_open_input(&fmt, url.toUtf8().constData(), nullptr, &opts);
    av_dict_free(&opts);
    if (ret < 0)
        return ret == AVERROR(ENOENT) ? kFileNotFound : kFail;
    // The attached pictures are read with the header; no stream info is needed.
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream *st = fmt->streams[i];
        if (!(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const AVPacket &pic = st->attached_pic;
        if (!pic.data || pic.size <= 0 || pic.size > maxBytes)
            continue;
        *data = QByteArray(reinterpret_cast<const char *>(pic.data), pic.size);
    }
    avformat_close_input(&fmt);
    return data->isEmpty() ? kNotFound : kOk;
}

} // namespace plat::media
