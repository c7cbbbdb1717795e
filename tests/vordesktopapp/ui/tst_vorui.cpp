/*
 * Qt Test suite for VorUi, exercised through the TestUi fixture under a QApplication subclass that
 * carries a single-instance signal. Modal dialogs (VorMessageBox and QFileDialog) are handled by a
 * TopLevelDriver given a lambda that receives the shown dialog, reads what it shows and closes it;
 * done() is checked where a test needs proof the lambda ran. Many blocking calls run either on the
 * GUI thread or on a worker through runOn, which checks that the answer reaches the caller and
 * that the box itself lives on the GUI thread. Settings go to an INI file in a temporary folder,
 * file URLs are captured by a UrlCatcher registered as the "file" handler, and opened links are
 * collected in TestUi::openedLinks; init clears both before each test.
 */
#include "../shownlabeltext.h"
#include "topleveldriver.h"
#include "uitestsupport.h"
#include "urlcatcher.h"
#include "vordesktopapp/vorsettings.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vortrayicon.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/voriconlabel.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <memory>

// The application of the test: carries the single-instance signal of the application base.
class SingleInstanceApp : public QApplication
{
    Q_OBJECT

public:
    using QApplication::QApplication;

signals:
    // Emitted by mainWindowFollowsSecondInstance to imitate a second start; moc generates its
    // body.
    void messageReceived(const QString &message);
};

namespace {

// Values 1 to 3 are button indexes passed to VorMessageBox::button. Enter and Escape are 10 and
// 11, so they never collide with an index.
enum Action { Click1 = 1, Click2 = 2, Click3 = 3, Enter = 10, Escape = 11 };
// Where an outside string reaches a message box.
enum BoxSource { OpenFailure, DefaultAppName, DefaultAppExtension, ComposedMessage };

// Return and Escape go to the box as key clicks; any other value clicks the centre of the button
// with that index. A missing button fails the test and returns from this helper only.
void act(VorMessageBox *box, int action)
{
    if (action == Enter) {
        QTest::keyClick(box, Qt::Key_Return);
    } else if (action == Escape) {
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
        VorButton *button = box->button(action);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
}

// Runs fn on the GUI thread or on a worker while the GUI thread keeps serving events.
void runOn(bool worker, const std::function<void()> &fn)
{
    if (!worker) {
        fn();
        return;
    }
    // The worker runs fn while the GUI thread polls through the QTRY macro, which processes
    // events, so a box raised from the worker can be shown and driven. The wait is bounded at 30
    // s.
    std::unique_ptr<QThread> thread(QThread::create(fn));
    thread->start();
    QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 30000);
}

VorButton *checkBox(VorMessageBox *box)
{
    // Takes the first checkable button as the "remember" check box, or null when the box has none.
    for (VorButton *button : box->findChildren<VorButton *>()) {
        if (button->isCheckable())
            return button;
    }
    return nullptr;
}

} // namespace

class TstVorUi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void constructionAppliesStyleAndFont();
    void messageBoxButtons_data();
    void messageBoxButtons();
    void messageBoxLooks_data();
    void messageBoxLooks();
    void rememberWrittenBackWhateverCloses_data();
    void rememberWrittenBackWhateverCloses();
    void textInputBox_data();
    void textInputBox();
    void invokableByName();
    void lockDoesNotNest();
    void boxSuspendsLock();
    void linksInBoxGoToOpenLink();
    void linkHtml();
    void openLinkFailureTellsUser();
    void outsideTextInBoxesShownAsWritten_data();
    void outsideTextInBoxesShownAsWritten();
    void openLinkInExplorer_data();
    void openLinkInExplorer();
    void openFileNamesRemembersFirstFolder_data();
    void openFileNamesRemembersFirstFolder();
    void existingDirectoryRemembersParent();
    void saveFileNameStartsWithCandidate_data();
    void saveFileNameStartsWithCandidate();
    void cancelledDialogRemembersNothing();
    void fullWidthParenthesesFilter();
    void fileDialogsTakeStyleAndRoom_data();
    void fileDialogsTakeStyleAndRoom();
    void mainWindowFollowsSecondInstance();
    void askMakeDefaultApp_data();
    void askMakeDefaultApp();
    void defaultIconsExist();
    void trayIconMadeOnceAsChild();

private:
    // Creates the parent folders and a one-byte file, and returns its absolute path, or an empty
    // string when the file cannot be opened.
    QString makeFile(const QString &relative);

    TestUi *m_ui = nullptr;
    // Parented to qApp and backed by an INI file inside m_dir, so remembered folders never touch
    // the user's settings.
    VorSettings *m_settings = nullptr;
    QTemporaryDir m_dir;
    UrlCatcher m_catcher;
};

void TstVorUi::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The application name becomes every message box's title, as messageBoxLooks checks.
    QCoreApplication::setApplicationName(QStringLiteral("Vve Ui Test"));
    m_settings =
        new VorSettings(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat, qApp);
    m_ui = new TestUi(qApp);
    QCOMPARE(VorUi::instance(), m_ui);
    // Opening a file URL through QDesktopServices calls m_catcher's "open" slot instead of any
    // system handler.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
}

void TstVorUi::cleanupTestCase()
{
    // The handler is removed before m_catcher is destroyed with the test object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    delete m_ui;
    QVERIFY(!VorUi::instance());
}

void TstVorUi::init()
{
    m_catcher.urls.clear();
    m_ui->openedLinks.clear();
}

QString TstVorUi::makeFile(const QString &relative)
{
    const QString path = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("x");
    return QFileInfo(path).absoluteFilePath();
}

void TstVorUi::constructionAppliesStyleAndFont()
{
    QVERIFY(m_ui->style());
    QCOMPARE(VorStyle::instance(), m_ui->style());
    QCOMPARE(QApplication::style(), static_cast<QStyle *>(m_ui->style()));
    // The application font must equal what the style returns for font(0, 1, false), and combo and
    // tooltip animations must be turned off.
    QCOMPARE(QApplication::font(), m_ui->style()->font(0, 1, false));
    QVERIFY(!QApplication::isEffectEnabled(Qt::UI_AnimateCombo));
    QVERIFY(!QApplication::isEffectEnabled(Qt::UI_AnimateTooltip));
}

void TstVorUi::messageBoxButtons_data()
{
    QTest::addColumn<bool>("worker");
    QTest::addColumn<QString>("b1");
    QTest::addColumn<QString>("b2");
    QTest::addColumn<QString>("b3");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("indexes");
    // Each case runs twice, once from the GUI thread and once from a worker. An empty text means
    // the button is absent; with all three empty, only button 1 (OK) shows.
    for (const bool worker : {false, true}) {
        const char *where = worker ? "worker: " : "gui: ";
        QTest::addRow("%smessage alone, OK", where) << worker << ""
                                                    << ""
                                                    << "" << int(Click1) << 1 << QList<int>{1};
        // Escape answers 0, and Enter presses the last button shown: 2 when buttons 1 and 2 show,
        // 3 when all three do.
        QTest::addRow("%smessage alone, Escape", where) << worker << ""
                                                        << ""
                                                        << "" << int(Escape) << 0 << QList<int>{1};
        QTest::addRow("%stwo buttons, Enter presses the second", where)
            << worker << "No"
            << "Yes"
            << "" << int(Enter) << 2 << QList<int>{1, 2};
        QTest::addRow("%stwo buttons, first clicked", where)
            << worker << "No"
            << "Yes"
            << "" << int(Click1) << 1 << QList<int>{1, 2};
        QTest::addRow("%sonly the third", where) << worker << ""
                                                 << ""
                                                 << "Third" << int(Click3) << 3 << QList<int>{3};
        QTest::addRow("%sonly the second, Enter", where) << worker << ""
                                                         << "Second"
                                                         << "" << int(Enter) << 2 << QList<int>{2};
        QTest::addRow("%sthree, Enter presses the third", where)
            << worker << "A"
            << "B"
            << "C" << int(Enter) << 3 << QList<int>{1, 2, 3};
    }
}

void TstVorUi::messageBoxButtons()
{
    QFETCH(bool, worker);
    QFETCH(QString, b1);
    QFETCH(QString, b2);
    QFETCH(QString, b3);
    QFETCH(int, action);
    QFETCH(int, result);
    QFETCH(QList<int>, indexes);

    QList<int> shown;
    QThread *boxThread = nullptr;
    // Records which of the indexes 1 to 3 exist and the thread that owns the box, then performs
    // the row's action.
    TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
        boxThread = box->thread();
        for (int index = 1; index <= 3; ++index) {
            if (box->button(index))
                shown << index;
        }
        act(box, action);
    });
    int answer = -1;
    runOn(worker, [&]() {
        answer = m_ui->messageBox(QStringLiteral("Message"), QString(), VorUi::Info, b1, b2, b3);
    });
    QVERIFY(driver.done());
    QCOMPARE(answer, result);
    QCOMPARE(shown, indexes);
    // Even when called from a worker, the box must be created on the GUI thread.
    QCOMPARE(boxThread, qApp->thread());
}

void TstVorUi::messageBoxLooks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("icon");
    QTest::newRow("info") << int(VorUi::Info) << ":/vorui/subcontrols/checkbox.svg";
    QTest::newRow("alert") << int(VorUi::Alert) << ":/vorui/subcontrols/close-10.svg";
    QTest::newRow("question") << int(VorUi::Question) << ":/vorui/subcontrols/radio.svg";
    // A message box asked for the text-input icon shows the info icon, while textInputBox shows
    // none for the same type.
    QTest::newRow("text input icon shows info")
        << int(VorUi::TextInputIcon) << ":/vorui/subcontrols/checkbox.svg";
    QTest::newRow("no icon") << int(VorUi::NoIcon) << "";
}

void TstVorUi::messageBoxLooks()
{
    QFETCH(int, type);
    QFETCH(QString, icon);
    QString title;
    QString okText;
    QString iconPath;
    // m_ui->prepared must grow by exactly one for the single box shown.
    const int prepared = m_ui->prepared;
    TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
        title = box->windowTitle();
        // A box given no button texts still has button 1, labelled OK.
        okText = box->button(1) ? box->button(1)->text() : QString();
        iconPath = box->iconLabel()->icon().path();
        act(box, Escape);
    });
    m_ui->messageBox(QStringLiteral("Hello"), QString(), VorUi::IconType(type));
    QCOMPARE(title, QStringLiteral("Vve Ui Test"));
    QCOMPARE(okText, QStringLiteral("OK"));
    QCOMPARE(iconPath, icon);
    QCOMPARE(m_ui->prepared, prepared + 1);
}

void TstVorUi::rememberWrittenBackWhateverCloses_data()
{
    QTest::addColumn<bool>("worker");
    QTest::addColumn<bool>("initial");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("result");
    // Whatever closes the box, Escape included, the check box's final state is written back
    // through the pointer.
    QTest::newRow("gui, escape after checking") << false << false << int(Escape) << 0;
    QTest::newRow("gui, ok after unchecking") << false << true << int(Click1) << 1;
    QTest::newRow("worker, escape after checking") << true << false << int(Escape) << 0;
    QTest::newRow("worker, enter after unchecking") << true << true << int(Enter) << 1;
}

void TstVorUi::rememberWrittenBackWhateverCloses()
{
    QFETCH(bool, worker);
    QFETCH(bool, initial);
    QFETCH(int, action);
    QFETCH(int, result);
    // Starts opposite to the expected value, so a driver that never ran fails the comparison; the
    // same pattern is used in textInputBox.
    bool shownChecked = !initial;
    QString label;
    TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
        VorButton *check = checkBox(box);
        QVERIFY(check);
        shownChecked = check->isChecked();
        label = check->text();
        // Flips the box away from the caller's initial value, so a written-back value differs from
        // the one passed in.
        check->setChecked(!initial);
        act(box, action);
    });
    bool remember = initial;
    int answer = -1;
    runOn(worker, [&]() {
        answer = m_ui->messageBox(QStringLiteral("Message"), QString(), VorUi::Info, QString(),
                                  QString(), QString(), &remember, QStringLiteral("Remember"));
    });
    QCOMPARE(answer, result);
    QCOMPARE(shownChecked, initial);
    QCOMPARE(label, QStringLiteral("Remember"));
    QCOMPARE(remember, !initial);
}

void TstVorUi::textInputBox_data()
{
    QTest::addColumn<bool>("worker");
    QTest::addColumn<int>("inputType");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("regexp");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("enabledAtOpen");
    QTest::addColumn<bool>("enabledAfterTyping");
    QTest::addColumn<int>("echo");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("finalText");
    for (const bool worker : {false, true}) {
        const char *where = worker ? "worker: " : "gui: ";
        // Not-empty input starts with the default button disabled and enables it after typing.
        // Escape answers 0, yet the typed "a" still reaches the caller's string.
        QTest::addRow("%snot empty, starts disabled, escape keeps text", where)
            << worker << int(VorUi::NotEmptyTextInput) << ""
            << ""
            << "a" << int(Escape) << false << true << int(QLineEdit::Normal) << false << 0 << "a";
        QTest::addRow("%spassword allows empty", where)
            << worker << int(VorUi::PasswordTextInput) << ""
            << ""
            << "" << int(Enter) << true << true << int(QLineEdit::Password) << false << 1 << "";
        QTest::addRow("%snot empty password with text", where)
            << worker << int(VorUi::NotEmptyPasswordTextInput) << "secret"
            << ""
            << "" << int(Click1) << true << true << int(QLineEdit::Password) << false << 1
            << "secret";
        // Read-only input ignores the typed "x" and keeps "fixed".
        QTest::addRow("%sread only", where)
            << worker << int(VorUi::ReadOnlyTextInput) << "fixed"
            << ""
            << "x" << int(Enter) << true << true << int(QLineEdit::Normal) << true << 1 << "fixed";
        // The regular expression filters typing: "a1b2" against "[0-9]*" leaves "12".
        QTest::addRow("%sdigits only", where)
            << worker << int(VorUi::AnyTextInput) << ""
            << "[0-9]*"
            << "a1b2" << int(Enter) << true << true << int(QLineEdit::Normal) << false << 1 << "12";
    }
}

void TstVorUi::textInputBox()
{
    QFETCH(bool, worker);
    QFETCH(int, inputType);
    QFETCH(QString, initial);
    QFETCH(QString, regexp);
    QFETCH(QString, typed);
    QFETCH(int, action);
    QFETCH(bool, enabledAtOpen);
    QFETCH(bool, enabledAfterTyping);
    QFETCH(int, echo);
    QFETCH(bool, readOnly);
    QFETCH(int, result);
    QFETCH(QString, finalText);

    bool atOpen = !enabledAtOpen;
    bool afterTyping = !enabledAfterTyping;
    int shownEcho = -1;
    bool shownReadOnly = !readOnly;
    QString iconPath = QStringLiteral("unset");
    TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
        auto *edit = box->findChild<QLineEdit *>();
        QVERIFY(edit);
        QVERIFY(box->defaultButton());
        // The default button's state is read before and after typing, to see the emptiness rule
        // take effect.
        atOpen = box->defaultButton()->isEnabled();
        shownEcho = edit->echoMode();
        shownReadOnly = edit->isReadOnly();
        iconPath = box->iconLabel()->icon().path();
        QTest::keyClicks(edit, typed);
        afterTyping = box->defaultButton()->isEnabled();
        act(box, action);
    });
    QString text = initial;
    int answer = -1;
    runOn(worker, [&]() {
        answer = m_ui->textInputBox(QStringLiteral("Name?"), QString(), text,
                                    VorUi::TextInputType(inputType), VorUi::TextInputIcon,
                                    QString(), QString(), QString(), regexp);
    });
    QCOMPARE(answer, result);
    QCOMPARE(atOpen, enabledAtOpen);
    QCOMPARE(afterTyping, enabledAfterTyping);
    QCOMPARE(shownEcho, echo);
    QCOMPARE(shownReadOnly, readOnly);
    // Asked for the text-input icon, a text input box shows no icon at all.
    QCOMPARE(iconPath, QString());
    QCOMPARE(text, finalText);
}

void TstVorUi::invokableByName()
{
    TopLevelDriver<VorMessageBox> driver([](VorMessageBox *box) { act(box, Click2); });
    int answer = -1;
    // Calling messageBox by name must succeed, which needs it to be invokable and VorUi::IconType
    // to be known to the meta-type system; clicking button 2 answers 2.
    QVERIFY(QMetaObject::invokeMethod(
        m_ui, "messageBox", Q_RETURN_ARG(int, answer), Q_ARG(QString, QStringLiteral("Message")),
        Q_ARG(QString, QString()), Q_ARG(VorUi::IconType, VorUi::Info),
        Q_ARG(QString, QStringLiteral("1")), Q_ARG(QString, QStringLiteral("2"))));
    QCOMPARE(answer, 2);
}

void TstVorUi::lockDoesNotNest()
{
    QVERIFY(!m_ui->isUiLocked());
    // Locking twice and unlocking once leaves the UI unlocked with no override cursor, so locks do
    // not count up.
    m_ui->lockUi();
    m_ui->lockUi();
    QVERIFY(m_ui->isUiLocked());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    m_ui->unlockUi();
    QVERIFY(!m_ui->isUiLocked());
    QVERIFY(!QApplication::overrideCursor());
}

void TstVorUi::boxSuspendsLock()
{
    m_ui->lockUi();
    bool lockedWhileShown = true;
    TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
        // While a box is shown, both the lock and the wait cursor must be lifted.
        lockedWhileShown = m_ui->isUiLocked() || QApplication::overrideCursor();
        act(box, Click1);
    });
    QCOMPARE(m_ui->messageBox(QStringLiteral("Locked")), 1);
    QVERIFY(!lockedWhileShown);
    // Once the box closes, the earlier lock is back in force.
    QVERIFY(m_ui->isUiLocked());
    m_ui->unlockUi();
    QVERIFY(!QApplication::overrideCursor());
}

void TstVorUi::linksInBoxGoToOpenLink()
{
    TopLevelDriver<VorMessageBox> driver([](VorMessageBox *box) {
        // A link activated in the box's text label must be passed to openLink, which records it in
        // openedLinks.
        emit box->textLabel()->linkActivated(QStringLiteral("https://example.org/help"));
        act(box, Click1);
    });
    m_ui->messageBox(
        m_ui->linkHtml(QStringLiteral("https://example.org/help"), QStringLiteral("help"), true));
    QCOMPARE(m_ui->openedLinks, QStringList{QStringLiteral("https://example.org/help")});
}

void TstVorUi::linkHtml()
{
    // The link colour is the style's color(23) written as #rrggbb; the last argument picks
    // underline or none.
    const QString color = m_ui->style()->color(23).name(QColor::HexRgb);
    QCOMPARE(m_ui->linkHtml(QStringLiteral("u"), QStringLiteral("t"), true),
             QStringLiteral("<a href='u' style='color: %1; text-decoration: underline;'>t</a>")
                 .arg(color));
    QCOMPARE(
        m_ui->linkHtml(QStringLiteral("u"), QStringLiteral("t"), false),
        QStringLiteral("<a href='u' style='color: %1; text-decoration: none;'>t</a>").arg(color));
}

void TstVorUi::openLinkFailureTellsUser()
{
    // Nothing handles this scheme on the offscreen platform.
    QString shownText;
    TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
        shownText = box->textLabel()->text();
        act(box, Click1);
    });
    // Failing to open a URL returns false and tells the user in a box whose text contains the URL.
    QVERIFY(!m_ui->openLinkInSuitableApp(QStringLiteral("vve-nothing://x")));
    QVERIFY(driver.done());
    QVERIFY2(shownText.contains(QStringLiteral("vve-nothing://x")), qPrintable(shownText));
}

void TstVorUi::outsideTextInBoxesShownAsWritten_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("outside");
    QTest::addColumn<QString>("shown");
    // Expected fragments: a failed URL is quoted, and an extension is shown without its dot and
    // upper-cased, so ".<b>mp4" reads "<B>MP4".
    QTest::newRow("failed link, bold tag")
        << int(OpenFailure) << "vve-nothing://Cannot open <b>holiday</b>.mp4"
        << "\"vve-nothing://Cannot open <b>holiday</b>.mp4\"";
    QTest::newRow("failed link, image tag") << int(OpenFailure) << "vve-nothing://<img src=x>.mp4"
                                            << "\"vve-nothing://<img src=x>.mp4\"";
    QTest::newRow("application name") << int(DefaultAppName) << "<i>Editor</i>"
                                      << "<i>Editor</i> is not currently";
    QTest::newRow("extension") << int(DefaultAppExtension) << ".<b>mp4"
                               << "\"<B>MP4\" files";
    QTest::newRow("composed name with ampersand") << int(ComposedMessage) << "Tom & Jerry.mp4"
                                                  << "Cannot open Tom & Jerry.mp4";
    QTest::newRow("composed name with tags") << int(ComposedMessage) << "<b>holiday</b>.mp4"
                                             << "Cannot open <b>holiday</b>.mp4";
    QTest::newRow("composed name with entity") << int(ComposedMessage) << "a&lt;b.mp4"
                                               << "Cannot open a&lt;b.mp4";
}

void TstVorUi::outsideTextInBoxesShownAsWritten()
{
    QFETCH(int, kind);
    QFETCH(QString, outside);
    QFETCH(QString, shown);
    QString text;
    TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
        text = shownLabelText(box->textLabel());
        act(box, Escape);
    });
    bool remember = false;
    // Each kind raises one box through a different call; the answers are not checked here, only
    // the text shown.
    switch (kind) {
    case OpenFailure:
        QVERIFY(!m_ui->openLinkInSuitableApp(outside));
        break;
    case DefaultAppName:
        m_ui->askMakeDefaultApp(QStringLiteral(".mp4"), outside, &remember);
        break;
    case DefaultAppExtension:
        m_ui->askMakeDefaultApp(outside, QStringLiteral("Editor"), &remember);
        break;
    default:
        // The program's own markup with the outside name escaped into it, as a caller would
        // compose a message.
        m_ui->messageBox(QStringLiteral("Cannot open %1").arg(VorLabel::plainToHtml(outside)));
        break;
    }
    QVERIFY(driver.done());
    QVERIFY2(text.contains(shown), qPrintable(text));
}

void TstVorUi::openLinkInExplorer_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("opened");
    QTest::newRow("folder opens itself") << "Videos" << true << true << "Videos";
    QTest::newRow("file shows its folder") << "Videos/a b.mp4" << false << true << "Videos";
    // The "#" and "?" must stay part of the folder name rather than become a URL fragment or
    // query.
    QTest::newRow("folder named with # and ?") << "Clips #1?x" << true << true << "Clips #1?x";
    // An empty path and a path that does not exist both return false and open nothing.
    QTest::newRow("empty") << "" << false << false << "";
    QTest::newRow("missing") << "missing/none.mp4" << false << false << "";
}

void TstVorUi::openLinkInExplorer()
{
    QFETCH(QString, relative);
    QFETCH(bool, isFolder);
    QFETCH(bool, result);
    QFETCH(QString, opened);
    // Both folders are made for every row; mkpath succeeds when they already exist.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Videos"))));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Clips #1?x"))));
    QString path;
    if (!relative.isEmpty())
        path = isFolder || relative.startsWith(QLatin1String("missing")) ? m_dir.filePath(relative)
                                                                         : makeFile(relative);
    QCOMPARE(m_ui->openLinkInExplorer(path), result);
    if (opened.isEmpty()) {
        QVERIFY(m_catcher.urls.isEmpty());
        return;
    }
    QCOMPARE(m_catcher.urls.size(), 1);
    // The captured URL must name exactly one local path: the folder itself, or the folder holding
    // the file.
    QCOMPARE(m_catcher.urls.first().toLocalFile(),
             QFileInfo(m_dir.filePath(opened)).absoluteFilePath());
}

void TstVorUi::openFileNamesRemembersFirstFolder_data()
{
    QTest::addColumn<bool>("worker");
    QTest::addColumn<bool>("withInitialFolder");
    QTest::newRow("gui, remembered folder") << false << false;
    QTest::newRow("worker, remembered folder") << true << false;
    // An initial folder always overrides the remembered one, so a single thread is enough for that
    // case.
    QTest::newRow("gui, initial folder given") << false << true;
}

void TstVorUi::openFileNamesRemembersFirstFolder()
{
    QFETCH(bool, worker);
    QFETCH(bool, withInitialFolder);
    const QString start = QFileInfo(m_dir.filePath(QStringLiteral("Start"))).absoluteFilePath();
    QVERIFY(QDir().mkpath(start));
    m_settings->set_lastOpenFilePath(start);
    const QStringList files{makeFile(QStringLiteral("Clips/a.mp4")),
                            makeFile(QStringLiteral("Clips/b.mp4")),
                            makeFile(QStringLiteral("Clips/c.mp4"))};
    const QString initial =
        withInitialFolder ? QFileInfo(m_dir.filePath(QStringLiteral("Clips"))).absoluteFilePath()
                          : QString();
    QString shownFolder;
    TopLevelDriver<QFileDialog> driver([&](QFileDialog *dialog) {
        shownFolder = dialog->directory().absolutePath();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        // Three quoted absolute paths in the file name field select all three files at once.
        edit->setText(QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(files[0], files[1], files[2]));
        // Accepted by name through the meta-object, as the dialog's own button would.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QStringList chosen;
    runOn(worker, [&]() {
        chosen = m_ui->getOpenFileNames(QStringLiteral("Open"), QStringLiteral("Videos (*.mp4)"),
                                        initial);
    });
    QCOMPARE(chosen, files);
    // The dialog opens at the given folder, or else at the remembered one.
    QCOMPARE(shownFolder, withInitialFolder ? initial : start);
    QCOMPARE(m_settings->get_lastOpenFilePath(),
             withInitialFolder ? start : QFileInfo(files.first()).absolutePath());
}

void TstVorUi::existingDirectoryRemembersParent()
{
    const QString out = QFileInfo(m_dir.filePath(QStringLiteral("Videos/Out"))).absoluteFilePath();
    QVERIFY(QDir().mkpath(out));
    m_settings->set_lastOpenFilePath(m_dir.path());
    TopLevelDriver<QFileDialog> driver([&](QFileDialog *dialog) {
        // Folder picking shows folders only and does not resolve symlinks.
        QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
        QVERIFY(dialog->testOption(QFileDialog::DontResolveSymlinks));
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(out);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // cleanPath normalises the returned path, and the remembered folder becomes the chosen
    // folder's parent, Videos.
    QCOMPARE(QDir::cleanPath(m_ui->getExistingDirectory(QStringLiteral("Folder"))), out);
    QCOMPARE(m_settings->get_lastOpenFilePath(),
             QFileInfo(m_dir.filePath(QStringLiteral("Videos"))).absoluteFilePath());
}

void TstVorUi::saveFileNameStartsWithCandidate_data()
{
    QTest::addColumn<bool>("worker");
    QTest::newRow("gui") << false;
    QTest::newRow("worker") << true;
}

void TstVorUi::saveFileNameStartsWithCandidate()
{
    QFETCH(bool, worker);
    const QString folder = QFileInfo(m_dir.filePath(QStringLiteral("Exports"))).absoluteFilePath();
    QVERIFY(QDir().mkpath(folder));
    m_settings->set_lastOpenFilePath(folder);
    QString shownFolder;
    QString shownName;
    TopLevelDriver<QFileDialog> driver([&](QFileDialog *dialog) {
        shownFolder = dialog->directory().absolutePath();
        shownName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QString chosen;
    runOn(worker, [&]() {
        // The candidate name is prefilled in the file name field, and the dialog opens at the
        // remembered folder.
        chosen = m_ui->getSaveFileName(QStringLiteral("Save"), QStringLiteral("Video (*.mp4)"),
                                       QStringLiteral("My film.mp4"));
    });
    QCOMPARE(shownFolder, folder);
    QCOMPARE(shownName, QStringLiteral("My film.mp4"));
    QCOMPARE(chosen, folder + QStringLiteral("/My film.mp4"));
    // Saving into the remembered folder leaves the setting as it was.
    QCOMPARE(m_settings->get_lastOpenFilePath(), folder);
}

void TstVorUi::cancelledDialogRemembersNothing()
{
    m_settings->set_lastOpenFilePath(m_dir.path());
    QSignalSpy changed(m_settings, &VorSettings::lastOpenFilePathChanged);
    // A rejected dialog returns an empty name, neither changes the remembered folder nor emits
    // lastOpenFilePathChanged.
    TopLevelDriver<QFileDialog> driver([](QFileDialog *dialog) { dialog->reject(); });
    QVERIFY(m_ui->getOpenFileName(QStringLiteral("Open"), QString()).isEmpty());
    QVERIFY(driver.done());
    QCOMPARE(m_settings->get_lastOpenFilePath(), m_dir.path());
    QCOMPARE(changed.count(), 0);
}

void TstVorUi::fullWidthParenthesesFilter()
{
    QStringList filters;
    TopLevelDriver<QFileDialog> driver([&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        dialog->reject();
    });
    // Full-width parentheses U+FF08 and U+FF09 in the filter string must reach the dialog as ASCII
    // parentheses.
    m_ui->getOpenFileName(QStringLiteral("Open"),
                          QStringLiteral("Videos \uFF08*.mp4 *.mkv\uFF09;;All \uFF08*\uFF09"),
                          m_dir.path());
    QCOMPARE(filters,
             (QStringList{QStringLiteral("Videos (*.mp4 *.mkv)"), QStringLiteral("All (*)")}));
}

void TstVorUi::fileDialogsTakeStyleAndRoom_data()
{
    // Selects one of the four file dialog calls in the switch below.
    QTest::addColumn<int>("call");
    QTest::newRow("open file") << 0;
    QTest::newRow("open files") << 1;
    QTest::newRow("folder") << 2;
    QTest::newRow("save file") << 3;
}

// Qt's own file dialog over the style's windows: the style's dialog colours, not the light
// default, and room for a folder's contents, centred over the window and on the screen.
void TstVorUi::fileDialogsTakeStyleAndRoom()
{
    QFETCH(int, call);
    QWidget owner;
    // An active owner window on screen gives the dialog a window to be centred over.
    owner.setGeometry(40, 30, 500, 360);
    owner.show();
    owner.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    const VorStyle *style = VorStyle::instance();
    QPalette shown;
    QRect geometry;
    TopLevelDriver<QFileDialog> driver([&](QFileDialog *dialog) {
        shown = dialog->palette();
        geometry = dialog->geometry();
        dialog->reject();
    });
    const QString title = QStringLiteral("Choose");
    switch (call) {
    case 0:
        m_ui->getOpenFileName(title, QString(), m_dir.path());
        break;
    case 1:
        m_ui->getOpenFileNames(title, QString(), m_dir.path());
        break;
    case 2:
        m_ui->getExistingDirectory(title, m_dir.path());
        break;
    default:
        m_ui->getSaveFileName(title, QString(), QStringLiteral("a.mp4"), m_dir.path());
        break;
    }
    QVERIFY2(driver.done(), "no file dialog was shown");
    // Window, text and highlight colours come from the style's color(5), textColor() and color(0).
    QCOMPARE(shown.color(QPalette::Window), style->color(5));
    QCOMPARE(shown.color(QPalette::WindowText), style->textColor());
    QCOMPARE(shown.color(QPalette::Highlight), style->color(0));
    const QRect area = owner.screen()->availableGeometry();
    QVERIFY2(area.contains(geometry), qPrintable(QStringLiteral("%1,%2 %3x%4 off screen")
                                                     .arg(geometry.x())
                                                     .arg(geometry.y())
                                                     .arg(geometry.width())
                                                     .arg(geometry.height())));
    // Most of the screen (800x600 here) where Qt chose 630x420 by itself.
    QVERIFY2(geometry.width() >= area.width() * 0.85 && geometry.height() >= area.height() * 0.85,
             qPrintable(QStringLiteral("%1x%2").arg(geometry.width()).arg(geometry.height())));
}

void TstVorUi::mainWindowFollowsSecondInstance()
{
    auto *app = qobject_cast<SingleInstanceApp *>(qApp);
    QVERIFY(app);
    QSignalSpy created(m_ui, &VorUi::mainWindowCreated);
    // The main window is created hidden, and mainWindowCreated is emitted once.
    m_ui->createMainWindowIfNotExists();
    QPointer<VorWindow> window = m_ui->mainWindow();
    QVERIFY(window);
    QCOMPARE(created.count(), 1);
    QVERIFY(!window->isVisible());
    // A message from a second instance shows the existing window.
    emit app->messageReceived(QString());
    QVERIFY(window->isVisible());

    // A second start after the window was destroyed changes nothing.
    delete window.data();
    QVERIFY(!m_ui->mainWindow());
    // mainWindows counts created main windows; it must not grow once the window has been
    // destroyed.
    const int windows = m_ui->mainWindows;
    emit app->messageReceived(QStringLiteral("again"));
    QCOMPARE(m_ui->mainWindows, windows);
    QVERIFY(!m_ui->mainWindow());
}

void TstVorUi::askMakeDefaultApp_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("answer");
    // Button 2 is yes, button 1 is no, and Escape counts as no.
    QTest::newRow("yes") << int(Click2) << true;
    QTest::newRow("no") << int(Click1) << false;
    QTest::newRow("escape") << int(Escape) << false;
}

void TstVorUi::askMakeDefaultApp()
{
    QFETCH(int, action);
    QFETCH(bool, answer);
    QString text;
    TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
        text = box->textLabel()->text();
        act(box, action);
    });
    // The driver never touches the check box, so the remember flag passed in as true stays true
    // whatever the answer.
    bool remember = true;
    QCOMPARE(m_ui->askMakeDefaultApp(QStringLiteral(".mp4"), QStringLiteral("Editor"), &remember),
             answer);
    // The text names the application and the extension without its dot, upper-cased.
    QVERIFY2(text.contains(QStringLiteral("Editor is not currently your default app to process")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("MP4")), qPrintable(text));
    QVERIFY(remember);
}

void TstVorUi::defaultIconsExist()
{
    // The qualified calls run VorUi's own versions, not any override in TestUi.
    for (const char *path : {m_ui->VorUi::infoIconPath(), m_ui->VorUi::questionIconPath(),
                             m_ui->VorUi::alertIconPath()}) {
        const QString plain = QString::fromLatin1(path);
        QVERIFY2(!QImage(plain).isNull(), path);
        QString doubled = plain;
        doubled.insert(doubled.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        const QImage big(doubled);
        QVERIFY2(!big.isNull(), qPrintable(doubled));
        QCOMPARE(big.size(), QImage(plain).size() * 2);
    }
}

void TstVorUi::trayIconMadeOnceAsChild()
{
    // Repeated calls return the same tray icon, owned by the VorUi as a child.
    VorTrayIcon *tray = m_ui->trayIcon();
    QVERIFY(tray);
    QCOMPARE(tray->parent(), m_ui);
    QCOMPARE(m_ui->trayIcon(), tray);
}

int main(int argc, char **argv)
{
    // The application must be a SingleInstanceApp so that the qobject_cast in
    // mainWindowFollowsSecondInstance succeeds; main is written by hand for that reason.
    SingleInstanceApp app(argc, argv);
    TstVorUi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vorui.moc"
