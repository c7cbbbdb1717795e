#include "mainwindow.h"

#include "application.h"
#include "document/document.h"
#include "shared/logger.h"
#include "vordesktopapp/tracelogger.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtMath>

class MainWindow::Private : public QObject
{
public:
    explicit Private(MainWindow *window) : q(window) {}

    void updateWindowTitle();

    MainWindow *q;
};

void MainWindow::Private::updateWindowTitle()
{
    QString title = QCoreApplication::translate("MainWindow_Titlebar", "Vornaxa Video Editor") +
                    QLatin1Char(' ') + QCoreApplication::applicationVersion();
    // The project's title follows in its own field of the title bar.
    Application *app = Application::instance();
    Document *doc = app ? app->currentDocument() : nullptr;
    if (doc && !doc->title().isEmpty())
        title += QStringLiteral("  -");
    q->setTitle(title);
}

MainWindow::MainWindow(QWidget *parent)
    : VorWindow(0x1F, parent, ShadowRendererType::Default),
      IDocumentDependent(Durations | AspectRatio, this), d(std::make_unique<Private>(this))
{
    TraceLogger trace(QStringLiteral("Create main window"), "MainWindow::MainWindow",
                      lcMainWindow(), QtInfoMsg);
    setAcceptDrops(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MainWindow"));
    if (VorTitleBar *bar = titleBar()) {
        if (QLabel *label = bar->titleLabel())
            label->setAlignment(Qt::AlignLeft);
        if (VorStyle *style = VorStyle::instance())
            bar->setFont(style->font(0, 0, false));
    }
    d->updateWindowTitle();
    readState();
    qCDebug(lcMainWindow) << "Main window instance created" << this;
}

MainWindow::~MainWindow()
{
    TraceLogger trace(QStringLiteral("Delete main window"), "MainWindow::~MainWindow",
                      lcMainWindow(), QtInfoMsg);
    d.reset();
}

void MainWindow::translateUi()
{
    VorWindow::translateUi();
    d->updateWindowTitle();
}

void MainWindow::resizeToDefaultSize()
{
    VorSettings *settings =
        VorApplication::instance() ? VorApplication::instance()->settings() : nullptr;
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int number = settings ? settings->get_lastScreen() : 0;
    QScreen *screen = number >= 0 && number < screens.size() ? screens.at(number)
                                                             : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize available = screen->availableGeometry().size();
    VorStyle *style = VorStyle::instance();
    const int width = style ? style->metric(1015) : 1400;
    if (available.width() < width) {
        move(10, 10);
        resize(available - QSize(20, 20));
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    const int limit = available.height() - 10;
    const int golden = qRound(width / 1.618);
    resize(width, qMax(minimumSizeHint().height(), qMin(limit, golden)));
    centerOnScreen(this);
}

void MainWindow::onDocumentChanged(Document *doc)
{
    if (doc) {
        addConnection(
            connect(doc, &Document::titleChanged, d.get(), [this] { d->updateWindowTitle(); }));
    }
    d->updateWindowTitle();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    writeState();
    event->accept();
    emit closed();
}
