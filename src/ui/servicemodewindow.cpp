/*
 * Builds the diagnostics window: a tab widget with a UI information page, the dialog test page, a
 * translations page, an undo view and, when one can be created, a timeline, with a Close button
 * below. The constructor connects the application's focus signals, an application-wide event
 * filter and a half-second timer, and each of them refreshes labels held by the private part.
 * readState restores the last tab index from settings, and the destructor writes it back before
 * clearing d. Every handler checks d first, so deliveries that arrive after d is cleared do
 * nothing. onDocumentChanged points the undo view at the current document's undo stack.
 */
#include "ui/servicemodewindow.h"

#include "document/document.h"
#include "platform/text/fontsubstitutes.h"
#include "shared/settingsprovider.h"
#include "ui.h"
#include "ui/player/player.h"
#include "ui/servicemodedialogtests.h"
#include "ui/widgets/abstracttimelinewidget.h"
#include "ui/widgets/flowlayout.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vortranslator.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUndoView>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Appended to the object name to form the settings key, giving "ServiceModeWindow_LastTab".
const QString kLastTabSuffix = QStringLiteral("_LastTab");
// Milliseconds between polls of the active window, modal and popup labels by the constructor's
// timer.
constexpr int kActiveWindowsInterval = 500;
// Applied to both the window and its central widget; the constructor explains why.
constexpr QSize kMinimumSize(640, 200);
// Handed to the timeline factory; when the factory returns null, the ProTimeline tab is left out.
constexpr int kProTimelineDocType = 1;
constexpr int kWindowFlags = VorWindow::Movable | VorWindow::Resizable |
                             VorWindow::MinimizeButton | VorWindow::MaximizeButton |
                             VorWindow::HasTitleBar;

} // namespace

// Holds the tab widget, the bottom row, the labels that the signals, filter and timer rewrite, the
// undo view and the timeline. It derives from QObject so that it can be the connection context of
// the test buttons: deleting it in the destructor ends those connections.
class ServiceModeWindow::Private : public QObject
{
public:
    // q is the owning window and is not owned here.
    explicit Private(ServiceModeWindow *window) : q(window) {}

    QWidget *createUiInfoTab();
    QWidget *createTranslationsTab();
    void setCurrentTime();
    void updateActiveWindows();

    ServiceModeWindow *q;
    QTabWidget *tabs = nullptr;
    QHBoxLayout *bottomRow = nullptr;
    QLabel *focusObjectLabel = nullptr;
    QLabel *focusWindowLabel = nullptr;
    QLabel *activeWindowLabel = nullptr;
    QLabel *activeModalLabel = nullptr;
    QLabel *activePopupLabel = nullptr;
    QLabel *focusWidgetLabel = nullptr;
    QLabel *widgetUnderMouseLabel = nullptr;
    QLabel *mousePosLabel = nullptr;
    QUndoView *undoView = nullptr;
    AbstractTimelineWidget *timeline = nullptr;
};

// Starts false and lives for the whole run, independent of any window instance.
bool ServiceModeWindow::rememberChoiceState = false;

// Each addRow call creates a mouse-selectable label and stores it in its field for later updates;
// the form's addRow moves each label from the window into the page.
QWidget *ServiceModeWindow::Private::createUiInfoTab()
{
    auto *page = new QWidget(q);
    auto *form = new QFormLayout(page);
    const auto addRow = [this, form](const QString &caption, const char *name) {
        auto *label = new QLabel(q);
        label->setObjectName(QLatin1String(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, label);
        return label;
    };
    focusObjectLabel = addRow(QStringLiteral("Focus object:"), "FocusObjectInfo");
    focusWindowLabel = addRow(QStringLiteral("Focus window:"), "FocusWindowInfo");
    activeWindowLabel = addRow(QStringLiteral("Active window:"), "ActiveWindowInfo");
    activeModalLabel = addRow(QStringLiteral("Active modal:"), "ActiveModalInfo");
    activePopupLabel = addRow(QStringLiteral("Active popup:"), "ActivePopupInfo");
    focusWidgetLabel = addRow(QStringLiteral("Focus widget:"), "FocusWidgetInfo");
    widgetUnderMouseLabel = addRow(QStringLiteral("Widget under mouse:"), "WidgetUnderMouseInfo");
    mousePosLabel = addRow(QStringLiteral("Global mouse pos:"), "GlobalMousePosInfo");
    // The command buttons go into a flow layout so they wrap when the window is narrow.
    auto *commands = new FlowLayout(-1, -1, -1);
    // Private is the context, so this button's connection ends when the private part is deleted.
    ServiceModeDialogTests::addButton(q, this, commands, QStringLiteral("Set current time"),
                                      [this] { setCurrentTime(); });
    form->addRow(QStringLiteral("Commands:"), commands);
    return page;
}

// Prefills the question with the player's current tick count, or 0 when there is no UI or no
// player. An empty answer, from Cancel or a cleared field, does nothing. Text that does not parse
// shows an info box, and a number such as "1500" becomes Time(1500).
void ServiceModeWindow::Private::setCurrentTime()
{
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    Player *player = ui ? ui->player() : nullptr;
    const qint64 ticks = player ? player->currentTime().ticks() : 0;
    const QString answer =
        QInputDialog::getText(q, QStringLiteral("Set current time"), QStringLiteral("MFTime:"),
                              QLineEdit::Normal, QString::number(ticks));
    if (answer.isEmpty())
        return;
    bool ok = false;
    // Base 10 only: "0x10" and "12a" both fail and lead to the info box.
    const qint64 value = answer.toLongLong(&ok, 10);
    if (!ok) {
        if (VorUi *vorUi = VorUi::instance())
            vorUi->messageBox(QStringLiteral("toLongLong failed!"), QString(), VorUi::Info);
        return;
    }
    // The player may have gone while the question was up.
    player = ui ? ui->player() : nullptr;
    if (player)
        player->setCurrentTime(Time(value));
}

// Puts the system locale form and the user locale form side by side above the translator's model
// table. The selected locale label keeps following localeNameChanged for as long as it exists.
QWidget *ServiceModeWindow::Private::createTranslationsTab()
{
    auto *page = new QWidget(q);
    auto *column = new QVBoxLayout(page);

    auto *forms = new QHBoxLayout;
    forms->setSpacing(20);
    auto *system = new QFormLayout;
    system->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    system->setVerticalSpacing(10);
    const QLocale locale = QLocale::system();
    // Bold headers take an empty widget as their field so they stay rows of the form.
    system->addRow(QStringLiteral("<b>System Info:</b>"), new QWidget(page));
    system->addRow(QStringLiteral("System locale name:"), new QLabel(locale.name(), page));
    system->addRow(QStringLiteral("System UI languages:"),
                   new QLabel(locale.uiLanguages().join(QStringLiteral(", ")), page));
    system->addRow(QStringLiteral("System locale bcp47:"), new QLabel(locale.bcp47Name(), page));
    forms->addLayout(system);

    auto *user = new QFormLayout;
    user->addRow(QStringLiteral("<b>User Info:</b>"), new QWidget(page));
    auto *initial = new QLabel(VorSettings::defaultLocaleName(), page);
    initial->setObjectName(QStringLiteral("InitialLocaleName"));
    auto *selected = new QLabel(page);
    selected->setObjectName(QStringLiteral("SelectedLocaleName"));
    VorApplication *app = VorApplication::instance();
    if (VorSettings *settings = app ? app->settings() : nullptr) {
        selected->setText(settings->localeName());
        // The label is the receiver, so the connection ends when the label is destroyed.
        connect(settings, &VorSettings::localeNameChanged, selected, &QLabel::setText);
    }
    user->addRow(QStringLiteral("Initial locale name:"), initial);
    user->addRow(QStringLiteral("Selected locale name:"), selected);
    user->addRow(QStringLiteral(" "), new QLabel(QStringLiteral(" "), page));
    forms->addLayout(user);
    forms->addStretch();
    column->addLayout(forms);

    column->addWidget(new QLabel(QStringLiteral("<b>Translator model:</b>"), page));
    auto *table = new QTableView(page);
    // Without a translator, the table stays empty and has no model.
    if (VorTranslator *translator = app ? app->translator() : nullptr)
        table->setModel(translator);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stretch 1 gives the table all the height the forms leave.
    column->addWidget(table, 1);
    return page;
}

// Runs on each timer tick; when nothing is active, objectInfo shows "QObject(0x0)".
void ServiceModeWindow::Private::updateActiveWindows()
{
    activeWindowLabel->setText(objectInfo(QApplication::activeWindow()));
    activeModalLabel->setText(objectInfo(QApplication::activeModalWidget()));
    activePopupLabel->setText(objectInfo(QApplication::activePopupWidget()));
}

ServiceModeWindow::ServiceModeWindow(QWidget *parent)
    : VorWindow(kWindowFlags, parent, VorWindow::ShadowRendererType::Default),
      IDocumentDependent(0, this), d(new Private(this))
{
    // Close deletes the window, so the destructor, and with it writeState, runs on every close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ServiceModeWindow"));
    setMinimumSize(kMinimumSize);
    // A resizable window takes its limits from its layout, which would undo the line above: the
    // content holds the limit instead.
    centralWidget()->setMinimumSize(kMinimumSize);
    setTitle(QStringLiteral("Service window"));
    setAppIcon(QStringLiteral(":/appicon.png"));
    // Point size 8 in the family returned as the substitute for Segoe UI.
    setFont(QFont(textlayer::freeFamilyFor(QStringLiteral("Segoe UI")), 8));
    VorWidget::setBackgroundColor(centralWidget(), QColor(Qt::white));

    auto *column = new QVBoxLayout(centralWidget());
    d->tabs = new QTabWidget(centralWidget());
    d->tabs->setObjectName(QStringLiteral("ServiceTabs"));
    column->addWidget(d->tabs, 1);
    d->bottomRow = new QHBoxLayout;
    column->addLayout(d->bottomRow);

    // Tabs are added in a fixed order, and the saved index refers to this order; readState rejects
    // indices past the count.
    d->tabs->addTab(d->createUiInfoTab(), QStringLiteral("UiInfo"));
    d->tabs->addTab(ServiceModeDialogTests::createTab(this, d), QStringLiteral("Dialogs"));
    d->tabs->addTab(d->createTranslationsTab(), QStringLiteral("Translations"));
    d->undoView = new QUndoView(this);
    d->undoView->setObjectName(QStringLiteral("UndoView"));
    d->tabs->addTab(d->undoView, QStringLiteral("UndoStack"));
    d->timeline = AbstractTimelineWidget::create(kProTimelineDocType, this);
    if (d->timeline)
        d->tabs->addTab(d->timeline, QStringLiteral("ProTimeline"));

    d->bottomRow->addStretch();
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    d->bottomRow->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // Filtering the whole application lets the mouse labels follow the cursor over any widget of
    // the program, not only this window.
    qApp->installEventFilter(this);

    // The window is the context, but the connections only end in QObject's destructor, after
    // ~ServiceModeWindow has cleared d; hence the d checks.
    connect(qApp, &QGuiApplication::focusObjectChanged, this, [this](QObject *object) {
        if (d)
            d->focusObjectLabel->setText(objectInfo(object));
    });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (d)
            d->focusWindowLabel->setText(objectInfo(window));
    });
    // Shows the widget now focused in bold, followed by the previous one.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (d)
            d->focusWidgetLabel->setText(
                QStringLiteral("<b>%1</b>, previous: %2").arg(objectInfo(now), objectInfo(old)));
    });
    // The timer is a child of the window and goes with it.
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        if (d)
            d->updateActiveWindows();
    });
    timer->start(kActiveWindowsInterval);

    // Called after every tab exists, so the range check sees the full tab count.
    readState();
    qDebug() << "Instance created" << this;
}

// writeState runs first, while d still holds the tabs whose index it stores.
ServiceModeWindow::~ServiceModeWindow()
{
    writeState();
    qApp->removeEventFilter(this);
    Private *p = d;
    // Signals that arrive while the children go find no private part and change nothing.
    d = nullptr;
    delete p;
    qDebug() << "Instance destroyed" << this;
}

// A stored value that is not a number gives ok false; an index of 4 when the timeline tab is
// missing (four tabs) fails the range check. In both cases the current tab is left as it is.
void ServiceModeWindow::readState()
{
    VorWindow::readState();
    VorApplication *app = VorApplication::instance();
    VorSettings *settings = app ? app->settings() : nullptr;
    if (!settings || !d)
        return;
    bool ok = false;
    const int tab = settings->value(objectName() + kLastTabSuffix, 0).toInt(&ok);
    // An index of another build's tabs leaves the tab widget's own choice.
    if (ok && tab >= 0 && tab < d->tabs->count())
        d->tabs->setCurrentIndex(tab);
}

void ServiceModeWindow::writeState()
{
    VorWindow::writeState();
    VorApplication *app = VorApplication::instance();
    VorSettings *settings = app ? app->settings() : nullptr;
    if (settings && d)
        settings->setValue(objectName() + kLastTabSuffix, d->tabs->currentIndex());
}

// A null document gives a null stack, which empties the view.
void ServiceModeWindow::onDocumentChanged(Document *document)
{
    if (d)
        d->undoView->setStack(document ? document->undoStack() : nullptr);
}

// An unnamed label gives "QLabel(0x...)", and a named one puts the name first, as in
// "Close(QPushButton, 0x..., x:.., y:.., w:.., h: ..)".
QString ServiceModeWindow::objectInfo(const QObject *object)
{
    if (!object)
        return QStringLiteral("QObject(0x0)");
    // The low half of the address is enough to tell objects apart in a log or on screen; taken
    // unsigned, it is always eight digits.
    const auto low = quint32(quintptr(object) & 0xFFFFFFFFu);
    // The value is padded with zeros to eight hex digits: 0xabc becomes "0x00000abc".
    const QString address = QStringLiteral("0x%1").arg(low, 8, 16, QLatin1Char('0'));
    const QString className = QLatin1String(object->metaObject()->className());
    QString text;
    if (object->objectName().isEmpty())
        text = className + QLatin1Char('(') + address;
    else
        text = object->objectName() + QLatin1Char('(') + className + QStringLiteral(", ") + address;
    // The geometry is the widget's rectangle relative to its parent.
    if (object->isWidgetType()) {
        const QRect g = static_cast<const QWidget *>(object)->geometry();
        text += QStringLiteral(", x:%1, y:%2, w:%3, h: %4")
                    .arg(g.x())
                    .arg(g.y())
                    .arg(g.width())
                    .arg(g.height());
    }
    return text + QLatin1Char(')');
}

QString ServiceModeWindow::pointInfo(const QPointF &point)
{
    // A point at (12, 34) gives "[<b>12</b>; <b>34</b>]", bold when shown in a label.
    return QStringLiteral("[<b>%1</b>; <b>%2</b>]").arg(point.x()).arg(point.y());
}

bool ServiceModeWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only mouse moves while the window is visible update the labels. QCursor::pos gives global
    // coordinates whichever object was watched, and widgetAt may return null, which shows as
    // "QObject(0x0)".
    if (d && event->type() == QEvent::MouseMove && isVisible()) {
        const QPoint pos = QCursor::pos();
        d->widgetUnderMouseLabel->setText(objectInfo(QApplication::widgetAt(pos)));
        d->mousePosLabel->setText(pointInfo(pos));
    }
    return VorWindow::eventFilter(watched, event);
}
