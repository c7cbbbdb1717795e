/*
 * Tests three line-edit widgets: the name FileNameLineEdit makes up and the hint it shows for bad
 * names, the focus requests EditableLabel sends on Escape, on Return and on a press elsewhere, and
 * how FolderLineEdit cleans up paths, refuses missing ones, opens the folder from its button and
 * colours its background for each mode. The helpers read the hint back from the parent's labels,
 * make empty files, send presses through the window handle, and show a window and wait for focus.
 * Focus tests stop early unless showAndFocus succeeds, because key and press events only reach an
 * active window. main points the session bus at a socket that does not exist, so the folder button
 * ends up opening a file URL, which a UrlCatcher registered with QDesktopServices receives.
 */
#include "programuitestapp.h"
#include "ui/widgets/editablelabel.h"
#include "ui/widgets/filenamelineedit.h"
#include "ui/widgets/folderlineedit.h"
#include "urlcatcher.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The hint lives beside the edit, in its parent.
QString hintOf(QWidget *parent)
{
    // Returns the text of the first VorLabel among all of the parent's descendants that has any
    // text, so an empty result means no label shows a hint; this assumes no other VorLabel under
    // the parent holds text.
    const QList<VorLabel *> labels = parent->findChildren<VorLabel *>();
    for (VorLabel *label : labels) {
        if (!label->text().isEmpty())
            return label->text();
    }
    return QString();
}

bool makeEmptyFile(const QString &path)
{
    QFile out(path);
    // Opening for writing creates a zero-length file, and the QFile destructor closes it; the
    // result is false if, for example, the folder does not exist.
    return out.open(QIODevice::WriteOnly);
}

// Through the window system, as a real press arrives: the program-wide watcher sees windows.
void pressOn(QWidget *widget, const QPoint &position)
{
    QWindow *window = widget->window()->windowHandle();
    // QTest::mousePress on a QWindow takes window coordinates, so the widget-local point is mapped
    // first: (20, 15) on a label placed at (10, 10) becomes (30, 25).
    const QPoint inWindow = widget->mapTo(widget->window(), position);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow);
}

// Returns false if the window is not active, or the target has no focus, within
// TestWaits::kCeilingMs, so callers wrap it in QVERIFY.
bool showAndFocus(QWidget *window, QWidget *target)
{
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, TestWaits::kCeilingMs))
        return false;
    // hasFocus is only true once the widget's window is active, which is why focus is set after
    // the wait for activation.
    target->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([target] { return target->hasFocus(); }, TestWaits::kCeilingMs);
}

} // namespace

class tst_LineEditors : public QObject
{
    Q_OBJECT

private slots:
    void initialName_data();
    void initialName();
    void hintAndValidity_data();
    void hintAndValidity();
    void escapeRestoresFocusInText();
    void returnAsksToDropFocus();
    void pressOutsideAsksToDropFocus_data();
    void pressOutsideAsksToDropFocus();
    void folderSetPath_data();
    void folderSetPath();
    void folderMissingPathKeepsPrevious_data();
    void folderMissingPathKeepsPrevious();
    void folderButtonShowsFolder();
    void folderModeBackground();
};

void tst_LineEditors::initialName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The regex matches yyyy-MM-dd_hh-mm-ss, which is 19 characters (4+1+2+1+2+1+2+1+2+1+2), the
    // length initialName later cuts off with right(19).
    const QString stamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d");
    QTest::newRow("given name") << "Holiday" << QStringLiteral("Holiday ") + stamp;
    QTest::newRow("name with spaces") << "My trip" << QStringLiteral("My trip ") + stamp;
    // With an empty name the prefix becomes Video_project_, joined to the stamp by an underscore
    // rather than a space.
    QTest::newRow("empty") << "" << QStringLiteral("Video_project_") + stamp;
}

void tst_LineEditors::initialName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    FileNameLineEdit edit(name);
    // anchoredPattern makes the regex cover the whole text, so any extra character before or after
    // the stamp fails the row.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(expected));
    QVERIFY2(pattern.match(edit.text()).hasMatch(), qPrintable(edit.text()));
    QVERIFY(edit.isValid());
    const QDateTime stamp =
        QDateTime::fromString(edit.text().right(19), QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    QVERIFY(stamp.isValid());
    // Allowing an hour either way keeps slow runs passing, while a stamp that parses but comes
    // from some other time still fails.
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 3600);
}

void tst_LineEditors::hintAndValidity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("hint");
    // Each bad symbol is named once, in a fixed list order rather than in the order it appears:
    // "a?b:c" lists ":" before "?".
    QTest::newRow("question then colon") << "a?b:c" << false << "Unacceptable symbols: :, ?";
    QTest::newRow("repeated symbols named once")
        << "a??b::c?" << false << "Unacceptable symbols: :, ?";
    QTest::newRow("all nine in list order")
        << "*?|\\\":></x" << false << "Unacceptable symbols: /, <, >, :, \", \\, |, ?, *";
    // An empty text is valid and shows no hint.
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("plain name") << "holiday 2026" << true << "";
    // Dots are allowed anywhere unless the whole name is just one or two dots; "..." and ".clip"
    // pass.
    QTest::newRow("dots inside") << "a..b" << true << "";
    QTest::newRow("three dots") << "..." << true << "";
    QTest::newRow("hidden-style name") << ".clip" << true << "";
    // "." and ".." get a different message, "Unacceptable name", rather than a list of symbols.
    QTest::newRow("single dot") << "." << false << "Unacceptable name: .";
    QTest::newRow("two dots") << ".." << false << "Unacceptable name: ..";
    // A control character is written as U+ followed by four upper-case hex digits.
    QTest::newRow("tab") << "a\tb" << false << "Unacceptable symbols: U+0009";
    // Printable symbols come before control characters, and the two newlines are named only once.
    QTest::newRow("newline and colon") << "a\nb:\n" << false << "Unacceptable symbols: :, U+000A";
    // The literal is split because \x takes in every hex digit after it, and "b" is a hex digit.
    QTest::newRow("escape and delete") << QStringLiteral("a\x1b"
                                                         "b\x7f")
                                       << false << "Unacceptable symbols: U+001B, U+007F";
}

void tst_LineEditors::hintAndValidity()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, hint);
    QWidget parent;
    // Because the edit starts from a valid name, each invalid row is one change from valid to
    // invalid: the spy sees exactly one emission for invalid rows and none for valid ones.
    auto *edit = new FileNameLineEdit(QStringLiteral("start"), &parent);
    QVERIFY(edit->isValid());
    QSignalSpy validity(edit, &VorLineEdit::isValidChanged);
    edit->setText(text);
    QCOMPARE(edit->isValid(), valid);
    QCOMPARE(hintOf(&parent), hint);
    // The signal tells the owner exactly when the verdict changed.
    QCOMPARE(validity.count(), valid ? 0 : 1);
    if (!valid) {
        QCOMPARE(validity.first().first().toBool(), false);
        // Going back to a valid name should give a second emission, carrying true, and remove the
        // hint.
        edit->setText(QStringLiteral("fine"));
        QCOMPARE(validity.count(), 2);
        QCOMPARE(validity.last().first().toBool(), true);
        QVERIFY(edit->isValid());
        QCOMPARE(hintOf(&parent), QString());
    }
}

void tst_LineEditors::escapeRestoresFocusInText()
{
    QWidget window;
    auto *label = new EditableLabel(&window);
    label->setText(QStringLiteral("Title"));
    // A second focusable child gives focus somewhere else to go, so the check that the label keeps
    // focus after Escape actually tests something.
    auto *other = new QLineEdit(&window);
    other->move(0, 60);
    QVERIFY(showAndFocus(&window, label));
    // savedText holds the text from before editing began, here the text set before focus.
    QCOMPARE(label->savedText(), QStringLiteral("Title"));
    QTest::keyClicks(label, QStringLiteral(" changed"));
    QCOMPARE(label->text(), QStringLiteral("Title changed"));
    // The spies are made after typing so they only see what Escape does; Escape is expected to put
    // "Title" back without emitting textChanged.
    QSignalSpy changed(label, &QLineEdit::textChanged);
    QSignalSpy clear(label, &EditableLabel::clearFocusRequest);
    QTest::keyClick(label, Qt::Key_Escape);
    QCOMPARE(label->text(), QStringLiteral("Title"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(clear.count(), 1);
    // The label asks; it does not drop the focus itself.
    QVERIFY(label->hasFocus());
}

void tst_LineEditors::returnAsksToDropFocus()
{
    QWidget window;
    auto *label = new EditableLabel(&window);
    new QLineEdit(&window);
    // Connecting the request to clearFocus makes it really drop the focus, as the label's owner
    // would.
    connect(label, &EditableLabel::clearFocusRequest, label, &QWidget::clearFocus);
    QVERIFY(showAndFocus(&window, label));
    QSignalSpy focused(label, &EditableLabel::focused);
    // Focus is cleared and set again after the spy exists, so the focused signal is counted
    // exactly once.
    label->clearFocus();
    label->setFocus(Qt::OtherFocusReason);
    QCOMPARE(focused.count(), 1);
    QTest::keyClicks(label, QStringLiteral("abc"));
    QTest::keyClick(label, Qt::Key_Return);
    QVERIFY(!label->hasFocus());
    QCOMPARE(label->text(), QStringLiteral("abc"));
    // After Return the typed text stays and the cursor goes back to position 0.
    QCOMPARE(label->cursorPosition(), 0);
}

void tst_LineEditors::pressOutsideAsksToDropFocus_data()
{
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("otherWindow");
    QTest::addColumn<int>("requests");
    QTest::newRow("inside the label") << true << false << 0;
    QTest::newRow("beside it in its window") << false << false << 1;
    QTest::newRow("in another window of the program") << false << true << 1;
}

void tst_LineEditors::pressOutsideAsksToDropFocus()
{
    QFETCH(bool, inside);
    QFETCH(bool, otherWindow);
    QFETCH(int, requests);
    QWidget window;
    window.resize(300, 200);
    auto *label = new EditableLabel(&window);
    label->setGeometry(10, 10, 200, 30);
    auto *beside = new QWidget(&window);
    beside->setGeometry(10, 100, 200, 60);
    QWidget second;
    second.resize(200, 100);
    second.move(400, 300);
    if (otherWindow)
        second.show();
    QVERIFY(showAndFocus(&window, label));
    QSignalSpy clear(label, &EditableLabel::clearFocusRequest);
    // The press goes to the label itself, to the second top-level window, or to the sibling widget
    // below the label.
    QWidget *target = inside ? static_cast<QWidget *>(label) : otherWindow ? &second : beside;
    // (20, 15) lies inside every target: the label is 200x30, the sibling 200x60 and the second
    // window 200x100.
    pressOn(target, QPoint(20, 15));
    QCOMPARE(clear.count(), requests);
    // Once the focus is gone, a press elsewhere asks for nothing.
    label->clearFocus();
    QTRY_VERIFY(!label->hasFocus());
    clear.clear();
    pressOn(beside, QPoint(5, 5));
    QCOMPARE(clear.count(), 0);
}

void tst_LineEditors::folderSetPath_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("file");
    QTest::addColumn<QString>("shown");
    QTest::newRow("show folder: folder") << int(FolderLineEdit::ShowFolder) << false << "sub";
    QTest::newRow("show folder: file shows its folder")
        << int(FolderLineEdit::ShowFolder) << true << "sub";
    QTest::newRow("choose folder") << int(FolderLineEdit::ChooseFolder) << false << "sub";
    QTest::newRow("choose file") << int(FolderLineEdit::ChooseFile) << true << "sub/clip.mp4";
}

void tst_LineEditors::folderSetPath()
{
    QFETCH(int, mode);
    QFETCH(bool, file);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    const QString filePath = dir.filePath(QStringLiteral("sub/clip.mp4"));
    QVERIFY(makeEmptyFile(filePath));
    // A path given in a roundabout way still shows as its plain absolute form with "/".
    const QString given = file ? dir.filePath(QStringLiteral("sub/../sub/clip.mp4"))
                               : dir.filePath(QStringLiteral("sub"));
    FolderLineEdit edit(mode, given);
    const QString expected = QDir::cleanPath(dir.filePath(shown));
    // cleanPath on both sides removes differences in separators and redundant segments, so only
    // the path itself is compared.
    QCOMPARE(QDir::cleanPath(edit.path()), expected);
    QVERIFY(!edit.path().contains(QLatin1Char('\\')));
    QCOMPARE(edit.mode(), mode);
    // In every mode the edit is read-only and cannot take focus.
    QVERIFY(edit.isReadOnly());
    QCOMPARE(edit.focusPolicy(), Qt::NoFocus);
}

void tst_LineEditors::folderMissingPathKeepsPrevious_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("show folder") << int(FolderLineEdit::ShowFolder);
    QTest::newRow("choose folder") << int(FolderLineEdit::ChooseFolder);
    QTest::newRow("choose file") << int(FolderLineEdit::ChooseFile);
}

void tst_LineEditors::folderMissingPathKeepsPrevious()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    FolderLineEdit edit(mode, dir.path());
    const QString before = edit.path();
    QCOMPARE(before, dir.path());
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    // setPath returns false for a path that does not exist and for an empty string, and leaves
    // both the text and the spy untouched.
    QVERIFY(!edit.setPath(dir.filePath(QStringLiteral("missing/none.mp4"))));
    // A cancelled dialog answers an empty string.
    QVERIFY(!edit.setPath(QString()));
    QCOMPARE(edit.path(), before);
    QCOMPARE(changed.count(), 0);
    // The stored path stays too: the folder button still shows the old one.
    UrlCatcher catcher;
    // The handler sends every file URL opened through QDesktopServices to the catcher's "open"
    // slot instead of the system.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    if (mode == FolderLineEdit::ShowFolder) {
        // Emitting clicked directly runs the connected slot without any mouse input.
        emit edit.folderButton()->clicked();
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first().toLocalFile(), dir.path());
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void tst_LineEditors::folderButtonShowsFolder()
{
    QTemporaryDir dir;
    const QString filePath = dir.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(makeEmptyFile(filePath));
    // In ShowFolder mode a file path is stored as its containing folder.
    FolderLineEdit edit(FolderLineEdit::ShowFolder, filePath);
    QCOMPARE(edit.path(), dir.path());
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    // Without a file manager on the session bus (main points it nowhere) the shell layer opens
    // the file's folder.
    emit edit.folderButton()->clicked();
    // The handler is removed before the checks, so a failing QCOMPARE does not leave it installed
    // for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first().toLocalFile(), dir.path());
}

void tst_LineEditors::folderModeBackground()
{
    QTemporaryDir dir;
    FolderLineEdit edit(FolderLineEdit::ChooseFolder, dir.path());
    // The ChooseFolder background is kept so it can be compared with ChooseFile later; both
    // choosing modes should share it.
    const QColor chosen = edit.palette().color(edit.backgroundRole());
    edit.setMode(FolderLineEdit::ShowFolder);
    QCOMPARE(edit.palette().color(edit.backgroundRole()), QColor(Qt::transparent));
    // 7 is not a named mode, yet mode() reports it as it is, and the background is transparent as
    // in ShowFolder.
    edit.setMode(7);
    QCOMPARE(edit.mode(), 7);
    QCOMPARE(edit.palette().color(edit.backgroundRole()), QColor(Qt::transparent));
    edit.setMode(FolderLineEdit::ChooseFile);
    QCOMPARE(edit.palette().color(edit.backgroundRole()), chosen);
    // Another mode stores the path but leaves the text.
    QTemporaryDir other;
    edit.setMode(7);
    QVERIFY(edit.setPath(other.path()));
    // setPath reports success, but path() still gives the first folder.
    QCOMPARE(edit.path(), dir.path());
}

int main(int argc, char **argv)
{
    // No file manager of this machine answers the folder button.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    return ProgramUiTestApp::exec<tst_LineEditors>(argc, argv, QStringLiteral("tst_lineeditors"));
}

#include "tst_lineeditors.moc"
