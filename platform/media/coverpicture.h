#pragma once

#include "platform/common/result.h"

#include <QByteArray>
#include <QString>

namespace plat::media {

// The encoded bytes of the cover picture that a media file carries as an attached-picture stream
// (the last one when there are several). kNotFound when there is none, or when every one is
// larger than maxBytes.
Result readCoverPicture(const QString &path, qint64 maxBytes, QByteArray *data);

} // namespace plat::media
