// Draws two review sheets into the build folder: every picture of the built-in definitions, and
// the built-in libraries as a library view lists them (icon or fill, title, folders with counts).
#include "repositories/effectrepository.h"
#include "repositories/mediafilerepository.h"
#include "repositories/mediafoldermodel.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/textpresetsrepository.h"
#include "repositories/transitionsrepository.h"

#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegExp>
#include <QStandardPaths>
#include <QTest>
#include <QTextLayout>
#include <functional>

namespace {

// Sheet background and foreground colours; every heading and caption is drawn in kText on kBack.
const QColor kBack(0x1b, 0x1f, 0x26);
const QColor kText(0xe8, 0xea, 0xee);

// Sheets go to the directory named in VVE_SHEET_DIR, or to the current working directory when that
// variable is unset or empty.
QString sheetDir()
{
    const QByteArray dir = qgetenv("VVE_SHEET_DIR");
    return dir.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(dir);
}

// Reads the image scaled to fit box with its aspect ratio kept; if the reader cannot tell the size
// in advance, it scales straight to box. A 1920x1080 file asked into 64x64 comes out 64x36. A
// failed read gives a null image, which callers check.
QImage picture(const QString &path, const QSize &box)
{
    QImageReader reader(path);
    const QSize size =
        reader.size().isValid() ? reader.size().scaled(box, Qt::KeepAspectRatio) : box;
    reader.setScaledSize(size);
    return reader.read();
}

// Lays cells out in rows, growing the sheet as needed.
class Sheet
{
public:
    // The title becomes the first part, with an invalid cell size, so render draws it as a heading
    // and lays out no cells for it.
    Sheet(int width, const QString &title) : m_width(width)
    {
        m_parts.append({title, {}, QSize()});
    }
    // Starts a new part. Cells added afterwards belong to it, so section must come before the add
    // calls meant for that heading.
    void section(const QString &title, const QSize &cell) { m_parts.append({title, {}, cell}); }
    // Only stores the drawing function; it runs inside render, long after the caller's locals are
    // gone, which is why callers capture by value.
    void add(std::function<void(QPainter &, const QRect &)> draw)
    {
        m_parts.last().cells.append(draw);
    }

    // Works in two passes. The first sums the header and row heights of each part to size the
    // image, and the second paints using the same per-row arithmetic. The two must stay in step,
    // or cells fall off the bottom of the image.
    QImage render() const
    {
        const int margin = 12, header = 30;
        int height = margin;
        for (const Part &p : m_parts) {
            height += header;
            if (p.cell.isValid() && !p.cells.isEmpty()) {
                // Cells per row, at least one even if a cell is wider than the space. With 1180 px
                // minus 24 px of margin over 112 px cells, 10 fit per row.
                const int perRow = qMax(1, (m_width - 2 * margin) / p.cell.width());
                // Rounds the row count up: 25 cells at 10 per row take 3 rows.
                height += ((p.cells.size() + perRow - 1) / perRow) * p.cell.height();
            }
        }
        // The bottom margin is added here; height already holds the top margin.
        QImage image(m_width, height + margin, QImage::Format_ARGB32_Premultiplied);
        image.fill(kBack);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        int y = margin;
        bool first = true;
        for (const Part &p : m_parts) {
            QFont font = painter.font();
            // The sheet title is drawn at 20 px and the section headings at 15 px.
            font.setPixelSize(first ? 20 : 15);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(kText);
            painter.drawText(QRect(margin, y, m_width - 2 * margin, header),
                             Qt::AlignLeft | Qt::AlignVCenter, p.title);
            y += header;
            first = false;
            // The title part has no cell size, so it takes only its header.
            if (!p.cell.isValid())
                continue;
            font.setBold(false);
            font.setPixelSize(11);
            painter.setFont(font);
            const int perRow = qMax(1, (m_width - 2 * margin) / p.cell.width());
            for (int i = 0; i < p.cells.size(); ++i) {
                // Cells fill left to right and then wrap: at 10 per row, cell 13 lands in row 1,
                // column 3.
                const QRect cell(margin + (i % perRow) * p.cell.width(),
                                 y + (i / perRow) * p.cell.height(), p.cell.width(),
                                 p.cell.height());
                // The painter state is saved and restored around each cell, so one cell's
                // transform, pen or font cannot carry into the next.
                painter.save();
                // Each cell is drawn 3 px inside its slot on every side, which leaves 6 px between
                // neighbours.
                p.cells.at(i)(painter, cell.adjusted(3, 3, -3, -3));
                painter.restore();
            }
            // The same row count as in the sizing pass, so the next heading starts where this
            // section's grid ends.
            y += ((p.cells.size() + perRow - 1) / perRow) * p.cell.height();
        }
        return image;
    }

private:
    // One heading and its cells. cell is the slot size, and it is invalid for the title part.
    struct Part
    {
        QString title;
        QVector<std::function<void(QPainter &, const QRect &)>> cells;
        QSize cell;
    };
    int m_width;
    QVector<Part> m_parts;
};

// The caption's lines as the sheet wraps them at `width` in the captions' 11-px font.
QStringList captionLines(const QString &text, int width)
{
    // The same 11 px size that render sets for captions, so these line breaks match what caption
    // draws.
    QFont font;
    font.setPixelSize(11);
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    // Each new line gets the full width and its trimmed text is recorded; the loop stops when the
    // layout has no text left for another line.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Draws the text in the bottom 26 px of the cell, enough for two 11 px lines. That is why
// librarySheet rejects captions that wrap to three.
void caption(QPainter &p, const QRect &r, const QString &text)
{
    p.setPen(kText);
    p.drawText(QRect(r.left(), r.bottom() - 26, r.width(), 26),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

// Places the image's centre on the area's centre; an image larger than the area spills past its
// edges.
void drawImageCentred(QPainter &p, const QRect &area, const QImage &image)
{
    p.drawImage(
        QPoint(area.center().x() - image.width() / 2, area.center().y() - image.height() / 2),
        image);
}

// A stand-in for video under a sticker, so its white border and outline can be judged.
void photoBackground(QPainter &p, const QRect &r)
{
    // A diagonal gradient from green through light blue to brown, top left to bottom right.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0x2e, 0x7d, 0x32));
    g.setColorAt(0.5, QColor(0x90, 0xca, 0xf9));
    g.setColorAt(1, QColor(0x8d, 0x6e, 0x63));
    p.fillRect(r, g);
}

// Slot width of the library cells. Captions are wrapped against this less the 6 px that render
// takes off each cell.
constexpr int kLibraryCell = 112;
// The marker of an item that the library pages hide stays on the line of the title's last word.
const QString kHiddenMarker = QStringLiteral("\u00a0*");

// Adds one section for a library model. Its heading lists the folder model's row texts, and there
// is one cell per item row. Every caption is also appended to captions so the caller can check how
// it wraps. Items in any folder listed in excluded get kHiddenMarker.
void librarySection(Sheet &sheet, const QString &title, MediaLibraryModel &model,
                    const QStringList &excluded, QStringList *captions)
{
    QStringList folderTexts;
    for (int row = 0; row < model.folderModel()->rowCount(); ++row)
        folderTexts << model.folderModel()->index(row, 0).data().toString();
    sheet.section(title + QStringLiteral("  —  folders: ") + folderTexts.join(QStringLiteral(", ")),
                  QSize(kLibraryCell, 104));
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const MediaLibraryItem item = model.itemAt(index);
        bool hidden = false;
        for (const QString &f : excluded)
            hidden |= item.folders.contains(f);
        const QString text = index.data().toString() + (hidden ? kHiddenMarker : QString());
        *captions << text;
        // The roles are read now and captured by value, because the cell is only drawn later,
        // inside render.
        const QString icon = index.data(Qt::DecorationRole).toString();
        const QBrush brush = index.data(MediaLibraryModel::BrushRole).value<QBrush>();
        const QString file = index.data(MediaLibraryModel::FilePathRole).toString();
        const int type = index.data(MediaLibraryModel::ClipTypeRole).toInt();
        sheet.add([=](QPainter &p, const QRect &r) {
            // The artwork area is inset 4 px on each side and leaves the bottom 30 px for the
            // caption.
            const QRect art(r.left() + 4, r.top(), r.width() - 8, r.height() - 30);
            p.fillRect(art, QColor(0x2a, 0x30, 0x3a));
            if (type == Enums::ColorClip) {
                // The brush's unit square mapped onto the cell.
                p.translate(art.topLeft());
                // After the translate, scaling by the area's size makes the unit square fill it.
                // resetTransform drops both again before the caption is drawn.
                p.scale(art.width(), art.height());
                p.fillRect(QRectF(0, 0, 1, 1), brush);
                p.resetTransform();
            } else if (!icon.isEmpty() || !file.isEmpty()) {
                // The decoration icon comes first; otherwise the item's own file is drawn, fitted
                // 3 px inside the area.
                drawImageCentred(p, art,
                                 picture(icon.isEmpty() ? file : icon, art.size() - QSize(6, 6)));
            } else {
                // Items with neither an icon nor a file show a note symbol instead.
                p.setPen(kText);
                p.drawText(art, Qt::AlignCenter, QStringLiteral("♪"));
            }
            caption(p, r, text);
        });
    }
}

} // namespace

class TestLibrarySheet : public QObject
{
    Q_OBJECT

private slots:
    // Effect PNGs come first, then transition, motion and text-preset icons, then stickers, and
    // the whole sheet is saved as one image.
    void artworkSheet()
    {
        Sheet sheet(1180, QStringLiteral("Built-in artwork"));
        EffectRepository effects;
        QVector<MediaLibraryItem> effectItems;
        effects.load(effectItems);
        sheet.section(QStringLiteral("Effect pictures (192 x 108)"), QSize(200, 140));
        for (const MediaLibraryItem &item : effectItems) {
            const QString icon = item.properties.value("IconPath").toString();
            // Only effects whose icon is a PNG resource get a cell here; the others are skipped.
            if (!icon.startsWith(QLatin1String(":/png/")))
                continue;
            const QImage image = picture(icon, QSize(192, 108));
            QVERIFY2(!image.isNull(), qPrintable(icon));
            const QString name = item.untranslatedTitle;
            sheet.add([=](QPainter &p, const QRect &r) {
                drawImageCentred(p, r.adjusted(0, 0, 0, -26), image);
                caption(p, r, name);
            });
        }
        auto icons = [&](const QString &title, const QStringList &paths) {
            sheet.section(title + QStringLiteral(" (64 and 32 px)"), QSize(112, 100));
            for (const QString &path : paths) {
                const QImage big = picture(path, QSize(64, 64));
                const QImage small = picture(path, QSize(32, 32));
                QVERIFY2(!big.isNull(), qPrintable(path));
                QString name = QFileInfo(path).completeBaseName();
                // Strips the file-name prefix so the caption keeps only the rest; for example,
                // text-preset-bold becomes bold.
                name.remove(QRegExp(QStringLiteral("^(transition|motion)-icon-|^text-preset-")));
                sheet.add([=](QPainter &p, const QRect &r) {
                    p.drawImage(r.left() + 4, r.top(), big);
                    // The 32 px copy sits 16 px lower, so its centre is level with the 64 px one:
                    // (64 - 32) / 2.
                    p.drawImage(r.left() + 72, r.top() + 16, small);
                    caption(p, r, name);
                });
            }
        };
        TransitionsRepository transitions;
        QVector<MediaLibraryItem> transitionItems;
        transitions.load(transitionItems);
        QStringList paths;
        for (const MediaLibraryItem &item : transitionItems)
            paths << item.properties.value("IconPath").toString();
        // One more icon file is listed by path after the icons of the loaded transitions.
        paths << QStringLiteral(":/svg/transition-icon-slides.svg");
        icons(QStringLiteral("Transition icons"), paths);
        paths.clear();
        // Motion icons are those of the effects filed under MotionFolderUuid.
        for (const MediaLibraryItem &item : effectItems)
            if (item.folders.contains(MotionFolderUuid))
                paths << item.properties.value("IconPath").toString();
        icons(QStringLiteral("Motion icons"), paths);
        TextPresetsRepository texts;
        texts.setDirectWriteMissing(false);
        QVector<MediaLibraryItem> textItems;
        texts.load(textItems);
        paths.clear();
        for (const MediaLibraryItem &item : textItems)
            paths << item.properties.value("IconPath").toString();
        icons(QStringLiteral("Text-preset icons"), paths);

        sheet.section(QStringLiteral("Stickers (on a picture, 128 and 48 px)"), QSize(196, 170));
        const QStringList stickers = QDir(MediaFileRepository::stickersPath()).entryList({"*.svg"});
        // Fails the test unless the sticker folder holds exactly 20 SVG files.
        QCOMPARE(stickers.size(), 20);
        for (const QString &file : stickers) {
            const QString path = MediaFileRepository::stickersPath() + '/' + file;
            const QImage big = picture(path, QSize(128, 128));
            const QImage small = picture(path, QSize(48, 48));
            QVERIFY2(!big.isNull(), qPrintable(path));
            sheet.add([=](QPainter &p, const QRect &r) {
                photoBackground(p, r.adjusted(0, 0, 0, -26));
                p.drawImage(r.left() + 4, r.top() + 8, big);
                // The 48 px copy is centred level with the 128 px one: 8 + 64 = 48 + 24.
                p.drawImage(r.left() + 136, r.top() + 48, small);
                caption(p, r, QFileInfo(file).completeBaseName());
            });
        }
        const QString out = sheetDir() + QStringLiteral("/artwork_sheet.png");
        // Fails the test if the image cannot be written, for example when the directory does not
        // exist.
        QVERIFY(sheet.render().save(out));
        qInfo("sheet: %s", qPrintable(out));
    }

    // Loads each built-in library into its own model, lists it as a library view would, and then
    // checks every caption's wrapping.
    void librarySheet()
    {
        Sheet sheet(1180,
                    QStringLiteral(
                        "Built-in libraries as listed (* = in a folder the library pages hide)"));
        MediaLibraryModel effects;
        EffectRepository effectRepository;
        effects.setRepository(&effectRepository);
        QStringList captions;
        // Effects and the project library mark the items in SystemFolderUuid; transitions and text
        // presets mark none.
        librarySection(sheet, QStringLiteral("Effects"), effects, {SystemFolderUuid}, &captions);
        MediaLibraryModel transitions;
        TransitionsRepository transitionRepository;
        transitions.setRepository(&transitionRepository);
        librarySection(sheet, QStringLiteral("Transitions"), transitions, {}, &captions);
        MediaLibraryModel texts;
        TextPresetsRepository textRepository;
        textRepository.setDirectWriteMissing(false);
        texts.setRepository(&textRepository);
        librarySection(sheet, QStringLiteral("Text presets"), texts, {}, &captions);
        MediaLibraryModel media;
        MediaFileRepository mediaRepository;
        media.setRepository(&mediaRepository);
        librarySection(sheet, QStringLiteral("Project library"), media, {SystemFolderUuid},
                       &captions);
        // Every caption fits the two lines under its picture, and no line is a lone marker.
        for (const QString &text : qAsConst(captions)) {
            // Wraps at the width caption gets: the 112 px slot less the 6 px inset, which is 106
            // px.
            const QStringList lines = captionLines(text, kLibraryCell - 6);
            QVERIFY2(lines.size() <= 2, qPrintable(text));
            for (const QString &line : lines)
                QVERIFY2(line != QLatin1String("*"), qPrintable(text));
        }
        const QString out = sheetDir() + QStringLiteral("/library_sheet.png");
        QVERIFY(sheet.render().save(out));
        qInfo("sheet: %s", qPrintable(out));
    }
};

int main(int argc, char **argv)
{
    // Test mode is switched on before the application starts, so standard paths resolve to test
    // locations rather than the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    TestLibrarySheet tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_librarysheet.moc"
