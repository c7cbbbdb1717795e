/*
 * Tests SettingsProvider on an INI file in a temporary folder. It covers the defaults of an empty
 * file, the Desktop-or-home fallback of the folder settings, a save that meets a full disk,
 * setters that emit only on a change, enum values read back by a new provider, and the
 * single-instance pointer. init removes the file so that each test starts with nothing stored.
 * Saves pass through the DiskWriter, so tests that read the file back flush it first.
 */
#include "../../common/filesizelimit.h"
#include "../../document/common/doctestsupport.h"
#include "platform/files/diskwriter.h"
#include "shared/settingsprovider.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsProvider : public QObject
{
    Q_OBJECT

    QString file() const { return m_dir.filePath(QStringLiteral("vorvideoeditor.ini")); }

private slots:
    // Removing the file gives every test the defaults. A file that is already missing is no error
    // here.
    void init() { QFile::remove(file()); }

    void defaults()
    {
        SettingsProvider s(file(), QSettings::IniFormat);
        // The expected folder default is the first Desktop location if it is a directory,
        // otherwise the home path.
        const QString located =
            QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
        const QString desktop = QFileInfo(located).isDir() ? located : QDir::homePath();
        QCOMPARE(s.get_autosaveInterval(), UiEnums::AutosaveInterval::Every_5_mins);
        QCOMPARE(s.get_useSoftDecoder(), false);
        QCOMPARE(s.get_useHardwareEncoder(), true);
        QCOMPARE(s.get_exportDirPath(), desktop);
        QCOMPARE(s.get_importProjectFilePath(), desktop);
        QCOMPARE(s.get_importProjectDirPath(), desktop);
        QCOMPARE(s.get_exportExtension(), QStringLiteral("mp4"));
        // This is an exact comparison: the default must be the very double 16.0 / 9.0.
        QCOMPARE(s.get_aspectRatioV2(), 16.0 / 9.0);
        QCOMPARE(s.get_defPhotoDurationMsec(), qint64(3000));
        QCOMPARE(s.get_defCropPreset(), CropLogic::CropPreset::BlurredBars);
        QCOMPARE(s.get_lastDocNumber(), 0);
        QCOMPARE(s.get_lastOpenedDocUuid(), QString());
        QCOMPARE(s.get_libraryIconSize(), UiEnums::LibraryIconSize::Large);
        QCOMPARE(s.get_audioRenderDevice(), QStringLiteral("default"));
        QCOMPARE(s.get_previewQuality(), UiEnums::PreviewQuality::Normal);
        QCOMPARE(s.get_decoderEngine(), UiEnums::DecoderEngine::Dx9);
    }

    void folderDefaultsFallBackToHome_data()
    {
        QTest::addColumn<bool>("desktopExists");
        QTest::newRow("no Desktop folder") << false;
        QTest::newRow("Desktop folder") << true;
    }

    void folderDefaultsFallBackToHome()
    {
        QFETCH(bool, desktopExists);
        QTemporaryDir home;
        // HOME and XDG_CONFIG_HOME are pointed into a fresh folder, so the Desktop lookup sees
        // only what this row creates. Both are restored before the comparisons, so a failing
        // comparison cannot leave them changed.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        const QString desktop = home.filePath(QStringLiteral("Desktop"));
        if (desktopExists)
            QVERIFY(QDir().mkpath(desktop));
        SettingsProvider s(file(), QSettings::IniFormat);
        // Without a Desktop folder every folder default falls back to the home path.
        const QString expected = desktopExists ? desktop : QDir::homePath();
        const QString exportDir = s.get_exportDirPath();
        const QString importFile = s.get_importProjectFilePath();
        const QString importDir = s.get_importProjectDirPath();
        qputenv("HOME", oldHome);
        // A variable that was unset is unset again rather than set to an empty value.
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
        QCOMPARE(QDir::cleanPath(exportDir), QDir::cleanPath(expected));
        QCOMPARE(QDir::cleanPath(importFile), QDir::cleanPath(expected));
        QCOMPARE(QDir::cleanPath(importDir), QDir::cleanPath(expected));
        // In both rows the default names an existing folder.
        QVERIFY(QFileInfo(exportDir).isDir());
    }

    // A save on a full disk, the last one at quit included, keeps the previous whole file and
    // says so: the project the user worked on last is still the one opened at the next start.
    void fullDiskKeepsTheWholeFile_data()
    {
        QTest::addColumn<bool>("atQuit");
        QTest::newRow("while running") << false;
        QTest::newRow("at quit") << true;
    }

    void fullDiskKeepsTheWholeFile()
    {
        QFETCH(bool, atQuit);
        const QString before = QStringLiteral("{11111111-1111-4111-8111-111111111111}");
        {
            SettingsProvider s(file(), QSettings::IniFormat);
            // A file past the room left, as a few weeks of use make it.
            for (int i = 0; i < 120; ++i)
                s.setValue(QStringLiteral("UserTextColors/{%1}").arg(i), QColor(i, 2 * i, 3));
            s.set_lastOpenedDocUuid(before);
            s.sync();
        }
        // Waits up to 60 s for the DiskWriter to put the first file on disk, so that whole holds
        // the saved content.
        QVERIFY2(plat::files::DiskWriter::instance()->flush(60000), "the save to reach the disk");
        QFile file(this->file());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        // The file must be larger than the 4096-byte limit used below, so the next save cannot
        // fit.
        QVERIFY2(whole.size() > 4096, qPrintable(QString::number(whole.size())));

        // Made on the heap so it can be deleted inside the limit's scope. In the at-quit row, that
        // deletion is the only save.
        auto *s = new SettingsProvider(this->file(), QSettings::IniFormat);
        bool failed = false;
        {
            // While this object lives, the process may write files of at most 4096 bytes, which
            // stands in for the full disk.
            FileSizeLimit limit(4096);
            QVERIFY(limit.isValid());
            s->set_lastOpenedDocUuid(QStringLiteral("{22222222-2222-4222-8222-222222222222}"));
            // At quit there is no explicit sync: the destructor's save meets the limit, and there
            // is no object left to ask lastSaveFailed.
            if (!atQuit) {
                s->sync();
                failed = s->lastSaveFailed();
            }
            delete s;
            QVERIFY2(plat::files::DiskWriter::instance()->flush(60000), "the save to end");
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The failed save left the earlier file unchanged, byte for byte.
        QCOMPARE(file.readAll(), whole);
        if (!atQuit)
            QVERIFY(failed);
        SettingsProvider read(this->file(), QSettings::IniFormat);
        // A new provider reads the UUID stored before the failed save.
        QCOMPARE(read.get_lastOpenedDocUuid(), before);
    }

    void setOnlyOnChange()
    {
        SettingsProvider s(file(), QSettings::IniFormat);
        QSignalSpy spy(&s, &SettingsProvider::lastDocNumberChanged);
        s.set_lastDocNumber(0); // absent from the file: written even though it is the default
        QCOMPARE(spy.count(), 1);
        QVERIFY(s.contains("lastDocNumber"));
        // The same value again emits no signal.
        s.set_lastDocNumber(0);
        QCOMPARE(spy.count(), 1);
        s.set_lastDocNumber(4);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().at(0).toInt(), 4);
        // A stored value that is not a number reads back as 0.
        s.setValue("lastDocNumber", "abc");
        QCOMPARE(s.get_lastDocNumber(), 0);
    }

    void enumsSurviveRestart_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("preset");
        QTest::newRow("low") << int(UiEnums::PreviewQuality::Low)
                             << int(CropLogic::CropPreset::RemoveBlackBars);
        QTest::newRow("lowest") << int(UiEnums::PreviewQuality::Lowest)
                                << int(CropLogic::CropPreset::BlackBars);
    }
    void enumsSurviveRestart()
    {
        QFETCH(int, quality);
        QFETCH(int, preset);
        {
            // The first provider is gone before the second one reads the file, so the values must
            // come from disk.
            SettingsProvider s(file(), QSettings::IniFormat);
            s.set_previewQuality(UiEnums::PreviewQuality(quality));
            s.set_defCropPreset(CropLogic::CropPreset(preset));
            s.set_autosaveInterval(UiEnums::AutosaveInterval::Every_20_mins);
        }
        SettingsProvider s(file(), QSettings::IniFormat);
        QCOMPARE(int(s.get_previewQuality()), quality);
        QCOMPARE(int(s.get_defCropPreset()), preset);
        QCOMPARE(s.get_autosaveInterval(), UiEnums::AutosaveInterval::Every_20_mins);
    }

    void firstReadEmitsNothingAndInstance()
    {
        // No provider exists yet. Construction registers the new one as instance(), and deletion
        // clears it again.
        QVERIFY(!SettingsProvider::instance());
        auto *s = new SettingsProvider(file(), QSettings::IniFormat, qApp);
        QCOMPARE(SettingsProvider::instance(), s);
        // The constructor's first read does not leave the provider's signals blocked.
        QVERIFY(!s->signalsBlocked());
        delete s;
        QVERIFY(!SettingsProvider::instance());
    }

private:
    QTemporaryDir m_dir;
};

VVE_DOCUMENT_TEST_MAIN(TestSettingsProvider)
#include "tst_settingsprovider.moc"
