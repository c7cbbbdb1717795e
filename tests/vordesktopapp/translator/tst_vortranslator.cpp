/*
 * Tests VorTranslator, a table model of the available translations with eight columns per locale,
 * and its translate method, which switches the application's and Qt's texts. Each test first
 * chooses which translation files to provide through useTranslationFiles, then builds a new
 * VorTranslator. appText and qtText ask the application context and a Qt context for a known
 * string, so a test can see which translations are installed. Failures, repeated names and the
 * English fallback are checked through the return value, the languageChanged signal, logged
 * warnings and the number of QTranslator children.
 */
#include "messagecapture.h"
#include "translationfiles.h"
#include "vordesktopapp/vortranslator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

// The static temporary folder is created once and shared by every test, which is why each test
// states its full list of files; if it cannot be created the call returns false without touching
// any files.
bool useTranslationFiles(const QStringList &names)
{
    static QTemporaryDir dir;
    return dir.isValid() &&
           TranslationFiles::use(QStringLiteral(VVE_TEST_QM_DIR),
                                 dir.filePath(QStringLiteral("translations")), names);
}

QString appText()
{
    // Stays "Hello" unless an application translation supplies it.
    return QCoreApplication::translate("tst", "Hello");
}

QString qtText()
{
    // A string from Qt's own texts, which only a Qt translation file such as qt_pt_BR.qm changes.
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// Three application files and a Qt file for Brazilian Portuguese only, so German switches the
// application texts but not Qt's.
const QStringList kAllFiles = {
    QStringLiteral("vorvideoeditor_de.qm"), QStringLiteral("vorvideoeditor_en.qm"),
    QStringLiteral("vorvideoeditor_pt_BR.qm"), QStringLiteral("qt_pt_BR.qm")};

} // namespace

class TstVorTranslator : public QObject
{
    Q_OBJECT

private slots:
    void emptyFolderListsEnglishOnly();
    void englishNeedsNoFile_data();
    void englishNeedsNoFile();
    void rowsEnglishFirst_data();
    void rowsEnglishFirst();
    void rowContent();
    void modelRolesAndHeaders();
    void lookups();
    void translateSwitchesBothTranslators();
    void translateSameNameAndForce();
    void translateCaseDiffers();
    void translateFailuresKeepCurrent_data();
    void translateFailuresKeepCurrent();
    void missingQtTranslation();
};

// With no files the model still has one English row; its file name cell is empty and columns 2 and
// 6 both read "English".
void TstVorTranslator::emptyFolderListsEnglishOnly()
{
    QVERIFY(useTranslationFiles({}));
    VorTranslator translator(QStringLiteral("vorvideoeditor"));
    QCOMPARE(translator.rowCount(), 1);
    QCOMPARE(translator.data(translator.index(0, 1)).toString(), QStringLiteral("en"));
    QCOMPARE(translator.data(translator.index(0, 2)).toString(), QStringLiteral("English"));
    QCOMPARE(translator.data(translator.index(0, 0)).toString(), QString());
    QCOMPARE(translator.data(translator.index(0, 6)).toString(), QStringLiteral("English"));
}

// Rows switch to English from no language, from one with only an application file and from one
// with both files.
void TstVorTranslator::englishNeedsNoFile_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("before");
    QTest::newRow("no files") << QStringList() << QString();
    QTest::newRow("back from German")
        << QStringList{QStringLiteral("vorvideoeditor_de.qm")} << "de_DE";
    QTest::newRow("back from Portuguese")
        << QStringList{QStringLiteral("vorvideoeditor_pt_BR.qm"), QStringLiteral("qt_pt_BR.qm")}
        << "pt_BR";
}

void TstVorTranslator::englishNeedsNoFile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, before);
    QVERIFY(useTranslationFiles(files));
    VorTranslator translator(QStringLiteral("vorvideoeditor"));
    // Switches away first and checks it took effect, so going back to English is a real change.
    if (!before.isEmpty()) {
        QVERIFY(translator.translate(before, false));
        QVERIFY(appText() != QStringLiteral("Hello"));
    }
    QSignalSpy changed(&translator, &VorTranslator::languageChanged);
    MessageCapture capture;
    QVERIFY(translator.translate(QStringLiteral("en"), false));
    // Nothing is missing, so nothing is said above debug level.
    QCOMPARE(capture.warnings + capture.infos + capture.criticals, QStringList());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(translator.currentLocale(), QStringLiteral("en"));
    QCOMPARE(appText(), QStringLiteral("Hello"));
    QCOMPARE(qtText(), QStringLiteral("Cancel"));
    // Going back to English leaves no QTranslator children, which is why both probe texts return
    // to the source strings.
    QCOMPARE(translator.findChildren<QTranslator *>().size(), 0);
}

// Rows list column 1 in model order: English comes first even when its file sorts later, the Qt
// file makes no row, an English row exists with no English file, and a regional English file such
// as en_GB goes ahead of plain en.
void TstVorTranslator::rowsEnglishFirst_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("locales");
    QTest::newRow("en sorts between de and pt_BR")
        << kAllFiles << QStringList{"en", "de_DE", "pt_BR"};
    QTest::newRow("no English file")
        << QStringList{"vorvideoeditor_pt_BR.qm"} << QStringList{"en", "pt_BR"};
    QTest::newRow("last English file in front")
        << QStringList{"vorvideoeditor_en.qm", "vorvideoeditor_en_GB.qm", "vorvideoeditor_pt_BR.qm"}
        << QStringList{"en_GB", "en", "pt_BR"};
}

void TstVorTranslator::rowsEnglishFirst()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, locales);
    QVERIFY(useTranslationFiles(files));
    VorTranslator translator(QStringLiteral("vorvideoeditor"));
    QStringList got;
    for (int row = 0; row < translator.rowCount(); ++row)
        got << translator.data(translator.index(row, 1)).toString();
    QCOMPARE(got, locales);
}

void TstVorTranslator::rowContent()
{
    QVERIFY(useTranslationFiles(kAllFiles));
    VorTranslator translator(QStringLiteral("vorvideoeditor"));
    // The index indexOfLocale returns is in column 2, not in column 1 headed "Locale".
    const QModelIndex pt = translator.indexOfLocale(QStringLiteral("pt_BR"));
    QVERIFY(pt.isValid());
    QCOMPARE(pt.column(), 2);
    const QLocale locale(QStringLiteral("pt_BR"));
    auto cell = [&](int column) {
        return translator.data(translator.index(pt.row(), column)).toString();
    };
    // Each column in order: file name, locale, localized and English language names, BCP 47 name,
    // localized and English country, and a comma-separated list of countries.
    QCOMPARE(cell(0), QStringLiteral("vorvideoeditor_pt_BR.qm"));
    QCOMPARE(cell(1), QStringLiteral("pt_BR"));
    QCOMPARE(cell(2), QStringLiteral("Português"));
    QCOMPARE(cell(3), QStringLiteral("Portuguese"));
    QCOMPARE(cell(4), locale.bcp47Name());
    QCOMPARE(cell(5), locale.nativeCountryName()); // localized first ...
    QCOMPARE(cell(6), QStringLiteral("Brazil"));   // ... then English
    QVERIFY(cell(7).split(QStringLiteral(", ")).contains(QStringLiteral("Portugal")));
    QVERIFY(cell(7).split(QStringLiteral(", ")).contains(QStringLiteral("Brazil")));

    // A file for a bare language gets that language's full locale.
    const QModelIndex de = translator.indexOfLocale(QStringLiteral("de_DE"));
    QVERIFY(de.isValid());
    // The file named for bare "de" is listed under the locale de_DE.
    QCOMPARE(translator.data(translator.index(de.row(), 0)).toString(),
             QStringLiteral("vorvideoeditor_de.qm"));
    QCOMPARE(translator.data(translator.index(de.row(), 2)).toString(), QStringLiteral("Deutsch"));
}

void TstVorTranslator::modelRolesAndHeaders()
{
    QVERIFY(useTranslationFiles(kAllFiles));
    VorTranslator translator(QStringLiteral("vorvideoeditor"));
    QCOMPARE(translator.objectName(), QStringLiteral("VorTranslator"));
    QCOMPARE(translator.columnCount(), 8);
    const int row = translator.indexOfLocale(QStringLiteral("pt_BR")).row();
    // Only column 2 answers Qt::UserRole, with the locale; column 1 has no user data but gives its
    // text for Qt::EditRole.
    QCOMPARE(translator.data(translator.index(row, 2), Qt::UserRole).toString(),
             QStringLiteral("pt_BR"));
    QVERIFY(!translator.data(translator.index(row, 1), Qt::UserRole).isValid());
    QCOMPARE(translator.data(translator.index(row, 1), Qt::EditRole).toString(),
             QStringLiteral("pt_BR"));
    QVERIFY(!translator.data(translator.index(row, 1), Qt::ToolTipRole).isValid());
    QVERIFY(!translator.data(QModelIndex()).isValid());

    const QStringList labels = {"File name",
                                "Locale",
                                "Localized language name",
                                "English language name",
                                "Bcp47",
                                "Localized country",
                                "English country",
                                "Countries"};
    // Horizontal headers are the eight column names, section 8 has no header, and vertical headers
    // count rows from 1.
    for (int section = 0; section < labels.size(); ++section)
        QCOMPARE(translator.headerData(section, Qt::Horizontal).toString(), labels.at(section));
    QVERIFY(!translator.headerData(8, Qt::Horizontal).isValid());
    QCOMPARE(translator.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    QCOMPARE(translator.headerData(4, Qt::Vertical).toString(), QStringLiteral("5"));
}

void TstVorTranslator::lookups()
{
    QVERIFY(useTranslationFiles(kAllFiles));
    VorTranslator translator(QStringLiteral("vorvideoeditor"));
    // Language lookup ignores case and returns the full locale of the matching row, or an empty
    // string when no row has that language.
    QCOMPARE(translator.localeByLanguage(QStringLiteral("PT")), QStringLiteral("pt_BR"));
    QCOMPARE(translator.localeByLanguage(QStringLiteral("de")), QStringLiteral("de_DE"));
    QCOMPARE(translator.localeByLanguage(QStringLiteral("fr")), QString());
    QVERIFY(translator.indexOfLocale(QStringLiteral("PT_br")).isValid());
    // Locale lookup ignores case but needs the whole locale: "pt" does not match pt_BR.
    QVERIFY(!translator.indexOfLocale(QStringLiteral("pt")).isValid());
    QCOMPARE(VorTranslator::localeColumn(), 2);
    QCOMPARE(VorTranslator::englishNameColumn(), 3);
    QCOMPARE(VorTranslator::systemLocaleName(), QLocale::system().name());
}

void TstVorTranslator::translateSwitchesBothTranslators()
{
    QVERIFY(useTranslationFiles(kAllFiles));
    VorTranslator translator(QStringLiteral("vorvideoeditor"));
    QSignalSpy changed(&translator, &VorTranslator::languageChanged);
    // One call installs both the application and the Qt translation and emits languageChanged once
    // with the requested name.
    QVERIFY(translator.translate(QStringLiteral("pt_BR"), false));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("pt_BR"));
    QCOMPARE(translator.currentLocale(), QStringLiteral("pt_BR"));
    QCOMPARE(appText(), QStringLiteral("Olá"));
    QCOMPARE(qtText(), QStringLiteral("Cancelar"));

    QVERIFY(translator.translate(QStringLiteral("de_DE"), false));
    QCOMPARE(appText(), QStringLiteral("Hallo"));
    QCOMPARE(qtText(), QStringLiteral("Cancel")); // no Qt file for German
    // After the switch only one translator child is left: the Portuguese ones are gone and German
    // has no Qt file.
    QCOMPARE(translator.findChildren<QTranslator *>().size(), 1);
}

void TstVorTranslator::translateSameNameAndForce()
{
    QVERIFY(useTranslationFiles(kAllFiles));
    VorTranslator translator(QStringLiteral("vorvideoeditor"));
    QVERIFY(translator.translate(QStringLiteral("pt_BR"), false));
    QSignalSpy changed(&translator, &VorTranslator::languageChanged);
    // ignoreMessage also requires the warning, so the test fails if the same name is not reported.
    QTest::ignoreMessage(QtWarningMsg, "Current LocaleName is the same as requested: \"pt_BR\"");
    // Asking again for the current locale still returns true but changes nothing and emits no
    // signal.
    QVERIFY(translator.translate(QStringLiteral("pt_BR"), false));
    QCOMPARE(changed.count(), 0);
    QVERIFY(translator.translate(QStringLiteral("pt_BR"), true));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(appText(), QStringLiteral("Olá"));
    QCOMPARE(qtText(), QStringLiteral("Cancelar"));
    // Forcing reapplies and emits again, yet two translators remain, so the old ones are replaced
    // rather than added to.
    QCOMPARE(translator.findChildren<QTranslator *>().size(), 2);
}

void TstVorTranslator::translateCaseDiffers()
{
    QVERIFY(useTranslationFiles(kAllFiles));
    VorTranslator translator(QStringLiteral("vorvideoeditor"));
    QSignalSpy changed(&translator, &VorTranslator::languageChanged);
    // The match ignores case, but the name is kept and signalled exactly as given, not as the row
    // spells it.
    QVERIFY(translator.translate(QStringLiteral("PT_br"), false));
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("PT_br"));
    QCOMPARE(translator.currentLocale(), QStringLiteral("PT_br"));
    QCOMPARE(appText(), QStringLiteral("Olá"));
}

void TstVorTranslator::translateFailuresKeepCurrent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");
    // Each row pairs a name translate must reject with the exact warning it must log.
    QTest::newRow("empty") << QString() << "Can't translate: Empty language code.";
    QTest::newRow("not listed") << "fr_FR"
                                << "Can't translate: LocaleName not found: \"fr_FR\"";
}

void TstVorTranslator::translateFailuresKeepCurrent()
{
    QFETCH(QString, name);
    QFETCH(QString, warning);
    QVERIFY(useTranslationFiles(kAllFiles));
    VorTranslator translator(QStringLiteral("vorvideoeditor"));
    QVERIFY(translator.translate(QStringLiteral("pt_BR"), false));
    QSignalSpy changed(&translator, &VorTranslator::languageChanged);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // A rejected name returns false, emits nothing and leaves the previous locale and its texts in
    // place.
    QVERIFY(!translator.translate(name, false));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(translator.currentLocale(), QStringLiteral("pt_BR"));
    QCOMPARE(appText(), QStringLiteral("Olá"));
}

void TstVorTranslator::missingQtTranslation()
{
    // Only the application file is present, so switching still succeeds while Qt's texts stay in
    // English.
    QVERIFY(useTranslationFiles({QStringLiteral("vorvideoeditor_pt_BR.qm")}));
    VorTranslator translator(QStringLiteral("vorvideoeditor"));
    QVERIFY(translator.translate(QStringLiteral("pt_BR"), false));
    QCOMPARE(appText(), QStringLiteral("Olá"));
    QCOMPARE(qtText(), QStringLiteral("Cancel"));
}

// A core application without widgets is enough, since translations are installed on
// QCoreApplication.
QTEST_GUILESS_MAIN(TstVorTranslator)

#include "tst_vortranslator.moc"
