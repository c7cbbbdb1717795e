/*
 * A Qt Test suite for the main window's title bar. It checks that the title text follows the
 * project, that a language change retranslates the window's texts, and that the update notice
 * shows or hides by comparing the running and announced versions and by the checker setting. It
 * also checks which changelog addresses the notice's link may open. init resets the version and
 * update settings, and each test then builds a fresh window with makeWindow. cleanup closes that
 * window, waits until it is gone, drops the current document and clears the caught URLs. URL
 * openings for http, https and file go to a catcher, so nothing leaves the test.
 */
#include "../document/common/doctestsupport.h"
#include "document/document.h"
#include "mainwindowtestsupport.h"
#include "ui/player/player.h"
#include "ui/widgets/abstracttimelinewidget.h"
#include "ui/widgets/pagetoolbar.h"
#include "urlcatcher.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QTranslator>
#include <QUndoStack>
#include <QtTest>

using namespace MainWindowTest;

namespace {

// A language in which every text of the window's contexts is marked, so that a text left
// untranslated shows.
class MarkingTranslator : public QTranslator
{
public:
    // An empty result means no translation, so Qt keeps the source text. Only texts of contexts
    // beginning with "MainWindow_" change, and each is wrapped in angle brackets, so "Back"
    // becomes "<Back>".
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        const QByteArray c(context);
        if (!c.startsWith("MainWindow_") || !sourceText || !*sourceText)
            return QString();
        return QStringLiteral("<%1>").arg(QString::fromUtf8(sourceText));
    }
};

} // namespace

class TstMainWindowTitle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void titleFollowsTheProject();
    void languageChangesEveryText_data();
    void languageChangesEveryText();
    void updateNoticeComparesVersions_data();
    void updateNoticeComparesVersions();
    void disabledCheckerHidesTheNotice();
    void changelogOpensOnlyWebAddresses_data();
    void changelogOpensOnlyWebAddresses();

    void screenshots();

private:
    void makeWindow();
    QLabel *updateLabel() const { return m_window->findChild<QLabel *>("UpdateLabel"); }
    VorSettings *settings() const { return VorApplication::instance()->settings(); }

    // Guarded pointers become null once their object is deleted, which lets cleanup wait for the
    // closed window to disappear.
    QPointer<MainWindow> m_window;
    QPointer<Document> m_doc;
    // Records every URL handed to QDesktopServices for the registered schemes; cleanup empties it
    // so each test starts at zero.
    UrlCatcher m_catcher;
};

void TstMainWindowTitle::initTestCase()
{
    // The file scheme is caught too, so a local address that got through would show up as a
    // recorded URL instead of opening.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_catcher, "open");
}

void TstMainWindowTitle::init()
{
    // Fixing the version keeps the expected title "Vornaxa Video Editor 2.4.5"; tests may override
    // it before makeWindow.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4.5"));
    settings()->set_updateCheckerEnabled(true);
    // With no announced version the notice stays hidden unless a test sets one.
    settings()->set_updateCheckerShowedVersion(QString());
}

void TstMainWindowTitle::cleanup()
{
    if (m_window) {
        m_window->close();
        // The pointer must turn null within the timeout, so a closed window that is not deleted
        // fails the test here.
        QTRY_VERIFY(!m_window);
    }
    Application::instance()->setCurrentDocument(nullptr);
    delete m_doc.data();
    m_catcher.urls.clear();
}

void TstMainWindowTitle::makeWindow()
{
    m_doc = DocTest::newProject(nullptr, Enums::Simple);
    m_window = createMainWindow();
    QVERIFY(m_window);
    // The window may pick up the document later, so the check retries until it matches.
    QTRY_COMPARE(m_window->document(), m_doc.data());
}

void TstMainWindowTitle::titleFollowsTheProject()
{
    makeWindow();
    QLabel *title = m_window->titleBar()->titleLabel();
    QVERIFY(m_doc->title().isEmpty());
    QCOMPARE(title->text(), QStringLiteral("Vornaxa Video Editor 2.4.5"));
    m_doc->setTitle(QStringLiteral("Holiday"));
    // A non-empty project title only appends the separator after the version; clearing it restores
    // the bare text.
    QCOMPARE(title->text(), QStringLiteral("Vornaxa Video Editor 2.4.5  -"));
    m_doc->setTitle(QString());
    QCOMPARE(title->text(), QStringLiteral("Vornaxa Video Editor 2.4.5"));
}

void TstMainWindowTitle::languageChangesEveryText_data()
{
    QTest::addColumn<bool>("noticeShown");
    QTest::newRow("notice shown") << true;
    QTest::newRow("notice hidden") << false;
}

void TstMainWindowTitle::languageChangesEveryText()
{
    QFETCH(bool, noticeShown);
    // "2.5" is newer than the running 2.4.5, so the notice shows; the equal "2.4.5" hides it.
    settings()->set_updateCheckerShowedVersion(noticeShown ? QStringLiteral("2.5")
                                                           : QStringLiteral("2.4.5"));
    makeWindow();
    // Adds a 2-second colour clip and changes its Volume through the undo stack, so the undo
    // button has an "Undo: ..." tooltip to check after retranslation.
    m_doc->setClipPropertyUndoable(m_doc->addClip(Enums::ColorClip, m_doc->mainVideoTrack(true),
                                                  QStringLiteral("{color}"), Time(),
                                                  DocTest::sec(2)),
                                   QStringLiteral("Volume"), 0.5);
    QCOMPARE(!updateLabel()->isHidden(), noticeShown);

    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // As the UI root does when the user picks another language.
    VorUi::instance()->translateUi();
    QCoreApplication::removeTranslator(&translator);

    // Only the product name is translated; the version is appended outside the marked text.
    QCOMPARE(m_window->titleBar()->titleLabel()->text(),
             QStringLiteral("<Vornaxa Video Editor> 2.4.5"));
    QCOMPARE(m_window->findChild<QWidget *>("BackButton")->toolTip(), QStringLiteral("<Back>"));
    QCOMPARE(m_window->findChild<QWidget *>("SettingsButton")->toolTip(),
             QStringLiteral("<Application settings>"));
    QCOMPARE(m_window->findChild<QWidget *>("HelpButton")->toolTip(),
             QStringLiteral("<Show online help>"));
    for (const char *text : {"My projects", "Export video", "General", "Audio", "Trim", "Duration",
                             "Motion", "Offset", "Crop", "Text", "Filters", "Split", "Clear all"}) {
        QVERIFY2(buttonWithText(m_window, QStringLiteral("<%1>").arg(QLatin1String(text))), text);
    }
    // The notice's text changes whether or not it shows, and stays a link.
    QVERIFY2(updateLabel()->text().contains(QLatin1String("&lt;Update available&gt;</a>")),
             qPrintable(updateLabel()->text()));
    QCOMPARE(!updateLabel()->isHidden(), noticeShown);
    // The undo tooltip is translated as a whole.
    QList<VorButton *> untitled;
    QLayout *toolbar =
        m_window->findChild<AbstractTimelineWidget *>("TimelineWidget")->toolbar()->layout();
    // Collects the toolbar buttons without text; exactly two are expected, and the first is taken
    // to be undo.
    for (int i = 0; i < toolbar->count(); ++i) {
        auto *b = qobject_cast<VorButton *>(toolbar->itemAt(i)->widget());
        if (b && b->text().isEmpty())
            untitled << b;
    }
    QCOMPARE(untitled.size(), 2);
    QVERIFY2(untitled.first()->toolTip().startsWith(QLatin1String("<Undo: ")),
             qPrintable(untitled.first()->toolTip()));

    // Back to the source language.
    VorUi::instance()->translateUi();
    QCOMPARE(m_window->titleBar()->titleLabel()->text(),
             QStringLiteral("Vornaxa Video Editor 2.4.5"));
    QVERIFY(updateLabel()->text().contains(QLatin1String(">Update available</a>")));
}

void TstMainWindowTitle::updateNoticeComparesVersions_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<bool>("shown");
    // Segments compare as numbers, so 10 ranks above 9 here, and "1.2" equals "1.2.0" because a
    // missing segment counts as zero.
    QTest::newRow("newer by segments") << "1.2.9"
                                       << "1.2.10" << true;
    QTest::newRow("newer minor") << "1.2.9"
                                 << "1.3" << true;
    QTest::newRow("equal") << "1.2.9"
                           << "1.2.9" << false;
    QTest::newRow("equal with a zero") << "1.2"
                                       << "1.2.0" << false;
    QTest::newRow("running with a zero") << "1.2.0"
                                         << "1.2" << false;
    QTest::newRow("older") << "1.2.10"
                           << "1.2.9" << false;
    QTest::newRow("nothing announced") << "1.2.9"
                                       << "" << false;
    // Text that is not a version, like markup or an empty string, never shows the notice.
    QTest::newRow("text from the network") << "1.2.9"
                                           << "<b>9</b>" << false;
}

void TstMainWindowTitle::updateNoticeComparesVersions()
{
    QFETCH(QString, running);
    QFETCH(QString, announced);
    QFETCH(bool, shown);
    QCoreApplication::setApplicationVersion(running);
    settings()->set_updateCheckerShowedVersion(announced);
    makeWindow();
    QCOMPARE(!updateLabel()->isHidden(), shown);
    if (shown) {
        // The link colour comes from style colour 22, so the expected markup is built with that
        // colour's name.
        const QString colour = VorStyle::instance()->color(22).name();
        QCOMPARE(updateLabel()->text(),
                 QStringLiteral("&nbsp;&nbsp;<a href='link' style='color: %1; text-decoration: "
                                "underline;'>Update available</a>&nbsp;&nbsp;&nbsp;-")
                     .arg(colour));
    }
    // The announcement changes while the window runs.
    settings()->set_updateCheckerShowedVersion(QString());
    // The label follows the setting while the window runs; no rebuild is needed to hide or show
    // it.
    QVERIFY(updateLabel()->isHidden());
    settings()->set_updateCheckerShowedVersion(announced);
    QCOMPARE(!updateLabel()->isHidden(), shown);
}

void TstMainWindowTitle::disabledCheckerHidesTheNotice()
{
    settings()->set_updateCheckerShowedVersion(QStringLiteral("2.5"));
    // A disabled checker hides the notice even though "2.5" is announced.
    settings()->set_updateCheckerEnabled(false);
    makeWindow();
    QVERIFY(updateLabel()->isHidden());
    // Enabled again, the notice shows without a restart.
    settings()->set_updateCheckerEnabled(true);
    QVERIFY(!updateLabel()->isHidden());
    settings()->set_updateCheckerEnabled(false);
    QVERIFY(updateLabel()->isHidden());
}

void TstMainWindowTitle::changelogOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    // Only http and https addresses reach the handler; a file URL, a bare path and an empty string
    // are refused even though file has a catcher.
    QTest::newRow("https") << "https://updates.example.org/changes" << true;
    QTest::newRow("http") << "http://updates.example.org/changes" << true;
    QTest::newRow("local file") << "file:///etc/hostname" << false;
    QTest::newRow("plain path") << "/etc/hostname" << false;
    QTest::newRow("empty") << "" << false;
}

void TstMainWindowTitle::changelogOpensOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    // No check address: the checker sends nothing.
    VorApplication::instance()->initUpdateChecker(QStringLiteral("editor"), QString(), address,
                                                  QString());
    // "9.0" is above the running version, so the notice shows and its link can be activated.
    settings()->set_updateCheckerShowedVersion(QStringLiteral("9.0"));
    makeWindow();
    QVERIFY(!updateLabel()->isHidden());
    // Emitting the signal stands in for a click on the label's only link, whose href is "link".
    emit updateLabel()->linkActivated(QStringLiteral("link"));
    QCOMPARE(m_catcher.urls.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(m_catcher.urls.first(), QUrl(address));
}

void TstMainWindowTitle::screenshots()
{
    settings()->set_updateCheckerShowedVersion(QStringLiteral("2.5"));
    makeWindow();
    m_doc->setTitle(QStringLiteral("Summer trip"));
    m_window->showAndActivate(VorWindow::NoChange, false);
    QVERIFY(QTest::qWaitForWindowExposed(m_window, TestWaits::kCeilingMs));
    // A short wait after exposure lets pending painting finish before the grab.
    QTest::qWait(100);
    const QImage shot = m_window->grab().toImage();
    QVERIFY(!shot.isNull());
    // The rounded device pixel ratio goes into the name, so a ratio of 2 gives
    // mainwindow_update_notice_2x.png.
    QVERIFY(shot.save(QStringLiteral("%1/mainwindow_update_notice_%2x.png")
                          .arg(QStringLiteral(VVE_SCREENSHOT_DIR))
                          .arg(qRound(m_window->devicePixelRatioF()))));
}

// Expands to the test's entry point; the moc include below is needed because the Q_OBJECT class is
// defined in this .cpp.
VVE_MAINWINDOW_TEST_MAIN(TstMainWindowTitle)
#include "tst_mainwindowtitle.moc"
