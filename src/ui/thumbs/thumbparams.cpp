/*
 * Turns a thumbnail request into its line-feed-separated key and reads it back, so the request can
 * be rebuilt from its key alone.
 */
#include "thumbparams.h"

#include "document/types.h"

#include <QStringList>

namespace {

constexpr int kKeyFields = 10;
constexpr int kOlderKeyFields = 7;

bool flagFromText(const QString &text)
{
    bool ok = false;
    // Any non-zero integer reads as true; text that is not a number reads as false.
    const qint64 value = text.toLongLong(&ok, 10);
    return ok && value != 0;
}

} // namespace

QString ThumbParams::key() const
{
    const QChar lf(QLatin1Char('\n'));
    // Non-video media share one key whatever position is asked for, so one photo or cover answers
    // every media time.
    const qint64 keyPosition = clipType == Enums::VideoClip ? position : 0;
    return uuid + lf + filePath + lf + QString::number(clipType) + lf +
           QString::number(size.width()) + lf + QString::number(size.height()) + lf +
           QString::number(devicePixelRatio, 'f', 2) + lf + QString::number(keyPosition) + lf +
           QLatin1Char(vFlip ? '1' : '0') + lf + QLatin1Char(hFlip ? '1' : '0') + lf +
           QString::number(angle);
}

ThumbParams ThumbParams::fromKey(const QString &key)
{
    QStringList parts = key.split(QLatin1Char('\n'));
    // A line feed inside a file path would shift every later field: a key of the present form
    // has exactly ten fields after the path is put back together.
    if (parts.size() > kKeyFields) {
        // Example: a path holding one line feed gives eleven parts. extra is 1, parts 1 and 2 are
        // joined back into the path, and the parts from index 3 follow, leaving ten.
        const int extra = parts.size() - kKeyFields;
        const QStringList pathParts = parts.mid(1, extra + 1);
        parts = QStringList{parts.at(0), pathParts.join(QLatin1Char('\n'))} +
                parts.mid(extra + 2);
    }
    ThumbParams params;
    // A key with fewer than seven fields is not read; the default request is returned.
    if (parts.size() < kOlderKeyFields)
        return params;
    params.uuid = parts.at(0);
    params.filePath = parts.at(1);
    params.clipType = parts.at(2).toInt(nullptr, 10);
    params.size = QSize(parts.at(3).toInt(nullptr, 10), parts.at(4).toInt(nullptr, 10));
    params.devicePixelRatio = parts.at(5).toDouble();
    params.position = parts.at(6).toLongLong(nullptr, 10);
    if (parts.size() > 7)
        params.vFlip = flagFromText(parts.at(7));
    if (parts.size() > 8)
        params.hFlip = flagFromText(parts.at(8));
    if (parts.size() > 9)
        params.angle = parts.at(9).toInt(nullptr, 10);
    return params;
}
