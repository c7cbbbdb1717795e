/*
 * Tests the project package export and import dialogs against folders whose free space the test
 * controls by replacing the volume space source. initTestCase creates two temporary folders and
 * installs a lambda that answers each free-space query by path prefix and counts the queries. init
 * resets both free amounts and the counter before every test function. Tests drive the folder,
 * file and name edits, then read back mode buttons and labels, the export or import button and the
 * stored folder settings. Some tests reset a shared folder setting to the large folder at the end
 * so the next test starts there again.
 */
#include "myvideostestsupport.h"
#include "project/documentsstorage.h"
#include "shared/fileutils.h"
#include "topleveldriver.h"
#include "ui/myvideos/exportdocumentdialog.h"
#include "ui/myvideos/importdocumentdialog.h"
#include "ui/myvideos/volumespace.h"
#include "ui/widgets/filenamelineedit.h"
#include "ui/widgets/folderlineedit.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QDir>
#include <QLabel>
#include <QPainter>

using namespace MyVideosTest;

namespace {

// Mode keys are kept as int so they can be passed to setModeSizes, modeButton and modeLabel, and
// can also fill the int "checked" data column, where -1 means no mode is chosen.
constexpr int kFull = DocumentsStorage::Full;
constexpr int kUsed = DocumentsStorage::UsedOnly;

} // namespace

// The package export and import dialogs over fake volumes: each test folder is a volume whose
// free space the test chooses.
class TestProjectDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        m_small = m_files.filePath(QStringLiteral("small"));
        m_large = m_files.filePath(QStringLiteral("large"));
        QVERIFY(QDir().mkpath(m_small) && QDir().mkpath(m_large));
        // The lambda captures this, so cleanupTestCase must install an empty source before the
        // object goes away. A path under m_small gets m_smallFree; every other path, including any
        // default folder, gets m_largeFree.
        VolumeSpace::setSource([this](const QString &path) {
            ++m_asked;
            return path.startsWith(m_small) ? m_smallFree : m_largeFree;
        });
        // Both dialogs start in m_large, so any package size fits until a test switches to
        // m_small.
        SettingsProvider::instance()->set_exportDirPath(m_large);
        SettingsProvider::instance()->set_importProjectDirPath(m_large);
    }

    void cleanupTestCase() { VolumeSpace::setSource(VolumeSpace::Source()); }

    void init()
    {
        // The 1000 bytes on m_small are the boundary the data rows straddle, while 1 << 40 bytes
        // on m_large makes every row fit there.
        m_smallFree = 1000;
        m_largeFree = Q_INT64_C(1) << 40;
        m_asked = 0;
    }

    // Each row gives both package sizes, whether each fits in m_small's 1000 free bytes, and the
    // mode expected to be checked. The "equal size" row shows that a size equal to the free space
    // still fits, and "only used fits" sits one byte on either side of 1000.
    void modesAgainstFreeSpace_data()
    {
        QTest::addColumn<qint64>("full");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<bool>("fullFits");
        QTest::addColumn<bool>("usedFits");
        QTest::addColumn<int>("checked");

        QTest::newRow("both fit") << qint64(600) << qint64(200) << true << true << kUsed;
        QTest::newRow("equal size fits") << qint64(1000) << qint64(1000) << true << true << kUsed;
        QTest::newRow("only used fits") << qint64(1001) << qint64(999) << false << true << kUsed;
        QTest::newRow("neither fits") << qint64(5000) << qint64(2000) << false << false << -1;
    }

    void modesAgainstFreeSpace()
    {
        QFETCH(qint64, full);
        QFETCH(qint64, used);
        QFETCH(bool, fullFits);
        QFETCH(bool, usedFits);
        QFETCH(int, checked);
        ExportDocumentDialog dialog(QStringLiteral("Trip"));
        // Before the sizes are known nothing is chosen.
        QCOMPARE(dialog.mode(), -1);
        QVERIFY(dialog.modeLabel(kFull)->text().isEmpty());
        QVERIFY(!dialog.exportButton()->isEnabled());
        // The folder is set before the sizes, so the sizes are judged against m_small.
        dialog.folderEdit()->setPath(m_small);

        // For example, in "only used fits", 1001 exceeds 1000, so the full button is disabled and
        // its label turns red with " (no available space)". Meanwhile 999 fits, so used is
        // labelled " (recommended)" in yellow and becomes the chosen mode.
        dialog.setModeSizes({{kFull, full}, {kUsed, used}});
        QCOMPARE(dialog.modeButton(kFull)->isEnabled(), fullFits);
        QCOMPARE(dialog.modeButton(kUsed)->isEnabled(), usedFits);
        QCOMPARE(dialog.modeLabel(kFull)->isEnabled(), fullFits);
        QCOMPARE(dialog.mode(), checked);
        QCOMPARE(dialog.exportButton()->isEnabled(), checked >= 0);

        const QString noSpace = QStringLiteral(" (no available space)");
        QCOMPARE(dialog.modeLabel(kFull)->text(),
                 FileUtils::humanReadableSize(full) + (fullFits ? QString() : noSpace));
        QCOMPARE(dialog.modeLabel(kUsed)->text(),
                 FileUtils::humanReadableSize(used) +
                     (usedFits ? QStringLiteral(" (recommended)") : noSpace));
        QCOMPARE(dialog.modeLabel(kFull)->color(),
                 fullFits ? QColor(0x66, 0x67, 0x66) : QColor(0xff, 0x37, 0x3a));
        QCOMPARE(dialog.modeLabel(kUsed)->color(),
                 usedFits ? QColor(0xfd, 0xd4, 0x00) : QColor(0xff, 0x37, 0x3a));

        // Another volume is judged anew, and a mode that stops fitting does not stay chosen.
        dialog.folderEdit()->setPath(m_large);
        QVERIFY(dialog.modeButton(kFull)->isEnabled());
        QVERIFY(dialog.modeButton(kUsed)->isEnabled());
        QCOMPARE(dialog.mode(), kUsed);
        dialog.modeButton(kFull)->setChecked(true);
        // QTRY_VERIFY keeps processing events until the used button reads unchecked or its timeout
        // ends.
        QTRY_VERIFY(!dialog.modeButton(kUsed)->isChecked());
        QCOMPARE(dialog.mode(), kFull);
        // With 1 byte free, no row's sizes fit, so the chosen full mode is dropped and mode()
        // becomes -1.
        m_smallFree = 1;
        dialog.folderEdit()->setPath(m_small);
        QCOMPARE(dialog.mode(), -1);
        QVERIFY(!dialog.exportButton()->isEnabled());
        // Changing the folder writes the export folder setting, which is reset afterwards so later
        // tests start in m_large again.
        QCOMPARE(SettingsProvider::instance()->get_exportDirPath(), m_small);
        SettingsProvider::instance()->set_exportDirPath(m_large);
    }

    // The name column is what is typed, and file is the expected file name inside m_large. ".qpk"
    // is appended unless the name already ends with it in any letter case.
    void packageName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("suffix added") << "Trip"
                                      << "Trip.qpk";
        QTest::newRow("suffix in capitals kept") << "Trip.QPK"
                                                 << "Trip.QPK";
        QTest::newRow("other suffix") << "Trip.mp4"
                                      << "Trip.mp4.qpk";
        QTest::newRow("dotted") << "My.trip"
                                << "My.trip.qpk";
    }

    void packageName()
    {
        QFETCH(QString, name);
        ExportDocumentDialog dialog(QStringLiteral("Trip"));
        dialog.folderEdit()->setPath(m_large);
        dialog.nameEdit()->setText(name);
        QFETCH(QString, file);
        QCOMPARE(dialog.filePath(), QDir(m_large).absoluteFilePath(file));
    }

    // Clearing the folder text makes the dialog use the default export folder and write its
    // absolute path back into the edit. The test therefore requires that default folder to exist.
    void emptiedFolderFallsBackToTheDefault()
    {
        ExportDocumentDialog dialog(QStringLiteral("Trip"));
        dialog.nameEdit()->setText(QStringLiteral("Trip"));
        dialog.folderEdit()->setText(QString());
        const QString fallback = SettingsProvider::default_exportDirPath();
        QVERIFY(QFileInfo(fallback).isDir());
        QCOMPARE(dialog.filePath(), QDir(fallback).absoluteFilePath(QStringLiteral("Trip.qpk")));
        QCOMPARE(dialog.folderEdit()->text(), QFileInfo(fallback).absoluteFilePath());
        SettingsProvider::instance()->set_exportDirPath(m_large);
    }

    // Tiny sizes on m_large let both modes fit, so any later disabling of the export button comes
    // from the name alone.
    void invalidNameBlocksExport()
    {
        ExportDocumentDialog dialog(QStringLiteral("Trip"));
        dialog.setModeSizes({{kFull, 10}, {kUsed, 5}});
        QVERIFY(dialog.exportButton()->isEnabled());
        dialog.nameEdit()->setText(QStringLiteral("a/b"));
        QVERIFY(!dialog.exportButton()->isEnabled());
        dialog.nameEdit()->setText(QStringLiteral(".."));
        QVERIFY(!dialog.exportButton()->isEnabled());
        dialog.nameEdit()->setText(QString());
        QVERIFY(!dialog.exportButton()->isEnabled());

        // Return in the name field finishes only a valid dialog.
        bool stillOpen = false;
        // The callback acts on the dialog while exec runs. processEvents lets any close caused by
        // the first Return happen before visibility is read. The second Return with a valid name
        // must accept the dialog, so exec returns 1.
        TopLevelDriver<ExportDocumentDialog> driver([&stillOpen](ExportDocumentDialog *shown) {
            shown->nameEdit()->setText(QStringLiteral("bad:name"));
            QTest::keyClick(shown->nameEdit(), Qt::Key_Return);
            QCoreApplication::processEvents();
            stillOpen = shown->isVisible();
            shown->nameEdit()->setText(QStringLiteral("good name"));
            QTest::keyClick(shown->nameEdit(), Qt::Key_Return);
        });
        QCOMPARE(dialog.exec(), 1);
        QVERIFY(driver.done());
        QVERIFY(stillOpen);
        QCOMPARE(QFileInfo(dialog.filePath()).fileName(), QStringLiteral("good name.qpk"));
    }

    void importHintOnFolderChangeOnly()
    {
        const QString package = m_files.filePath(QStringLiteral("trip.qpk"));
        // The 2000-byte package cannot fit in m_small's 1000 free bytes, which is what later
        // raises the hint.
        QVERIFY(writeFile(package, QByteArray(2000, 'x')));
        ImportDocumentDialog dialog(package);
        QCOMPARE(dialog.filePath(), package);
        QCOMPARE(dialog.targetFolder(), m_large);
        QVERIFY(dialog.importButton()->isEnabled());
        // Opening and choosing another file ask nothing of the volume.
        const QString other = m_files.filePath(QStringLiteral("other/trip.qpk"));
        QVERIFY(QDir().mkpath(QFileInfo(other).path()) && writeFile(other, "qpk"));
        QVERIFY(dialog.fileEdit()->setPath(other));
        // Choosing a file makes no volume query, and it stores the folder containing that file,
        // not the file path itself.
        QCOMPARE(m_asked, 0);
        QCOMPARE(SettingsProvider::instance()->get_importProjectFilePath(),
                 QFileInfo(other).path());
        // The 2000-byte package is chosen again, so the folder change below is judged against it.
        QVERIFY(dialog.fileEdit()->setPath(package));

        dialog.folderEdit()->setPath(m_small);
        // Exactly one query is expected, made by the folder change.
        QCOMPARE(m_asked, 1);
        QVERIFY(dialog.folderEdit()->isHintVisible());
        QCOMPARE(hintTexts(dialog),
                 QStringList{QStringLiteral("There is no free space available")});
        // The hint does not block the import; only an empty folder, checked below, disables the
        // button.
        QVERIFY(dialog.importButton()->isEnabled());
        QCOMPARE(SettingsProvider::instance()->get_importProjectDirPath(), m_small);

        dialog.folderEdit()->setPath(m_large);
        QVERIFY(!dialog.folderEdit()->isHintVisible());
        dialog.folderEdit()->setText(QString());
        QVERIFY(!dialog.importButton()->isEnabled());
        SettingsProvider::instance()->set_importProjectDirPath(m_large);
    }

    void texts()
    {
        ExportDocumentDialog exportDialog(QStringLiteral("Trip"));
        QCOMPARE(exportDialog.windowTitle(), QStringLiteral("Export project"));
        QCOMPARE(exportDialog.modeButton(kFull)->text(), QStringLiteral("Export entire library"));
        QCOMPARE(exportDialog.modeButton(kUsed)->text(), QStringLiteral("Export with used files"));
        QCOMPARE(exportDialog.exportButton()->text(), QStringLiteral("Export"));
        QCOMPARE(exportDialog.button(0)->text(), QStringLiteral("Cancel"));
        QCOMPARE(exportDialog.folderEdit()->folderButton()->toolTip(),
                 QStringLiteral("Select path to export project"));
        // With an empty file path there is nothing to import, so the import button starts
        // disabled.
        ImportDocumentDialog importDialog{QString()};
        QCOMPARE(importDialog.windowTitle(), QStringLiteral("Import project"));
        QCOMPARE(importDialog.importButton()->text(), QStringLiteral("Import"));
        QCOMPARE(importDialog.fileEdit()->folderButton()->toolTip(),
                 QStringLiteral("Select project file to import"));
        QCOMPARE(importDialog.folderEdit()->folderButton()->toolTip(),
                 QStringLiteral("Select path to import project files"));
        QVERIFY(!importDialog.importButton()->isEnabled());
    }

private:
    // Collects the text of every VorLabel child whose text mentions "free space". The dynamic_cast
    // skips other QLabel types, so the caller can assert that exactly one such hint exists.
    static QStringList hintTexts(QWidget &dialog)
    {
        QStringList texts;
        for (QLabel *child : dialog.findChildren<QLabel *>()) {
            auto *label = dynamic_cast<VorLabel *>(child);
            if (label && label->text().contains(QStringLiteral("free space")))
                texts << label->text();
        }
        return texts;
    }

    // Holds both volume folders and the package files written by the tests.
    QTemporaryDir m_files;
    QString m_small;
    QString m_large;
    qint64 m_smallFree = 0;
    qint64 m_largeFree = 0;
    int m_asked = 0;
};

VVE_MYVIDEOS_TEST_MAIN(TestProjectDialogs, "Vve Project Dialogs Test")

#include "tst_projectdialogs.moc"
