/*
 * Builds the choices of the export dialog. exportQualities is a fixed list of four levels.
 * exportSizes looks up the primary screen only when a GUI application runs and passes it on to
 * exportSizesFor. exportSizesFor picks one fixed size table by the aspect key and drops its large
 * rows unless isWindows10 answered true or the format is "webm". It may then put the screen size
 * first.
 */
#include "core/export/exportpresets.h"

#include "core/export/mediaencoder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {

// Aspect ratios are compared by ceil(ratio × 100).
int aspectKey(double ratio)
{
    // Rounding up lets near ratios share a key. 16/9 gives ceil(177.78) = 178, 4/3 gives 134, 1
    // gives 100, 9/16 gives ceil(56.25) = 57 and 3/4 gives 75, so a 1366x768 screen (1.7786) also
    // gives 178.
    return static_cast<int>(std::ceil(ratio * 100.0));
}

struct SizeRow
{
    const char *name;
    int width;
    int height;
    bool large;     // offered only when large sizes are allowed
    bool isDefault; // for key 57 the small entry's flag is decided separately
};

const SizeRow kRows178[] = {
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "WSVGA"), 1024, 576, false, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "HD"), 1280, 720, false, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "WXGA"), 1366, 768, false, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "HD+"), 1600, 900, false, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "FullHD"), 1920, 1080, false, true},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "QuadHD"), 2560, 1440, true, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "4K"), 3840, 2160, true, false},
};
const SizeRow kRows134[] = {
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "VGA"), 640, 480, false, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "DVD"), 768, 576, false, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "XGA"), 1024, 768, false, true},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "iPad"), 2048, 1536, true, false},
};
const SizeRow kRows100[] = {
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "Instagram minimum"), 600, 600, false, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "Instagram recommended"), 1080, 1080, false, true},
};
const SizeRow kRows57[] = {
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "WSVGA (Portrait)"), 576, 1024, false, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "HD (Portrait)"), 720, 1280, true, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "WXGA (Portrait)"), 768, 1366, true, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "HD+ (Portrait)"), 900, 1600, true, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "FullHD (Portrait)"), 1080, 1920, true, true},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "QuadHD (Portrait)"), 1440, 2560, true, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "4K (Portrait)"), 2160, 3840, true, false},
};
const SizeRow kRows75[] = {
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "VGA (Portrait)"), 480, 640, false, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "DVD (Portrait)"), 576, 768, false, false},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "XGA (Portrait)"), 768, 1024, false, true},
    {QT_TRANSLATE_NOOP("Enum_ExportSize", "iPad (Portrait)"), 1536, 2048, true, false},
};

template <size_t N>
void appendRows(QList<ExportSizePreset> &list, const SizeRow (&rows)[N], bool large)
{
    for (const SizeRow &row : rows) {
        if (row.large && !large)
            continue;
        // QT_TRANSLATE_NOOP only marks the names for extraction. The translation happens here, in
        // the same "Enum_ExportSize" context.
        list.append({QSize(row.width, row.height),
                     QCoreApplication::translate("Enum_ExportSize", row.name), row.isDefault});
    }
}

} // namespace

QList<ExportQualityPreset> exportQualities()
{
    return {
        {0, QCoreApplication::translate("Enum_ExportQuality", "Low"), false},
        {1, QCoreApplication::translate("Enum_ExportQuality", "Medium"), false},
        {2, QCoreApplication::translate("Enum_ExportQuality", "High"), true},
        {3, QCoreApplication::translate("Enum_ExportQuality", "Ultra"), false},
    };
}

QList<ExportSizePreset> exportSizes(double aspectRatio, const QString &format)
{
    QSize screen;
    // A QCoreApplication without a GUI has no screens. The size then stays invalid (-1 x -1), and
    // exportSizesFor returns its table without a screen entry.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *primary = QGuiApplication::primaryScreen())
            screen = primary->geometry().size();
    }
    return exportSizesFor(aspectRatio, format, screen, mediaencoder::isWindows10());
}

QList<ExportSizePreset> exportSizesFor(double aspectRatio, const QString &format,
                                       const QSize &screen, bool windows10)
{
    const int key = aspectKey(aspectRatio);
    const bool large = windows10 || format.compare(QLatin1String("webm"), Qt::CaseInsensitive) == 0;
    QList<ExportSizePreset> list;
    switch (key) {
    case 178:
        appendRows(list, kRows178, large);
        break;
    case 134:
        appendRows(list, kRows134, large);
        break;
    case 100:
        appendRows(list, kRows100, large);
        break;
    case 57:
        appendRows(list, kRows57, large);
        // Every row of this table except WSVGA (Portrait) is large, so list is never empty here.
        // Without large sizes, that one row is the whole list. The first row is marked default
        // exactly when windows10 is false.
        list.first().isDefault = !windows10;
        break;
    case 75:
        appendRows(list, kRows75, large);
        break;
    default:
        // An unlisted ratio gives no rows, but the screen step below can still add one. For
        // example, at 16:10 (key 160) a 1440x900 screen, whose key is also 160, becomes the only
        // entry.
        break;
    }

    if (screen.width() <= 0 || screen.height() <= 0)
        return list;
    const int w = screen.width();
    const int h = screen.height();
    for (const ExportSizePreset &preset : qAsConst(list)) {
        // A table size matching the screen in either orientation counts as already offered, and no
        // extra entry is added.
        if (preset.size == QSize(w, h) || preset.size == QSize(h, w))
            return list;
    }
    const double ratio = double(w) / double(h);
    QSize candidate;
    // Either orientation of the screen can match. With key 57 and a 1920x1080 screen, 1.778 gives
    // 178, but 0.5625 gives 57, so the candidate is 1080x1920.
    if (key == aspectKey(ratio))
        candidate = QSize(w, h);
    else if (key == aspectKey(1.0 / ratio))
        candidate = QSize(h, w);
    // Without large sizes the candidate must fit within 1920 wide by 1080 high, so that turned
    // 1080x1920 is refused.
    if (candidate.isValid() &&
        (large || (candidate.height() <= 1080 && candidate.width() <= 1920))) {
        list.prepend(
            {candidate, QCoreApplication::translate("Enum_ExportSize", "Same as screen"), false});
    }
    return list;
}
