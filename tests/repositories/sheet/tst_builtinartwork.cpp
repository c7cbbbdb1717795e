// The built-in library's pictures as a person sees them: every item has a picture, every icon
// keeps inside its tile at the two sizes the library shows, and the letters of the text-preset
// icons stay readable at 32 px.
#include "repositories/effectrepository.h"
#include "repositories/mediafilerepository.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/textpresetsrepository.h"
#include "repositories/transitionsrepository.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainterPath>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

QImage readPicture(const QString &path, int size = 0)
{
    QImageReader reader(path);
    if (size > 0)
        reader.setScaledSize(QSize(size, size));
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

QImage svgPicture(const QByteArray &svg, int size)
{
    QBuffer buffer;
    buffer.setData(svg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    reader.setScaledSize(QSize(size, size));
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// Relative luminance of an opaque colour, 0 (black) to 1 (white).
double luminance(QRgb c)
{
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

// Where the letters of a text-preset icon differ from the same icon without them, and how.
struct Letters
{
    int pixels = 0;         // pixels the letters change
    double contrast = 0;    // contrast ratio of the letters to what lies behind them
    double busyness = 0;    // spread of the lightness behind the letters, within their box
    QRect box;
};

Letters measureLetters(const QByteArray &svg, int size)
{
    Letters m;
    const int start = svg.lastIndexOf("<text");
    const int end = svg.indexOf("</text>", start);
    if (start < 0 || end < 0)
        return m;
    const QByteArray bare = svg.left(start) + svg.mid(end + 7);
    const QImage with = svgPicture(svg, size), without = svgPicture(bare, size);
    double letters = 0, behind = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            const int diff = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b))});
            if (diff < 64)
                continue;
            ++m.pixels;
            letters += luminance(a);
            behind += luminance(b);
            m.box |= QRect(x, y, 1, 1);
        }
    if (m.pixels == 0)
        return m;
    letters /= m.pixels;
    behind /= m.pixels;
    m.contrast = (std::max(letters, behind) + 0.05) / (std::min(letters, behind) + 0.05);
    double sum = 0, squares = 0;
    int count = 0;
    for (int y = m.box.top(); y <= m.box.bottom(); ++y)
        for (int x = m.box.left(); x <= m.box.right(); ++x) {
            const double l = qGray(without.pixel(x, y)) / 255.0; // as the eye grades it
            sum += l;
            squares += l * l;
            ++count;
        }
    const double mean = sum / count;
    m.busyness = std::sqrt(std::max(0.0, squares / count - mean * mean));
    return m;
}

std::unique_ptr<BaseMediaRepository> repository(const QString &library)
{
    if (library == QLatin1String("effects"))
        return std::make_unique<EffectRepository>();
    if (library == QLatin1String("transitions"))
        return std::make_unique<TransitionsRepository>();
    if (library == QLatin1String("text presets")) {
        auto texts = std::make_unique<TextPresetsRepository>();
        texts->setDirectWriteMissing(false);
        return texts;
    }
    return std::make_unique<MediaFileRepository>();
}

} // namespace

class TestBuiltinArtwork : public QObject
{
    Q_OBJECT

private slots:
    void everyItemHasAPicture_data()
    {
        QTest::addColumn<QString>("library");
        for (const char *library : {"effects", "transitions", "text presets", "project library"})
            QTest::newRow(library) << QString::fromLatin1(library);
    }

    // Hidden items included: a library view never falls back to a placeholder for them.
    void everyItemHasAPicture()
    {
        QFETCH(QString, library);
        const std::unique_ptr<BaseMediaRepository> source = repository(library);
        MediaLibraryModel model;
        model.setRepository(source.get());
        QVERIFY(model.rowCount() > 0);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            if (index.data(MediaLibraryModel::ClipTypeRole).toInt() == Enums::ColorClip)
                continue; // drawn from its brush
            QString path = index.data(Qt::DecorationRole).toString();
            if (path.isEmpty())
                path = index.data(MediaLibraryModel::FilePathRole).toString();
            const QString title = index.data().toString();
            QVERIFY2(!path.isEmpty(), qPrintable(title));
            const QImage picture = readPicture(path);
            QVERIFY2(!picture.isNull(), qPrintable(title + QStringLiteral(": ") + path));
            QVERIFY2(picture.width() >= 32 && picture.height() >= 32, qPrintable(title));
        }
    }

    void iconsKeepInsideTheirTile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        // The tiles' artwork only: the program's button pictures share the folder.
        const QStringList icons = QDir(QStringLiteral(":/svg"))
                                      .entryList({"*-icon-*.svg", "text-preset-*.svg"});
        QVERIFY(icons.size() > 50);
        for (const QString &icon : icons)
            for (int size : {64, 32})
                QTest::addRow("%s@%d", qPrintable(icon), size)
                    << QStringLiteral(":/svg/") + icon << size;
    }

    // Nothing is drawn beyond the rounded tile (the edge's own half pixel of smoothing aside).
    void iconsKeepInsideTheirTile()
    {
        QFETCH(QString, path);
        QFETCH(int, size);
        const QImage picture = readPicture(path, size);
        QVERIFY(!picture.isNull());
        const double k = size / 64.0;
        QPainterPath tile;
        tile.addRoundedRect(QRectF(2 * k, 2 * k, 60 * k, 60 * k), 11 * k, 11 * k);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QPointF centre(x + 0.5, y + 0.5);
                bool near = false;
                for (const QPointF &d : {QPointF(0, 0), QPointF(-1, 0), QPointF(1, 0),
                                         QPointF(0, -1), QPointF(0, 1)})
                    near |= tile.contains(centre + d);
                if (!near)
                    QVERIFY2(qAlpha(picture.pixel(x, y)) <= 8,
                             qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }
    }

    void textPresetLettersStayReadable_data()
    {
        QTest::addColumn<QString>("path");
        TextPresetsRepository texts;
        texts.setDirectWriteMissing(false);
        QVector<MediaLibraryItem> items;
        texts.load(items);
        QCOMPARE(items.size(), 25);
        for (const MediaLibraryItem &item : qAsConst(items))
            QTest::newRow(qPrintable(item.untranslatedTitle))
                << item.properties.value(MediaLibraryItemProperties::IconPath).toString();
    }

    // At 32 px the letters are small text: they stand out from what lies behind them by the 4.5:1
    // asked of small text, and what lies behind them is calm enough for their shapes to be told
    // apart (bars, rings or shapes behind them turn them to mush).
    void textPresetLettersStayReadable()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Letters m = measureLetters(file.readAll(), 32);
        qInfo("%s: %d pixels, contrast %.2f, busyness %.3f", qPrintable(path), m.pixels,
              m.contrast, m.busyness);
        QVERIFY2(m.pixels >= 40, qPrintable(QString::number(m.pixels)));
        QVERIFY2(m.contrast >= 4.5, qPrintable(QString::number(m.contrast)));
        QVERIFY2(m.busyness <= 0.1, qPrintable(QString::number(m.busyness)));
    }
};

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    TestBuiltinArtwork tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_builtinartwork.moc"
