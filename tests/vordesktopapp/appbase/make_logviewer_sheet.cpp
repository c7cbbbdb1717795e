// Draws the log viewer widgets and the tray icon's menu into one PNG for review: the category
// switches, the message table in both detail modes, and the menu with a few entries.
// Usage: vve_logviewer_sheet <output.png>
#include "vordesktopapp/logviewer/vorloggersetupwidget.h"
#include "vordesktopapp/logviewer/vorloggertable.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vortrayicon.h"
#include "vordesktopapp/widgets/vormenu.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <cstdio>

// These names match the category strings passed to post() for the app, stat and ui rows;
// core.sheet has no category defined here.
Q_LOGGING_CATEGORY(lcSheetApp, "app.sheet")
Q_LOGGING_CATEGORY(lcSheetStat, "stat.sheet")
Q_LOGGING_CATEGORY(lcSheetUi, "ui.sheet")

namespace {

void post(int type, const char *category, const char *function, const QString &text)
{
    VorLogger::instance()->writeMessage(type, text,
                                        QMessageLogContext("sheet.cpp", 1, function, category));
}

// Resizes and shows the widget, processes events so layout and painting happen, then grabs it at
// that size.
QImage grab(QWidget *w, const QSize &size)
{
    w->resize(size);
    w->show();
    QCoreApplication::processEvents();
    return w->grab().toImage();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vve_logviewer_sheet <output.png>\n");
        return 2;
    }
    // Categories come into being on first use: these are listed, "stat.*" checked.
    lcSheetApp();
    lcSheetStat();
    lcSheetUi();
    QImage setup;
    {
        // Scoped so each widget is destroyed once its image has been taken.
        VorLoggerSetupWidget w;
        setup = grab(&w, QSize(320, 300));
    }
    QImage plain, detailed;
    {
        VorLoggerTable table;
        post(VorLogger::Debug, "app.sheet", "void Sheet::debug()", "a debug line");
        post(VorLogger::Info, "app.sheet", "void Sheet::info()", "an info line");
        post(VorLogger::Warning, "ui.sheet", "void Sheet::warn()", "a warning line");
        post(VorLogger::Critical, "core.sheet", "void Sheet::crit()", "a critical line");
        post(VorLogger::Info, "stat.sheet", "void Sheet::stat()", "a statistics line");
        // The table adds incoming rows on its flushTimer. Posted events are delivered first, then
        // the timer is restarted at interval 0 and the loop is spun until it is no longer active,
        // so all five rows are present before the grab.
        auto *timer = table.findChild<QTimer *>("flushTimer");
        QCoreApplication::sendPostedEvents();
        timer->setInterval(0);
        timer->start();
        while (timer->isActive())
            QCoreApplication::processEvents();
        plain = grab(&table, QSize(600, 140));
        table.setDetailed(true);
        // The detailed mode is grabbed wider, at 900 pixels, so its extra columns fit.
        detailed = grab(&table, QSize(900, 140));
    }
    QImage menuImage;
    {
        VorTrayIcon tray;
        VorMenu *menu = tray.contextMenu();
        menu->addAction(QStringLiteral("Open"));
        menu->addAction(QStringLiteral("Settings"));
        menu->addSeparator();
        menu->addAction(QStringLiteral("Quit"));
        // Grabbed at its size hint, then hidden so the menu does not stay open.
        menuImage = grab(menu, menu->sizeHint());
        menu->hide();
    }

    // Setup widget and menu sit side by side on the top row, with the plain table below them and
    // the detailed table at the bottom, and a 12-pixel gap around and between them all.
    const int gap = 12;
    const int width =
        std::max({setup.width() + gap + menuImage.width(), plain.width(), detailed.width()}) +
        2 * gap;
    const int height = gap + std::max(setup.height(), menuImage.height()) + gap + plain.height() +
                       gap + detailed.height() + gap;
    QImage sheet(width, height, QImage::Format_ARGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter p(&sheet);
    int y = gap;
    p.drawImage(gap, y, setup);
    p.drawImage(2 * gap + setup.width(), y, menuImage);
    y += std::max(setup.height(), menuImage.height()) + gap;
    p.drawImage(gap, y, plain);
    y += plain.height() + gap;
    p.drawImage(gap, y, detailed);
    p.end();
    // Exits with 1 when the image cannot be written and with 2 when the argument is absent.
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
