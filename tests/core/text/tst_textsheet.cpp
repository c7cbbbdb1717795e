// Draws every caption preset over one frame at three moments (intro, steady, outro) into
// text_sheet.png in the build folder, and pages of six rows beside it (text_sheet_1.png, ...), so
// a person can judge the look. Each row is named by the preset's title in the built-in
// definitions, as the library shows it.
#include "core/text/textpresetids.h"
#include "core/text/textprocessor.h"
#include "repositories/textpresetsrepository.h"
#include "textfixture.h"
#include "textsheetanimated.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace {
namespace P = TextPresetIds;
using texttest::kSecond;

constexpr int kTileW = 480, kTileH = 270, kLabel = 18;
const QSize kFrame(kTileW, kTileH);

// Every raster preset the renderer styles, the one without a definition last.
const QLatin1String kRaster[] = {P::NoPreset,  P::Glass,     P::Classic, P::Vertigo,  P::Blockbuster,
                                 P::Cowboy,    P::Book,      P::Massacre, P::Stone,   P::WildWest,
                                 P::Archive,   P::Mist,      P::Berry,   P::Verda,    P::Magic,
                                 P::Bloom,     P::NightKing, P::Wild,    P::ThinSpaced};

// The style that no definition names is known by what it shows.
const char *const kUndefinedTitle = "Thin spaced (no definition)";

// A 4 s clip: intro to 1.2 s, steady to about 3.2 s, outro to 4 s.
const qint64 kMoments[] = {kSecond * 6 / 10, 2 * kSecond, 36 * kSecond / 10};
const char *const kMomentNames[] = {"intro", "steady", "outro"};

using Row = QVector<QPair<QString, QImage>>;

QString sheetPath()
{
    const QByteArray dir = qgetenv("VVE_SHEET_DIR");
    return (dir.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(dir)) +
           QStringLiteral("/text_sheet.png");
}

QImage drawPage(const QVector<Row> &rows, int first, int count)
{
    QImage sheet(kTileW * 3, (kTileH + kLabel) * count, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    for (int r = 0; r < count; ++r) {
        const Row &row = rows[first + r];
        for (int c = 0; c < row.size(); ++c) {
            const int x = c * kTileW, y = r * (kTileH + kLabel);
            painter.drawText(QRect(x + 4, y, kTileW - 8, kLabel), Qt::AlignVCenter, row[c].first);
            painter.drawImage(x, y + kLabel, row[c].second);
        }
    }
    return sheet;
}

} // namespace

class TestTextSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(texttest::registerCaptionResources());
        TextPresetsRepository repository;
        repository.setDirectWriteMissing(false);
        QVector<MediaLibraryItem> items;
        repository.load(items);
        for (const MediaLibraryItem &item : items)
            m_titles.insert(item.uuid, item.untranslatedTitle);
        QVERIFY(!m_titles.isEmpty());
    }

    // Every defined preset has a row, and every row is named by a title a person can read.
    void everyPresetHasARowWithATitle()
    {
        QSet<QString> shown;
        for (const QLatin1String &uuid : kRaster)
            shown.insert(uuid);
        for (const QLatin1String &uuid : animatedSheetPresets())
            shown.insert(uuid);
        for (auto it = m_titles.cbegin(); it != m_titles.cend(); ++it)
            QVERIFY2(shown.contains(it.key()), qPrintable(it.value()));
        const QRegularExpression uuidLike(QStringLiteral("^\\{?[0-9A-Fa-f]{6,}"));
        for (const QString &uuid : qAsConst(shown)) {
            const QString name = title(uuid);
            QVERIFY2(!name.isEmpty() && !uuidLike.match(name).hasMatch(), qPrintable(uuid));
        }
    }

    void steadyCaptionStandsOut_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::newRow("No preset") << QString(P::NoPreset);
        QTest::newRow("Mist") << QString(P::Mist);
        QTest::newRow("Blockbuster") << QString(P::Blockbuster);
    }

    // In its steady part a caption stands out from what its passes leave around it: light
    // letters on their band or dark letters on it, by the 3:1 asked of large text.
    void steadyCaptionStandsOut()
    {
        QFETCH(QString, preset);
        texttest::Context context(kFrame, 0x31, 4);
        TextProcessor processor;
        processor.setTargetSize(kFrame);
        dxresource *frame = context.frame(texttest::sampleFrame(kFrame));
        auto clip = texttest::textClip(preset, QStringLiteral("Caption\nCaption text"));
        dxresource *result = nullptr;
        processor.renderTextClip(clip, &context, frame->srv(), &result, kMoments[1], -1, -1, 0);
        frame->release();
        QVERIFY(result);
        const QImage image = texttest::Context::image(result);
        result->release();
        // The caption is centred: its lightest and darkest few pixels against the middle value.
        QVector<double> levels;
        const QRect middle(kTileW / 2 - 80, kTileH / 2 - 30, 160, 60);
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x) {
                const QColor c(image.pixel(x, y));
                auto linear = [](double v) {
                    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
                };
                levels << 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) +
                              0.0722 * linear(c.blueF());
            }
        std::sort(levels.begin(), levels.end());
        const double dark = levels.at(levels.size() / 100);
        const double light = levels.at(levels.size() - 1 - levels.size() / 100);
        const double ground = levels.at(levels.size() / 2);
        const double contrast =
            std::max((light + 0.05) / (ground + 0.05), (ground + 0.05) / (dark + 0.05));
        qInfo("dark %.3f, ground %.3f, light %.3f: contrast %.2f", dark, ground, light, contrast);
        QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
    }

    void sheet()
    {
        const QImage frameImage = texttest::sampleFrame(kFrame);
        QVector<Row> rows;
        {
            texttest::Context context(kFrame, 0x31, 4);
            TextProcessor processor;
            processor.setTargetSize(kFrame);
            dxresource *frame = context.frame(frameImage);
            for (const QLatin1String &uuid : kRaster) {
                const QString name = title(uuid);
                Row row;
                const QString shortName = name.section(QStringLiteral(" ("), 0, 0);
                auto clip = texttest::textClip(uuid, QStringLiteral("%1\nCaption text").arg(shortName),
                                               0, 4 * kSecond, QStringLiteral("{clip-%1}").arg(uuid));
                clip->setProperty(ClipProperties::TextColor, QColor(255, 220, 120));
                for (int m = 0; m < 3; ++m) {
                    dxresource *result = nullptr;
                    processor.renderTextClip(clip, &context, frame->srv(), &result, kMoments[m], -1,
                                             -1, 0);
                    QVERIFY2(result, qPrintable(name));
                    row.append(
                        {QStringLiteral("%1 (%2)").arg(name, QLatin1String(kMomentNames[m])),
                         texttest::Context::image(result)});
                    result->release();
                }
                rows.append(row);
            }
            frame->release();
        }
        rows += animatedSheetRows(kFrame, frameImage,
                                  [this](const QString &uuid) { return title(uuid); });

        const QString out = sheetPath();
        QVERIFY(drawPage(rows, 0, rows.size()).save(out));
        const QString stem = out.chopped(4);
        for (int first = 0, page = 1; first < rows.size(); first += 6, ++page)
            QVERIFY(drawPage(rows, first, std::min(6, int(rows.size()) - first))
                        .save(QStringLiteral("%1_%2.png").arg(stem).arg(page)));
        qInfo("sheet: %s", qPrintable(out));
    }

private:
    QString title(const QString &uuid) const
    {
        if (uuid == P::ThinSpaced)
            return QLatin1String(kUndefinedTitle);
        return m_titles.value(uuid);
    }

    QHash<QString, QString> m_titles;
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestTextSheet tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_textsheet.moc"
