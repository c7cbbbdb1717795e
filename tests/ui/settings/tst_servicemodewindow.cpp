/*
 * Drives the maintenance-mode service window of a running main window through its own widgets and
 * checks what it shows, stores and emulates. initTestCase types the maintenance code once so that
 * the main window offers the "Service window..." menu item. Each test then reaches the window
 * through openFromMenu. cleanup closes every window, waits until none is left, finishes a visible
 * progress dialog and drops the current project, so the next test starts from the stored settings
 * alone. Boxes and input dialogs are answered by TopLevelDriver callbacks made before the click
 * that opens them, and the emulations' timers are stopped and given ticks by hand so every step
 * can be checked in order.
 */
#include "../../document/common/doctestsupport.h"
#include "../mainwindowtestsupport.h"
#include "document/document.h"
#include "topleveldriver.h"
#include "ui/player/player.h"
#include "ui/progressdialog.h"
#include "ui/protimeline/protimelinewidget.h"
#include "ui/servicemodewindow.h"
#include "ui/widgets/abstracttimelinewidget.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorpopupmenubutton.h"

#include <QInputDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QUndoStack>
#include <QUndoView>
#include <QtTest>

using namespace MainWindowTest;

namespace {

// The text of a child label found by object name at any depth.
QString labelText(QWidget *window, const char *name)
{
    auto *label = window->findChild<QLabel *>(QLatin1String(name));
    // A missing label gives a marker text naming it instead of null, so a comparison fails with a
    // readable value rather than crashing.
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

// The first push button, at any depth, whose text equals the given one exactly.
QPushButton *pushButton(QWidget *window, const QString &text)
{
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    // Null when no button has that text; callers that click the result straight away rely on the
    // button being there.
    return nullptr;
}

// One tick of an emulation's timer, as the timer itself would give it.
void tick(QTimer *timer, int count = 1)
{
    // The signal is invoked by name on an object of this thread, so the connected slots run before
    // the call returns and a check can follow each tick at once. A null timer, such as a QPointer
    // whose timer was already deleted, gives no ticks.
    for (int i = 0; i < count && timer; ++i)
        QMetaObject::invokeMethod(timer, "timeout");
}

QString dialogTitle()
{
    // The emulations write their state into the shared progress dialog's title, so the tests read
    // it from there.
    return progressDialog()->windowTitle();
}

// A current project whose library holds one colour, enough for a clip the player can show.
Document *newColourProject(Enums::DocType type)
{
    // The document has no parent; callers keep it in m_doc and cleanup deletes it after it has
    // stopped being current.
    auto *doc = new Document(type, 16.0 / 9.0, nullptr);
    // The storyboard takes only storyboard projects: for a multi-track one it tells the user
    // so, in a box that is answered here.
    TopLevelDriver<VorMessageBox> answer([](VorMessageBox *box) { box->done(0); });
    // Making the project current is what can raise the storyboard's box, so the driver above must
    // already exist at this point.
    Application::instance()->setCurrentDocument(doc);
    // The clip sources in these tests name the library item by this same key.
    MediaLibraryItem color = DocTest::item(Enums::ColorClip, QStringLiteral("{color}"));
    color.brush = QBrush(Qt::red);
    DocTest::addToLibrary(doc, {color});
    return doc;
}

} // namespace

class tst_ServiceModeWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void objectInfo_data();
    void objectInfo();
    void openedOnceAndReusedUntilClosed();
    void storedTabOutOfRangeLeavesTheWidgetsChoice();
    void undoViewFollowsTheCurrentProject();
    void setCurrentTime_data();
    void setCurrentTime();
    void selectedLocaleFollowsTheSettings();
    void proTimelineTabHostsTheTimeline();
    void mouseMoveShowsTheWidgetUnderTheCursor();
    void rememberChoiceKeepsTheBoxState();
    void simpleProgress_data();
    void simpleProgress();
    void preparedProgress();
    void preparedProgressDeclined();
    void screenshots();

private:
    // Returns the visible window only when exactly one exists, so a second call while it is open
    // returns that same window.
    ServiceModeWindow *openFromMenu();
    // Clicks the prepared emulation and answers its introduction with that button; null when
    // the box did not come.
    ServiceModeWindow *startPreparedProgress(int answer);

    // QPointer members read as null once their object is gone, which the tests use to tell that a
    // window or project was destroyed.
    QPointer<MainWindow> m_window;
    QPointer<Document> m_doc;
};

void tst_ServiceModeWindow::initTestCase()
{
    // The main window must be shown and active before the key events below can switch the mode on.
    m_window = createMainWindow();
    QVERIFY(m_window);
    QVERIFY(showActive(m_window));
    // The user's road into maintenance mode: its code typed with its modifiers.
    Application *app = Application::instance();
    for (QChar c : app->maintenanceModeCode()) {
        // Letters map onto consecutive key codes, e.g. 'c' gives Qt::Key_A + 2, which is
        // Qt::Key_C; the mapping assumes that the code holds only the letters a to z.
        const int key = Qt::Key_A + (c.toLower().unicode() - 'a');
        // Each press is followed by its release, both carrying the required modifiers and the
        // typed text, as a real keyboard would deliver them.
        QKeyEvent press(QEvent::KeyPress, key, app->maintenanceModeModifiers(), QString(c));
        QApplication::sendEvent(m_window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, app->maintenanceModeModifiers(), QString(c));
        QApplication::sendEvent(m_window, &release);
    }
    // Every later test depends on maintenance mode being on, so the whole run stops here if it is
    // not.
    QVERIFY(app->maintenanceMode());
}

void tst_ServiceModeWindow::cleanup()
{
    // Every test opens at most one window; closing all of them leaves a fresh one to be built from
    // the settings next time.
    for (auto *w : m_window->findChildren<ServiceModeWindow *>())
        w->close();
    // Polls with events processed until the windows are destroyed, so the next openFromMenu builds
    // a new window instead of finding the old one.
    QTRY_VERIFY(m_window->findChildren<ServiceModeWindow *>().isEmpty());
    if (progressDialog()->isVisible())
        progressDialog()->finishProgress(0);
    // The project stops being current before it is deleted, so nothing that follows the current
    // project is left pointing at it.
    Application::instance()->setCurrentDocument(nullptr);
    // Deleting null is a no-op, which covers tests that never made a project.
    delete m_doc.data();
}

ServiceModeWindow *tst_ServiceModeWindow::openFromMenu()
{
    VorButton *item = nullptr;
    // Only the popup menu button titled "Maintenance mode" is searched; if several items match,
    // the last one wins.
    for (auto *menu : m_window->findChildren<VorPopupMenuButton *>()) {
        if (menu->text() != QLatin1String("Maintenance mode"))
            continue;
        for (VorButton *b : menu->popup()->findChildren<VorButton *>()) {
            if (b->text() == QLatin1String("Service window..."))
                item = b;
        }
    }
    if (!item)
        return nullptr;
    // The signal is emitted directly, without a mouse click on a popup that is not shown.
    emit item->clicked();
    // A zero wait lets queued work run so that a newly made window is shown before the search
    // below.
    QTest::qWait(0);
    QList<ServiceModeWindow *> windows = m_window->findChildren<ServiceModeWindow *>();
    return windows.size() == 1 && windows.first()->isVisible() ? windows.first() : nullptr;
}

ServiceModeWindow *tst_ServiceModeWindow::startPreparedProgress(int answer)
{
    ServiceModeWindow *window = openFromMenu();
    if (!window)
        return nullptr;
    // The driver has to exist before the click, because the introduction box opens during that
    // click.
    TopLevelDriver<VorMessageBox> intro([answer](VorMessageBox *box) { box->done(answer); });
    pushButton(window, QStringLiteral("Progress with pause and preparing"))->click();
    // done() tells whether the box actually came, so a window that skipped the introduction reads
    // as a failure.
    return intro.done() ? window : nullptr;
}

void tst_ServiceModeWindow::objectInfo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("pattern");
    // An unnamed widget is expected to be printed as its class name, an 8-digit hex address and
    // its geometry.
    QTest::newRow("unnamed push button")
        << "button" << "^QPushButton\\(0x[0-9a-f]{8}, x:10, y:20, w:80, h: 24\\)$";
    // A named object is expected to begin with its name, followed by its class and address.
    QTest::newRow("named object") << "object" << "^Keeper\\(QObject, 0x[0-9a-f]{8}\\)$";
    QTest::newRow("named widget")
        << "named button" << "^Go\\(QPushButton, 0x[0-9a-f]{8}, x:10, y:20, w:80, h: 24\\)$";
    // The "null" kind matches none of the branches below, so the subject stays null.
    QTest::newRow("null") << "null"
                          << "^QObject\\(0x0\\)$";
}

void tst_ServiceModeWindow::objectInfo()
{
    QFETCH(QString, kind);
    QFETCH(QString, pattern);
    // The button belongs to the local parent and is deleted with it when the test ends.
    QWidget parent;
    auto *button = new QPushButton(&parent);
    button->setGeometry(10, 20, 80, 24);
    QObject object;
    object.setObjectName(QStringLiteral("Keeper"));
    const QObject *subject = nullptr;
    if (kind == QLatin1String("button")) {
        subject = button;
    } else if (kind == QLatin1String("named button")) {
        button->setObjectName(QStringLiteral("Go"));
        subject = button;
    } else if (kind == QLatin1String("object")) {
        subject = &object;
    }
    const QString text = ServiceModeWindow::objectInfo(subject);
    QVERIFY2(QRegularExpression(pattern).match(text).hasMatch(), qPrintable(text));
    if (subject) {
        // The address is the object's own.
        const auto low = quint32(quintptr(subject) & 0xFFFFFFFFu);
        QVERIFY(text.contains(QStringLiteral("0x%1").arg(low, 8, 16, QLatin1Char('0'))));
    }
}

void tst_ServiceModeWindow::openedOnceAndReusedUntilClosed()
{
    QPointer<ServiceModeWindow> first = openFromMenu();
    QVERIFY(first);
    // The message prints the actual minimum size, such as "500x200", when the check fails.
    QVERIFY2(first->minimumWidth() >= 640 && first->minimumHeight() >= 200,
             qPrintable(QStringLiteral("%1x%2").arg(first->minimumWidth()).arg(first->minimumHeight())));
    QCOMPARE(first->windowTitle(), QStringLiteral("Service window"));
    auto *tabs = first->findChild<QTabWidget *>(QStringLiteral("ServiceTabs"));
    QVERIFY(tabs);
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->tabText(i);
    // Tab order is fixed; later tests pick the ProTimeline tab by its index 4.
    QCOMPARE(names, (QStringList{"UiInfo", "Dialogs", "Translations", "UndoStack", "ProTimeline"}));
    QCOMPARE(tabs->currentIndex(), 0);
    // A second menu click while the window is open reuses it instead of making another.
    QCOMPARE(openFromMenu(), first.data());
    tabs->setCurrentIndex(2);
    first->resize(700, 300);
    // The geometry is taken before closing so that the stored value can be compared byte for byte.
    const QByteArray geometry = first->saveGeometry();

    first->close();
    // The QPointer becomes null only once the window is destroyed, which shows that closing
    // destroys it and writes its state.
    QTRY_VERIFY(!first);
    SettingsProvider *settings = SettingsProvider::instance();
    QCOMPARE(settings->value(QStringLiteral("ServiceModeWindow_LastTab")).toInt(), 2);
    QCOMPARE(settings->value(QStringLiteral("ServiceModeWindow_Geometry")).toByteArray(), geometry);

    // The stored state is all a new run has: the window is made anew from it.
    ServiceModeWindow *second = openFromMenu();
    QVERIFY(second);
    QCOMPARE(second->findChild<QTabWidget *>(QStringLiteral("ServiceTabs"))->currentIndex(), 2);
    // The size comes back from the stored geometry, and the tab from the stored index.
    QCOMPARE(second->size(), QSize(700, 300));
}

void tst_ServiceModeWindow::storedTabOutOfRangeLeavesTheWidgetsChoice()
{
    // There are only five tabs, so index 99 cannot be selected and the tab widget keeps its
    // default index of 0.
    SettingsProvider::instance()->setValue(QStringLiteral("ServiceModeWindow_LastTab"), 99);
    ServiceModeWindow *window = openFromMenu();
    QVERIFY(window);
    QCOMPARE(window->findChild<QTabWidget *>(QStringLiteral("ServiceTabs"))->currentIndex(), 0);
}

void tst_ServiceModeWindow::undoViewFollowsTheCurrentProject()
{
    // With no project the view must have no stack at all.
    Application::instance()->setCurrentDocument(nullptr);
    ServiceModeWindow *window = openFromMenu();
    QVERIFY(window);
    auto *view = window->findChild<QUndoView *>(QStringLiteral("UndoView"));
    QVERIFY(view);
    QVERIFY(!view->stack());

    m_doc = newColourProject(Enums::Simple);
    // Making a project current swaps the view onto its undo stack, which may happen only after
    // events have been processed, hence the polling.
    QTRY_COMPARE(view->stack(), m_doc->undoStack());
    const int lines = view->model()->rowCount();
    // Adding a clip is expected to push exactly one command, which shows as one more line in the
    // view.
    m_doc->addClip(Enums::ColorClip, m_doc->mainVideoTrack(true), QStringLiteral("{color}"),
                   Time(0), DocTest::sec(5));
    QTRY_COMPARE(view->model()->rowCount(), lines + 1);

    Application::instance()->setCurrentDocument(nullptr);
    // Dropping the current project must leave the view with no stack again, not with the old one.
    QTRY_VERIFY(!view->stack());
}

void tst_ServiceModeWindow::setCurrentTime_data()
{
    QTest::addColumn<QString>("answer");
    // Positions are in ticks; going by the row names, 10000000 ticks make one second.
    QTest::addColumn<qint64>("expectedTicks"); // -1: the player stays where it was
    QTest::addColumn<bool>("failureBox");
    QTest::newRow("start") << "0" << qint64(0) << false;
    QTest::newRow("one second") << "10000000" << qint64(10000000) << false;
    // An answer that does not convert to a number leaves the player where it was and shows a
    // failure box.
    QTest::newRow("not a number") << "12abc" << qint64(-1) << true;
    // An empty answer here means the dialog is rejected, which must change nothing and show no
    // box.
    QTest::newRow("cancelled") << "" << qint64(-1) << false;
}

void tst_ServiceModeWindow::setCurrentTime()
{
    QFETCH(QString, answer);
    QFETCH(qint64, expectedTicks);
    QFETCH(bool, failureBox);
    // A colour clip the player renders on its worker thread while the window asks.
    m_doc = newColourProject(Enums::Simple);
    const QString clip = m_doc->addClip(Enums::ColorClip, m_doc->mainVideoTrack(true),
                                        QStringLiteral("{color}"), Time(0), DocTest::sec(5));
    // Selected, the clip takes the player to its start once: that is over before the player
    // is moved here.
    auto *timeline =
        m_window->findChild<AbstractTimelineWidget *>(QStringLiteral("TimelineWidget"));
    QVERIFY(timeline);
    // Selecting the clip moves the player to the clip's start once, so that move has to be over
    // before the test places the player.
    timeline->selectClip(clip);
    QTRY_COMPARE(m_window->selectedClipName(), clip);
    Player *player = programUi()->player();
    QVERIFY(player);
    const Time start = DocTest::sec(2);
    // The player learns the project's duration on its own time; until then it keeps to 0.
    QTRY_VERIFY([&] {
        player->setCurrentTime(start);
        return player->currentTime() == start;
    }());
    ServiceModeWindow *window = openFromMenu();
    QVERIFY(window);
    // Opening the window must not move the player.
    QCOMPARE(player->currentTime(), start);

    QString shownText;
    QString boxText;
    // Collects the text of every label in the box, joined with '|', then closes the box.
    TopLevelDriver<VorMessageBox> boxDriver([&](VorMessageBox *box) {
        for (QLabel *label : box->findChildren<QLabel *>())
            boxText += label->text() + QLatin1Char('|');
        box->done(0);
    });
    // The dialog's starting text is recorded before it is replaced with the row's answer.
    TopLevelDriver<QInputDialog> driver([&](QInputDialog *input) {
        shownText = input->textValue();
        input->setTextValue(answer);
        if (answer.isEmpty())
            input->reject();
        else
            input->accept();
    });
    // Both drivers are in place before the click, since the input dialog and any failure box open
    // from within it.
    pushButton(window, QStringLiteral("Set current time"))->click();
    QVERIFY(driver.done());
    // The question starts from the player's position in ticks.
    QCOMPARE(shownText, QString::number(start.ticks()));
    // A box came only in the row where the answer could not be converted.
    QCOMPARE(boxDriver.done(), failureBox);
    if (failureBox)
        QVERIFY2(boxText.contains(QLatin1String("toLongLong failed!")), qPrintable(boxText));
    if (expectedTicks >= 0)
        QTRY_COMPARE(player->currentTime(), Time(expectedTicks));
    else
        QCOMPARE(player->currentTime(), start);
}

void tst_ServiceModeWindow::selectedLocaleFollowsTheSettings()
{
    ServiceModeWindow *window = openFromMenu();
    QVERIFY(window);
    SettingsProvider *settings = SettingsProvider::instance();
    // The initial label shows the library's default locale name, not the current setting.
    const QString initial = labelText(window, "InitialLocaleName");
    QCOMPARE(initial, VorSettings::defaultLocaleName());
    QCOMPARE(labelText(window, "SelectedLocaleName"), settings->localeName());
    // The settings dialog's language click sets the name; the label follows at once.
    const QString previous = settings->localeName();
    settings->set_localeName(QStringLiteral("pt_BR"));
    // Without any polling, the label must already show the new name as soon as the setting
    // changes.
    QCOMPARE(labelText(window, "SelectedLocaleName"), QStringLiteral("pt_BR"));
    QCOMPARE(labelText(window, "InitialLocaleName"), initial);
    // The settings are shared by every test in this file, so the previous name is put back.
    settings->set_localeName(previous);
}

void tst_ServiceModeWindow::proTimelineTabHostsTheTimeline()
{
    ServiceModeWindow *window = openFromMenu();
    QVERIFY(window);
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("ServiceTabs"));
    // The ProTimeline tab sits at index 4 in the fixed tab order.
    auto *timeline = qobject_cast<ProTimelineWidget *>(tabs->widget(4));
    QVERIFY(timeline);
    QCOMPARE(timeline->docType(), 1);
    m_doc = newColourProject(Enums::Pro);
    // The hosted timeline takes up each new current project of the pro type.
    QTRY_COMPARE(timeline->document(), m_doc.data());
}

void tst_ServiceModeWindow::mouseMoveShowsTheWidgetUnderTheCursor()
{
    ServiceModeWindow *window = openFromMenu();
    QVERIFY(window);
    window->activateWindow();
    // The cursor can only be placed over a window that is exposed on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window, TestWaits::kCeilingMs));
    QPushButton *close = pushButton(window, QStringLiteral("Close"));
    QVERIFY(close);
    const QPoint inside = close->mapToGlobal(close->rect().center());
    QCursor::setPos(inside);
    // Some platforms ignore QCursor::setPos, and then nothing below can be tested.
    if (QCursor::pos() != inside)
        QSKIP("This platform does not move the cursor");
    // Any object's mouse move reaches the window's application-wide filter.
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(inside), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // The event is sent to the main window rather than to the service window, so the labels can
    // only change through the application-wide filter.
    QApplication::sendEvent(m_window, &move);
    QCOMPARE(labelText(window, "WidgetUnderMouseInfo"), ServiceModeWindow::objectInfo(close));
    QCOMPARE(labelText(window, "GlobalMousePosInfo"),
             QStringLiteral("[<b>%1</b>; <b>%2</b>]").arg(inside.x()).arg(inside.y()));

    // A hidden window does no work for mouse moves.
    window->hide();
    // The cursor moves by 5 pixels, so an update would have to change the labels.
    QCursor::setPos(inside + QPoint(5, 0));
    QApplication::sendEvent(m_window, &move);
    // The label still describes the earlier position, showing that the hidden window skipped the
    // move.
    QCOMPARE(labelText(window, "WidgetUnderMouseInfo"), ServiceModeWindow::objectInfo(close));
}

void tst_ServiceModeWindow::rememberChoiceKeepsTheBoxState()
{
    ServiceModeWindow *window = openFromMenu();
    QVERIFY(window);
    QPushButton *button = pushButton(window, QStringLiteral("Remember choice"));
    QVERIFY(button);
    QList<bool> shownStates;
    const auto answer = [&](bool tickIt) {
        // Records whether the "Custom text" box is ticked when the message box opens, optionally
        // ticks it without a signal, and closes the box with 1.
        TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
            for (VorButton *b : box->findChildren<VorButton *>()) {
                if (b->text() == QLatin1String("Custom text")) {
                    shownStates << b->isChecked();
                    if (tickIt)
                        b->setCheckedNoSignal(true);
                }
            }
            box->done(1);
        });
        button->click();
        QVERIFY(driver.done());
    };
    // The first box starts unticked and is ticked; the second starts ticked, showing that the
    // choice outlived the first box and is kept in rememberChoiceState.
    answer(true);
    answer(false);
    QCOMPARE(shownStates, (QList<bool>{false, true}));
    QVERIFY(ServiceModeWindow::rememberChoiceState);
}

void tst_ServiceModeWindow::simpleProgress_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("runs to its end") << false;
    QTest::newRow("cancelled") << true;
}

void tst_ServiceModeWindow::simpleProgress()
{
    QFETCH(bool, cancel);
    ServiceModeWindow *window = openFromMenu();
    QVERIFY(window);
    pushButton(window, QStringLiteral("Simple progress"))->click();
    // The timer is looked up by its object name among the window's children.
    QPointer<QTimer> timer = window->findChild<QTimer *>(QStringLiteral("SimpleProgressTimer"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 1000);
    // The test gives the ticks itself.
    timer->stop();
    ProgressDialog *dialog = progressDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialogTitle(), QStringLiteral("Эмуляция какого-то процесса"));
    QCOMPARE(dialog->maximum(), 100);
    QCOMPARE(dialog->value(), 0);
    if (cancel) {
        tick(timer, 3);
        // Closing with 0 cancels: the dialog hides at once, and the timer is destroyed soon after.
        dialog->done(0);
        QVERIFY(!dialog->isVisible());
        QTRY_VERIFY(!timer);
        return;
    }
    // A hundred ticks take the value from 0 to the maximum of 100.
    tick(timer, 100);
    QCOMPARE(dialog->value(), 100);
    QCOMPARE(dialogTitle(), QStringLiteral("Завершено: 100 из 100"));
    // Reaching the maximum does not close the dialog; that takes one more tick.
    QVERIFY(dialog->isVisible());
    tick(timer);
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(!timer);
}

void tst_ServiceModeWindow::preparedProgress()
{
    // Answering the introduction with 2 starts the emulation; answering with 1 declines it.
    ServiceModeWindow *window = startPreparedProgress(2);
    QVERIFY(window);
    QPointer<QTimer> prepare = window->findChild<QTimer *>(QStringLiteral("PrepareTimer"));
    QPointer<QTimer> timer = window->findChild<QTimer *>(QStringLiteral("PreparedProgressTimer"));
    QVERIFY(prepare && timer);
    QCOMPARE(prepare->interval(), 5000);
    QCOMPARE(timer->interval(), 1000);
    // Both timers are stopped, so preparation and progress each move only on the ticks given here.
    prepare->stop();
    timer->stop();
    ProgressDialog *dialog = progressDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialogTitle(), QStringLiteral("Идет подсчет количества..."));
    // A maximum of 0 marks the preparing stage, before the amount of work is known.
    QCOMPARE(dialog->maximum(), 0);

    // Paused while preparing: the title says so at once, and the ticks change nothing.
    dialog->done(1);
    QVERIFY(dialog->wasPaused());
    QCOMPARE(dialogTitle(), QStringLiteral("Остановка..."));
    // While paused, progress ticks leave the title, the value and the maximum as they were.
    tick(timer, 3);
    QCOMPARE(dialogTitle(), QStringLiteral("Остановка..."));
    QCOMPARE(dialog->value(), 0);
    QCOMPARE(dialog->maximum(), 0);

    // One preparation tick ends the preparing stage and sets the maximum to 100, even while
    // paused.
    tick(prepare);
    QCOMPARE(dialog->maximum(), 100);
    // The first progress tick after preparing turns the stopping title into the paused title but
    // does not advance the value.
    tick(timer);
    QCOMPARE(dialogTitle(), QStringLiteral("Приостановлено"));
    QCOMPARE(dialog->value(), 0);

    // A second done(1) resumes, after which every tick advances the value by one.
    dialog->done(1); // resume
    QVERIFY(!dialog->wasPaused());
    tick(timer, 2);
    QCOMPARE(dialog->value(), 2);
    QCOMPARE(dialogTitle(), QStringLiteral("Готово: 2 из 100"));

    // done(0) asks the emulation to finish: the title says so, but the dialog stays until the next
    // tick.
    dialog->done(0);
    QCOMPARE(dialogTitle(), QStringLiteral("Завершение операции..."));
    QVERIFY(dialog->isVisible());
    tick(timer);
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(!timer);
}

void tst_ServiceModeWindow::preparedProgressDeclined()
{
    // Declining the introduction makes neither timer and shows no dialog.
    ServiceModeWindow *window = startPreparedProgress(1);
    QVERIFY(window);
    QVERIFY(!window->findChild<QTimer *>(QStringLiteral("PrepareTimer")));
    QVERIFY(!window->findChild<QTimer *>(QStringLiteral("PreparedProgressTimer")));
    QVERIFY(!progressDialog()->isVisible());
}

void tst_ServiceModeWindow::screenshots()
{
    // A pro project with one clip gives the ProTimeline tab something to draw.
    m_doc = newColourProject(Enums::Pro);
    m_doc->addClip(Enums::ColorClip, m_doc->mainVideoTrack(true), QStringLiteral("{color}"),
                   Time(0), DocTest::sec(5));
    ServiceModeWindow *window = openFromMenu();
    QVERIFY(window);
    window->resize(900, 520);
    QVERIFY(QTest::qWaitForWindowExposed(window, TestWaits::kCeilingMs));
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("ServiceTabs"));
    // The active-window lines come with the window's first update.
    QTRY_VERIFY(!labelText(window, "ActiveWindowInfo").isEmpty());
    QList<QImage> shots;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // The short wait lets the newly chosen tab paint before it is grabbed.
        QTest::qWait(50);
        shots << window->grab().toImage();
    }
    // Every shot is taken at the same pixel ratio, so the first one's ratio and size serve for all
    // of them.
    const qreal ratio = shots.first().devicePixelRatio();
    const int gap = qRound(12 * ratio);
    const int columns = 2;
    const int w = shots.first().width();
    const int h = shots.first().height();
    // The rows round up: five tabs in two columns give (5 + 1) / 2 = 3 rows.
    const int rows = (shots.size() + columns - 1) / columns;
    // A gap lies before and after every column and row; for example, shots of w 900 and a ratio of
    // 1 give a width of 2 * (900 + 12) + 12 = 1836.
    QImage sheet(columns * (w + gap) + gap, rows * (h + gap) + gap,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    {
        QPainter painter(&sheet);
        for (int i = 0; i < shots.size(); ++i) {
            QImage shot = shots.at(i);
            // With a ratio of 1, drawImage places the shot's physical pixels one to one on the
            // sheet.
            shot.setDevicePixelRatio(1);
            painter.drawImage(gap + (i % columns) * (w + gap), gap + (i / columns) * (h + gap),
                              shot);
        }
    }
    const QString file = QDir(QStringLiteral(VVE_SCREENSHOT_DIR))
                             .filePath(QStringLiteral("servicemodewindow@%1x.png").arg(qRound(ratio)));
    QVERIFY2(sheet.save(file), qPrintable(file));
}

VVE_MAINWINDOW_TEST_MAIN(tst_ServiceModeWindow)

#include "tst_servicemodewindow.moc"
