// Writes <out>/windows_screenshot.png: a frameless main window with its title bar, an open
// menu and a message box, grabbed from the X screen; and <out>/splash.png: the start-up splash
// as it draws itself. Run under a virtual X server: xvfb-run -a window_screenshot <out>. Built
// with VVE_PROGRAM_STYLE it installs the program's style first and writes
// program_windows_screenshot.png and program_splash.png.
#include "tests/common/testwaits.h"
#include "vordesktopapp/painting/voricon.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorsplash.h"
#include "vordesktopapp/widgets/vortitlebar.h"
#include "vordesktopapp/widgets/vorwindow.h"

#ifdef VVE_PROGRAM_STYLE
#include "style.h"

#include <QStyleFactory>
#endif

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "needs an X server\n");
        return 2;
    }
#ifdef VVE_PROGRAM_STYLE
    auto *programStyle = new Style(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setStyle(programStyle);
    QApplication::setFont(programStyle->font(0, 1));
    const QString prefix = QStringLiteral("program_");
#else
    const QString prefix;
#endif
    VorStyle *style = VorStyle::instance();

    // A desktop backdrop, so the windows' edges show against something lighter than black.
    QWidget desktop(nullptr, Qt::FramelessWindowHint);
    QPalette palette = desktop.palette();
    palette.setColor(QPalette::Window, QColor(0x6A, 0x7B, 0x8C));
    desktop.setPalette(palette);
    desktop.setAutoFillBackground(true);
    desktop.setGeometry(0, 0, 1024, 768);
    desktop.show();
    QTest::qWaitForWindowExposed(&desktop, TestWaits::kCeilingMs);

    VorWindow window(0x1F);
    window.setObjectName(QStringLiteral("MainWindow"));
    window.setTitle(QStringLiteral("Vornaxa Video Editor"));
    auto *menuButton = style->createButton(1, nullptr, nullptr);
    menuButton->setText(QStringLiteral("File"));
    window.titleBar()->leftWidgetsLayout()->addWidget(menuButton);
    auto *content = new QVBoxLayout(window.centralWidget());
    content->setContentsMargins(24, 24, 24, 24);
    auto *label = new QLabel(QStringLiteral("Project: Holiday 2026"));
    content->addWidget(label);
    content->addStretch(1);
    window.setGeometry(60, 40, 760, 480);
    window.show();
    QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs);

    VorMessageBox box(&window);
    box.setTitle(QStringLiteral("Export"));
    // The question picture, as the UI registry's question box sets it.
    box.setIcon(":/vorui/subcontrols/Message_Question.png");
    // A file name that looks like markup shows as written.
    box.setText(QStringLiteral("The video \"%1\" was exported.\nOpen its folder?")
                    .arg(VorLabel::plainToHtml(QStringLiteral("<b>holiday</b> & co.mp4"))));
    box.addButton(1, style->createButton(1, nullptr, nullptr), true)
        ->setText(QStringLiteral("Open"));
    box.addButton(0, style->createButton(2, nullptr, nullptr))->setText(QStringLiteral("Close"));
    box.showAndActivate(VorWindow::CenteredOnParent, false);
    box.move(box.x() + 120, box.y() + 60);
    // The menu last: showing another window closes open popups.
    auto *menu = new VorPopupMenu(Qt::Vertical, &window);
    menu->addTextItem(QStringLiteral("New project"), 8);
    menu->addTextItem(QStringLiteral("Open project..."), 8);
    menu->addDelimiter(style->color(8), 1, 0);
    menu->addTextItem(QStringLiteral("Export video..."), 8);
    menu->placeNearRect(&window, VorWidget::globalRect(menuButton), Qt::BottomEdge, Qt::AlignLeft,
                        false, QPoint(0, 2), 1);

    // The three on the screen, drawn: each exposed, and the screen alike in two looks in a row.
    if (!QTest::qWaitForWindowExposed(&box, TestWaits::kCeilingMs) ||
        !QTest::qWaitForWindowExposed(menu, TestWaits::kCeilingMs)) {
        std::fprintf(stderr, "the box or the menu was not shown within %d ms\n",
                     TestWaits::kCeilingMs);
        return 1;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    QImage shot = screen->grabWindow(0, 0, 0, 900, 600).toImage();
    const bool settled = QTest::qWaitFor(
        [&] {
            QTest::qWait(100);
            const QImage next = screen->grabWindow(0, 0, 0, 900, 600).toImage();
            const bool same = next == shot;
            shot = next;
            return same;
        },
        TestWaits::kCeilingMs);
    if (!settled) {
        std::fprintf(stderr, "the screen kept changing for %d ms\n", TestWaits::kCeilingMs);
        return 1;
    }
    if (!shot.save(out.filePath(prefix + QStringLiteral("windows_screenshot.png")))) {
        std::fprintf(stderr, "cannot write the screenshot\n");
        return 1;
    }

    const VorIcon logo = VorIconsProvider::instance()->icon(QStringLiteral(":/splash.svg"));
    VorSplash *splash = new VorSplash(screen->availableGeometry(),
                                      logo.pixmap(1.0, QSize(), QColor(), VorPainting::Normal),
                                      QStringLiteral("2.4.5"), 1000000, 400, 3, 3, QPoint(283, 137),
                                      QPoint(24, 15), QColor(), QColor());
    // Named as the program names it; the interface stand-in answers.
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(20);
    splash->setFont(font);
    splash->show();
    QTest::qWait(100);
    if (!splash->grab().save(out.filePath(prefix + QStringLiteral("splash.png"))))
        return 1;
    splash->close();
    return 0;
}
