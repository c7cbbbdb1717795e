/*
 * Checks the project card MyVideosClipWidget and the day group MyVideosGroupWidget against real
 * projects from storage(). For the card it covers the info text and the open-folder button for an
 * exported video, the frame and selection, preview warnings, the caption and close button, the
 * menu signals and the layout. For the group it covers titles and newest-first order. File URLs
 * opened through QDesktopServices go to m_urls instead of a file manager, and exported videos are
 * faked as small files in m_files. cleanup removes every listed project and forgets the caught
 * URLs, so each test starts empty.
 */
#include "messagecapture.h"
#include "myvideostestsupport.h"
#include "style.h"
#include "ui/myvideos/myvideosclipwidget.h"
#include "ui/myvideos/myvideosgroupwidget.h"
#include "ui/properties/doctitlelineedit.h"
#include "urlcatcher.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScopedPointer>
#include <QSignalSpy>

using namespace MyVideosTest;

// Project cards and their day groups over real projects of the program's project storage.
class TestMyVideosCards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        // From here on, openUrl for file URLs calls the open slot of m_urls, so tests can read
        // which folder would have been shown.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void cleanup()
    {
        const auto docs = storage()->allDocuments();
        for (Document *doc : docs)
            storage()->removeDocument(doc);
        m_urls.urls.clear();
    }

    void exportInfoAndOpenFolderButton_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("button");

        // The info is the aspect alone, plus the frame size in brackets when it is non-zero. The
        // button needs an existing file with a video suffix, matched regardless of case, as in the
        // WEBM row.
        QTest::newRow("exported video")
            << "trip.mp4" << QSize(1920, 1080) << QStringLiteral("16:9 (1920×1080)") << true;
        QTest::newRow("suffix in capitals")
            << "trip.WEBM" << QSize(1280, 720) << QStringLiteral("16:9 (1280×720)") << true;
        QTest::newRow("no frame size")
            << "trip.mp4" << QSize(0, 0) << QStringLiteral("16:9") << false;
        // A project file from a package may name anything: only exported videos get the button.
        QTest::newRow("not a video")
            << "run.sh" << QSize(1920, 1080) << QStringLiteral("16:9 (1920×1080)") << false;
    }

    void exportInfoAndOpenFolderButton()
    {
        QFETCH(QString, fileName);
        QFETCH(QSize, size);
        Document *doc = storage()->createDocument(Enums::Simple);
        QVERIFY(doc);
        MyVideosClipWidget card(doc);
        // Before any export the card shows only the aspect and has no button.
        QCOMPARE(card.infoText(), QStringLiteral("16:9"));
        QVERIFY(!card.openFolderButton());

        const QString path = m_files.filePath(fileName);
        // Only the name and whether the file exists matter here; the content is not a video.
        QVERIFY(writeFile(path, "video"));
        doc->setSize(size);
        doc->setLastExportedPath(path);
        QTEST(card.infoText(), "info");
        QFETCH(bool, button);
        QCOMPARE(card.openFolderButton() != nullptr, button);
        if (!button)
            return;
        // Bottom left of the preview, inside its margins.
        const QMargins margins = VorStyle::instance()->margins(1001);
        VorButton *folder = card.openFolderButton();
        QCOMPARE(folder->x(), margins.left());
        QCOMPARE(folder->geometry().bottom() + 1,
                 card.height() - VorStyle::instance()->metric(1023) - margins.bottom());

        // Present: shown in its folder; gone: forgotten, and the button goes with it.
        emit folder->clicked();
        // The URL may arrive after the click returns, hence QTRY.
        QTRY_COMPARE(m_urls.urls.size(), 1);
        QCOMPARE(m_urls.urls.first().toLocalFile(), m_files.path());
        QCOMPARE(doc->lastExportedPath(), path);
        // With the file removed, the next click forgets the path instead of opening anything. The
        // button goes, the info drops the size, and no second URL is caught.
        QVERIFY(QFile::remove(path));
        emit folder->clicked();
        QTRY_VERIFY(doc->lastExportedPath().isEmpty());
        QTRY_VERIFY(!card.openFolderButton());
        QCOMPARE(card.infoText(), QStringLiteral("16:9"));
        QCOMPARE(m_urls.urls.size(), 1);
    }

    void exportedVideoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("accepted");
        // mp3 counts as exported too. A missing file, a folder with a video name, a non-video file
        // and an empty path are all rejected.
        QTest::newRow("mp4") << "a.mp4" << true << true;
        QTest::newRow("mp3") << "a.mp3" << true << true;
        QTest::newRow("missing") << "gone.mp4" << false << false;
        QTest::newRow("folder") << "folder.mp4" << false << false;
        QTest::newRow("program") << "a.desktop" << true << false;
        QTest::newRow("empty") << "" << false << false;
    }

    void exportedVideoFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, file);
        // An empty name gives a null path rather than the temp folder itself.
        const QString path = name.isEmpty() ? QString() : m_files.filePath(name);
        if (file)
            QVERIFY(writeFile(path, "x"));
        // "folder.mp4" is made as a directory, so the check sees a video name on something that is
        // not a file.
        if (name.startsWith(QLatin1String("folder")))
            QVERIFY(QDir(m_files.path()).mkpath(name));
        QTEST(MyVideosClipWidget::isExportedVideoFile(path), "accepted");
    }

    void unselectedCardHasAFrame()
    {
        Document *doc = storage()->createDocument(Enums::Simple);
        MyVideosClipWidget card(doc);
        const QColor background = VorStyle::instance()->color(1014);
        // The last row of the preview, above the title strip; half of it gives points at mid
        // height on the preview's edges.
        const int previewBottom = card.height() - VorStyle::instance()->metric(1023) - 1;
        const int middle = card.width() / 2;
        const QImage plain = card.grab().toImage();
        // Unselected, the outermost left, top and right pixels are plain background, and the frame
        // starts one pixel in. Once the card is checked, those outermost pixels change as well.
        for (const QPoint &p : {QPoint(0, previewBottom / 2), QPoint(middle, 0),
                                QPoint(card.width() - 1, previewBottom / 2)})
            QCOMPARE(plain.pixelColor(p), background);
        // The frame is one pixel wide.
        QVERIFY(plain.pixelColor(1, previewBottom / 2) != background);
        card.setChecked(true);
        const QImage selected = card.grab().toImage();
        for (const QPoint &p : {QPoint(0, previewBottom / 2), QPoint(middle, 0),
                                QPoint(card.width() - 1, previewBottom / 2)})
            QVERIFY2(selected.pixelColor(p) != background, qPrintable(QString::number(p.x())));
    }

    void previewPlaceholderWarnings_data()
    {
        QTest::addColumn<int>("clipType");
        QTest::addColumn<bool>("hasDuration");
        QTest::addColumn<bool>("warns");
        // A warning is expected only for a project that has length and whose first clip is audio
        // or text. An empty project and a colour clip give none.
        QTest::newRow("empty project") << int(Enums::UndefinedClip) << false << false;
        QTest::newRow("audio only") << int(Enums::AudioClip) << true << true;
        QTest::newRow("text first") << int(Enums::TextClip) << true << true;
        QTest::newRow("colour first") << int(Enums::ColorClip) << true << false;
    }

    void previewPlaceholderWarnings()
    {
        QFETCH(int, clipType);
        QFETCH(bool, hasDuration);
        Document *doc = storage()->createDocument(Enums::Simple);
        ThumbnailParams params;
        params.clipType = clipType;
        params.brush = QBrush(Qt::red);
        params.libraryUuid = QStringLiteral("{color}");
        doc->setThumbnailParams(params);
        if (hasDuration)
            doc->setDurations(Time(50000000), Time(50000000));
        MyVideosClipWidget card(doc);
        // Captures warnings during grab(), which paints the card and so builds its preview.
        // Warning rows must produce exactly one matching warning.
        MessageCapture capture;
        card.grab();
        QFETCH(bool, warns);
        QCOMPARE(capture.warnings
                     .filter(QStringLiteral("Can't generate project preview for "
                                            "clipType:"))
                     .size(),
                 warns ? 1 : 0);
    }

    void captionIsOneLine()
    {
        // Each \n, \t and \r becomes one space, so "\r\n" yields the two spaces in "sea  end".
        // Markup is kept as plain text and not rendered.
        QCOMPARE(MyVideosClipWidget::captionText(QStringLiteral("Summer\nat\tsea\r\nend")),
                 QStringLiteral("Summer at sea  end"));
        QCOMPARE(MyVideosClipWidget::captionText(QStringLiteral("<b>bold</b>")),
                 QStringLiteral("<b>bold</b>"));
    }

    void captionEndsBeforeTheCloseButton()
    {
        Document *doc = storage()->createDocument(Enums::Simple);
        ThumbnailParams params;
        params.clipType = Enums::ColorClip;
        params.brush = QBrush(QColor(20, 60, 140));
        params.libraryUuid = QStringLiteral("{caption-color}");
        // Sixty wide letters make the caption long enough to reach under the close button.
        params.title = QString(60, QLatin1Char('W'));
        doc->setThumbnailParams(params);
        MyVideosClipWidget card(doc);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card, TestWaits::kCeilingMs));
        const QRect close = card.closeButtonRect();
        QVERIFY(!close.isEmpty());
        // The card's own painting only: the close button is a child and stays out.
        const auto paintCard = [&card] {
            QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // DrawWindowBackground without DrawChildren paints the card alone.
            card.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            return image;
        };
        // Rows of the close button's square that hold anything but one colour.
        const auto markedRows = [&close](const QImage &image) {
            int rows = 0;
            for (int y = close.top(); y <= close.bottom(); ++y) {
                for (int x = close.left() + 1; x <= close.right(); ++x) {
                    // A row counts when any pixel in the square differs from the row's first pixel
                    // there, that is, when something other than flat fill is drawn.
                    if (image.pixel(x, y) != image.pixel(close.left(), y)) {
                        ++rows;
                        break;
                    }
                }
            }
            return rows;
        };
        // While the close button is hidden, the caption runs into its square. Once Enter shows the
        // button, no row of the square may carry caption.
        QVERIFY(!card.isCloseButtonShown());
        QVERIFY(markedRows(paintCard()) > 0);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&card, &enter);
        QVERIFY(card.isCloseButtonShown());
        QCOMPARE(markedRows(paintCard()), 0);
    }

    void menuRequestsSelectFirst_data()
    {
        QTest::addColumn<bool>("rightClick");
        QTest::newRow("right click") << true;
        QTest::newRow("menu button") << false;
    }

    // Both ways of asking for the menu must emit clicked first, so the card is selected, and then
    // contextMenuRequested with a rectangle. A right click gives a zero-size rectangle at the
    // pointer; the menu button gives the button's geometry.
    void menuRequestsSelectFirst()
    {
        QFETCH(bool, rightClick);
        Document *doc = storage()->createDocument(Enums::Simple);
        MyVideosClipWidget card(doc);
        QStringList order;
        QRect reported;
        connect(&card, &AbstractClipWidget::clicked, this, [&order] { order << "clicked"; });
        connect(&card, &MyVideosClipWidget::contextMenuRequested, this,
                [&order, &reported](const QRect &rect) {
                    order << "menu";
                    reported = rect;
                });
        if (rightClick) {
            const QPoint at(40, 30);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, card.mapToGlobal(at));
            // The context menu event is handled within sendEvent, so the order below is checked
            // without waiting.
            QApplication::sendEvent(&card, &event);
            QCOMPARE(reported, QRect(at, QSize(0, 0)));
        } else {
            emit card.menuButton()->clicked();
            // The button path may finish later, so the test waits for both entries.
            QTRY_COMPARE(order.size(), 2);
            QCOMPARE(reported, card.menuButton()->geometry());
            QVERIFY(!reported.isEmpty());
        }
        QCOMPARE(order, (QStringList{"clicked", "menu"}));
    }

    void cardLayout()
    {
        Document *doc = storage()->createDocument(Enums::Simple);
        MyVideosClipWidget card(doc);
        const int strip = VorStyle::instance()->metric(1023);
        // The card is the preview size with the title strip added below it.
        QCOMPARE(card.size(), VorStyle::instance()->size(1004) + QSize(0, strip));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card, TestWaits::kCeilingMs));
        // QRect right and bottom are inclusive, so these checks put the menu button in the card's
        // bottom right corner.
        QCOMPARE(card.menuButton()->geometry().bottom(), card.height() - 1);
        QCOMPARE(card.menuButton()->geometry().right(), card.width() - 1);
        QCOMPARE(card.titleEdit()->text(), doc->title());
        QCOMPARE(card.titleEdit()->document(), doc);
    }

    void groupTitles_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("title");
        const QDate today = QDate::currentDate();
        // An invalid date gives Unknown and today and yesterday get words. Any other day, past or
        // future, gets its long locale date.
        QTest::newRow("invalid") << QDate() << QStringLiteral("Unknown");
        QTest::newRow("today") << today << QStringLiteral("Today");
        QTest::newRow("yesterday") << today.addDays(-1) << QStringLiteral("Yesterday");
        QTest::newRow("two days ago")
            << today.addDays(-2) << QLocale().toString(today.addDays(-2), QLocale::LongFormat);
        QTest::newRow("tomorrow") << today.addDays(1)
                                  << QLocale().toString(today.addDays(1), QLocale::LongFormat);
    }

    void groupTitles()
    {
        QFETCH(QDate, date);
        MyVideosGroupWidget group(date);
        QTEST(group.title(), "title");
        QCOMPARE(group.date(), date);
    }

    void groupPlacesNewestFirst()
    {
        const QDateTime base = QDateTime::currentDateTime();
        MyVideosGroupWidget group(base.date());
        QList<Document *> docs;
        QList<MyVideosClipWidget *> cards;
        // Minutes: the second and the fourth share a time.
        const QList<int> minutes = {-30, -10, -20, -10};
        // With these minutes the expected order is cards[1] (-10), then cards[3] (-10, equal but
        // added later), then cards[2] (-20), then cards[0] (-30).
        for (int m : minutes) {
            Document *doc = storage()->createDocument(Enums::Simple);
            doc->setModifiedTime(base.addSecs(m * 60));
            auto *card = new MyVideosClipWidget(doc, &group);
            group.addClipWidget(card);
            docs << doc;
            cards << card;
        }
        // A card of equal time goes after the ones already there.
        QCOMPARE(group.clipWidgets(),
                 (QList<MyVideosClipWidget *>{cards[1], cards[3], cards[2], cards[0]}));
        // Placing again follows the new time.
        docs[0]->setModifiedTime(base);
        // cards[0] now has the newest time, so adding it again moves it to the front.
        group.addClipWidget(cards[0]);
        QCOMPARE(group.clipWidgets(),
                 (QList<MyVideosClipWidget *>{cards[0], cards[1], cards[3], cards[2]}));
        // Adding a card that is already in the group does not add it twice; there are still four
        // cards.
        group.addClipWidget(cards[0]);
        QCOMPARE(group.clipWidgets().size(), 4);
    }

    void goneDocumentPaintsNothing()
    {
        Document *doc = storage()->createDocument(Enums::Simple);
        MyVideosClipWidget card(doc);
        // Storage lets go of a removed project; whoever held it may delete it at once.
        storage()->removeDocument(doc);
        // The card must notice the deletion by itself: document() becomes null without any call to
        // the card.
        delete doc;
        QVERIFY(!card.document());
        QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            // DrawChildren lets the title row's children draw; the check that follows looks at one
            // point in the preview area.
            card.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        // Neither the preview nor its badges; the title row's children may still draw.
        QCOMPARE(image.pixelColor(card.width() / 2, 20), QColor(Qt::transparent));
        // The title edit is unbound as well: disabled and empty.
        QVERIFY(!card.titleEdit()->isEnabled());
        QVERIFY(card.titleEdit()->text().isEmpty());
    }

private:
    // A temporary folder for the faked exported files; QTemporaryDir deletes it when the test
    // object goes.
    QTemporaryDir m_files;
    // Receives the file URLs from QDesktopServices and keeps them in urls.
    UrlCatcher m_urls;
};

VVE_MYVIDEOS_TEST_MAIN(TestMyVideosCards, "Vve MyVideos Cards Test")

#include "tst_myvideoscards.moc"
