// Test tool: every raster caption preset over one frame at three moments (intro, steady, outro)
// and every animated preset at three moments, in one PNG, so a person can judge the look. Not a
// test: it asserts nothing.
//   text_sheet [output.png]
#include "core/text/textpresetids.h"
#include "core/text/textprocessor.h"
#include "textfixture.h"
#include "textsheetanimated.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {
namespace P = TextPresetIds;
using texttest::kSecond;

// A tile is exactly the frame size. An 18 px label strip sits above each tile, and a sheet row
// holds three tiles, one per moment.
constexpr int kTileW = 480, kTileH = 270, kLabel = 18;
const QSize kFrame(kTileW, kTileH);

struct Preset
{
    const char *name;
    QLatin1String uuid;
};

const Preset kRaster[] = {{"No preset", P::NoPreset},
                          {"Glass", P::Glass},
                          {"Classic", P::Classic},
                          {"Vertigo", P::Vertigo},
                          {"Blockbuster", P::Blockbuster},
                          {"Cowboy", P::Cowboy},
                          {"Book", P::Book},
                          {"Massacre", P::Massacre},
                          {"Stone", P::Stone},
                          {"WildWest", P::WildWest},
                          {"Archive", P::Archive},
                          {"Mist", P::Mist},
                          {"Berry", P::Berry},
                          {"Verda", P::Verda},
                          {"Magic", P::Magic},
                          {"Bloom", P::Bloom},
                          {"NightKing", P::NightKing},
                          {"Wild", P::Wild},
                          {"{3D944359}", P::ThinSpaced}};

// A 4 s clip: intro to 1.2 s, steady to about 3.2 s, outro to 4 s.
const qint64 kMoments[] = {kSecond * 6 / 10, 2 * kSecond, 36 * kSecond / 10};
// Kept index for index with kMoments; the names label the tiles.
const char *const kMomentNames[] = {"intro", "steady", "outro"};
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The first argument names the output; without one, the path built into the tool is used.
    const QString out =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VVE_TEXT_SHEET_PATH);
    // Missing resources only warn: the sheet is still drawn, with whatever fonts and textures
    // remain available.
    if (!texttest::registerCaptionResources())
        std::fprintf(stderr, "caption resources not found\n");
    const QImage frameImage = texttest::sampleFrame(kFrame);

    QVector<QVector<QPair<QString, QImage>>> rows;
    {
        // The scope ends the context, and with it every clip texture it holds, before the animated
        // rows are built.
        texttest::Context context(kFrame, 0x31, 4);
        TextProcessor processor;
        processor.setTargetSize(kFrame);
        // A single frame texture serves every raster preset and is released once all of them are
        // done.
        dxresource *frame = context.frame(frameImage);
        for (const Preset &p : kRaster) {
            QVector<QPair<QString, QImage>> row;
            // Each preset gets its own clip id, so textures stored per clip in the context are not
            // shared between presets.
            auto clip = texttest::textClip(
                p.uuid, QStringLiteral("%1\nCaption text").arg(QLatin1String(p.name)), 0,
                4 * kSecond, QStringLiteral("{clip-%1}").arg(p.name));
            clip->setProperty(ClipProperties::TextColor, QColor(255, 220, 120));
            for (int m = 0; m < 3; ++m) {
                dxresource *result = nullptr;
                // When no result comes back, the tile shows the bare frame. A result is released
                // once copied into a QImage.
                processor.renderTextClip(clip, &context, frame->srv(), &result, kMoments[m], -1, -1,
                                         0);
                row.append({QStringLiteral("%1 (%2)").arg(QLatin1String(p.name),
                                                          QLatin1String(kMomentNames[m])),
                            result ? texttest::Context::image(result) : frameImage});
                if (result)
                    result->release();
            }
            rows.append(row);
        }
        frame->release();
    }
    for (const auto &row : animatedSheetRows(kFrame, frameImage))
        rows.append(row);

    // One sheet, and pages of six rows beside it (name_1.png, ...) that are easier to look at.
    const auto draw = [&rows](int first, int count) {
        // Each row is kTileH + kLabel tall. For example, six rows give a 1440 x 1728 image.
        QImage sheet(kTileW * 3, (kTileH + kLabel) * count, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::black);
        QPainter painter(&sheet);
        painter.setPen(Qt::white);
        for (int r = 0; r < count; ++r) {
            const auto &row = rows[first + r];
            for (int c = 0; c < row.size(); ++c) {
                const int x = c * kTileW, y = r * (kTileH + kLabel);
                painter.drawText(QRect(x + 4, y, kTileW - 8, kLabel), Qt::AlignVCenter,
                                 row[c].first);
                painter.drawImage(x, y + kLabel, row[c].second);
            }
        }
        return sheet;
    };
    QStringList written{out};
    bool ok = draw(0, rows.size()).save(out);
    // "sheet.png" gives the stem "sheet", then pages "sheet_1.png", "sheet_2.png" and so on. A
    // path without ".png" is used whole as the stem.
    const QString stem = out.endsWith(QLatin1String(".png")) ? out.chopped(4) : out;
    // Pages take six rows each; 20 rows would give pages of 6, 6, 6 and 2.
    for (int first = 0, page = 1; first < rows.size(); first += 6, ++page) {
        const QString name = QStringLiteral("%1_%2.png").arg(stem).arg(page);
        // save runs before the && so every page is written even after a failure, and ok stays
        // false once any save fails.
        ok = draw(first, std::min(6, int(rows.size()) - first)).save(name) && ok;
        written << name;
    }
    if (!ok) {
        // The message names only the full sheet, even when a page was the one that failed.
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    // Lists every file written, one path per line, the full sheet first.
    std::printf("%s\n", qPrintable(written.join(QLatin1Char('\n'))));
    return 0;
}
