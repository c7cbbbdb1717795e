/*
 * Lists the translation files in a folder as a table model and switches the application's
 * installed QTranslator objects between them. The constructor stores the file prefix and folder,
 * then reload() scans the folder into rows, one per file, with English rows first. translate()
 * finds a row through indexOfLocale() and either removes every translator (for the built-in
 * English row) or asks Private::install() to swap them. The current locale and both installed
 * translators are held in Private and shared by these calls; the folder override must be set
 * before construction, because the constructor reads it.
 */
#include "vordesktopapp/vortranslator.h"

#include "vordesktopapp/vorlogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <algorithm>

// Holds the model's rows and the translators it has installed; the QPointer members become null
// once their objects are deleted, which is what the later checks rely on.
class VorTranslator::Private
{
public:
    void reload();
    static Translation translationInfo(const QString &localeName);
    // Loads and installs the program's and Qt's translators for the name; false, with the
    // installed ones kept, when the program's file does not load or install.
    bool install(const QString &localeName);
    void removeTranslators();

    QPointer<VorTranslator> owner;
    QString translationsDir;
    QString filePrefix;
    QString currentLocale;
    QPointer<QTranslator> appTranslator;
    QPointer<QTranslator> qtTranslator;
    // Row order is the model's row order: English rows first, then the rest in file-name order.
    QList<Translation> rows;
};

namespace {

// Empty means the default folder next to the executable; read only by translationsFolder().
QString g_translationsFolder;

// Collects every country that has a locale for the language, each named once, in matchingLocales
// order, e.g. "Germany, Austria, Switzerland".
QString translatorCountries(QLocale::Language language)
{
    QStringList names;
    const QList<QLocale> locales =
        QLocale::matchingLocales(language, QLocale::AnyScript, QLocale::AnyCountry);
    for (const QLocale &l : locales) {
        const QString country = QLocale::countryToString(l.country());
        if (!names.contains(country))
            names << country;
    }
    return names.join(QStringLiteral(", "));
}

// Indexed by column number; the order must match the switch in data().
const char *const kTranslatorHeaders[] = {"File name",
                                          "Locale",
                                          "Localized language name",
                                          "English language name",
                                          "Bcp47",
                                          "Localized country",
                                          "English country",
                                          "Countries"};

} // namespace

// "en" is handled by hand, with "English" in both country fields. For any other name the fields
// come from QLocale, e.g. "de_DE" gives locale "de_DE" and native name "Deutsch".
VorTranslator::Translation VorTranslator::Private::translationInfo(const QString &localeName)
{
    const QLocale locale(localeName);
    Translation t;
    if (localeName == QLatin1String("en")) {
        t.locale = QStringLiteral("en");
        t.localizedLanguageName = QStringLiteral("English");
        t.englishCountry = QStringLiteral("English");
        t.localizedCountry = QStringLiteral("English");
    } else {
        t.locale = locale.name();
        t.localizedLanguageName = locale.nativeLanguageName();
        t.englishCountry = QLocale::countryToString(locale.country());
        t.localizedCountry = locale.nativeCountryName();
    }
    // Native names may start in lower case ("français"), so the first letter is capitalised for
    // display.
    if (!t.localizedLanguageName.isEmpty())
        t.localizedLanguageName[0] = t.localizedLanguageName.at(0).toUpper();
    t.englishLanguageName = QLocale::languageToString(locale.language());
    t.bcp47Name = locale.bcp47Name();
    t.countries = translatorCountries(locale.language());
    return t;
}

void VorTranslator::Private::reload()
{
    qCDebug(lcTranslator) << "Begin read available translations. QMPath:" << translationsDir
                          << "AppPrefix:" << filePrefix;
    // Views are told of a full reset, since every row may change.
    owner->beginResetModel();
    rows.clear();

    // With prefix "app" this matches e.g. "app_de.qm" and "APP_fr.qm", sorted by name without
    // regard to case.
    const QStringList files = QDir(translationsDir)
                                  .entryList({filePrefix + QStringLiteral("_*.qm")}, QDir::Files,
                                             QDir::Name | QDir::IgnoreCase);
    bool haveEnglish = false;
    for (const QString &fileName : files) {
        // "app_pt_BR.qm" loses its extension to give "app_pt_BR", then everything after the first
        // underscore is kept, giving "pt_BR".
        QString localeName = fileName.left(fileName.lastIndexOf(QLatin1Char('.')));
        localeName = localeName.mid(localeName.indexOf(QLatin1Char('_')) + 1);
        Translation t = translationInfo(localeName);
        t.fileName = fileName;
        // Each English file is prepended, so if there are several, the last one scanned ends up
        // first.
        if (t.locale.startsWith(QLatin1String("en"), Qt::CaseInsensitive)) {
            rows.prepend(t);
            haveEnglish = true;
        } else {
            rows.append(t);
        }
    }
    // Without an English file, a built-in English row with an empty fileName is added; translate()
    // treats the empty fileName as "remove all translators".
    if (!haveEnglish)
        rows.prepend(translationInfo(QStringLiteral("en")));

    for (const Translation &t : qAsConst(rows))
        qCDebug(lcTranslator) << "  - Add translation { "
                              << "LocaleName:" << t.locale << "FileName:" << t.fileName
                              << "EngName:" << t.englishLanguageName
                              << "DisplayName:" << t.localizedLanguageName << "}";
    qCDebug(lcTranslator) << "End read available translations";
    owner->endResetModel();
}

bool VorTranslator::Private::install(const QString &localeName)
{
    // Parented to the model so it is freed with it. load() searches the folder for prefix + "_" +
    // the locale's UI language names, e.g. app_de_DE.qm and then app_de.qm.
    auto *loaded = new QTranslator(owner);
    if (!loaded->load(QLocale(localeName), filePrefix, QStringLiteral("_"), translationsDir)) {
        qCWarning(lcTranslator) << "Failed to load app translation:" << localeName;
        loaded->deleteLater();
        return false;
    }
    qCDebug(lcTranslator) << "App translation sucessfully loaded into temporary translator:"
                          << localeName;
    // The old translator is removed before the new one is installed, so only one is active. If
    // installing fails, the old one is put back and the model is left as it was.
    QTranslator *previous = appTranslator;
    if (previous) {
        qCDebug(lcTranslator) << "Remove Current application translator." << currentLocale;
        QCoreApplication::removeTranslator(previous);
    }
    if (!QCoreApplication::installTranslator(loaded)) {
        qCWarning(lcTranslator) << "Failed to install translator!";
        delete loaded;
        if (previous) {
            qCDebug(lcTranslator) << "Restore previous translation:" << currentLocale;
            QCoreApplication::installTranslator(previous);
        }
        return false;
    }
    // The old translator is deleted only once the new one is in place.
    delete previous;
    appTranslator = loaded;
    qCInfo(lcTranslator) << "App translation applyed. Locale:" << localeName;

    if (qtTranslator) {
        qCDebug(lcTranslator) << "Remove Current qt translator." << currentLocale;
        QCoreApplication::removeTranslator(qtTranslator);
        delete qtTranslator;
    }
    // The Qt translator is replaced on every change. If no "qt_<name>.qm" file loads from the same
    // folder, Qt's own texts stay untranslated, but the call still succeeds.
    auto *qt = new QTranslator(owner);
    if (qt->load(QStringLiteral("qt_") + localeName + QStringLiteral(".qm"), translationsDir) &&
        QCoreApplication::installTranslator(qt)) {
        qCInfo(lcTranslator) << "Qt translation applyed. Locale:" << localeName;
        qtTranslator = qt;
    } else {
        delete qt;
    }
    return true;
}

// Deleting through the QPointer members nulls them, so a later install() finds nothing to remove.
void VorTranslator::Private::removeTranslators()
{
    if (appTranslator) {
        qCDebug(lcTranslator) << "Remove Current application translator." << currentLocale;
        QCoreApplication::removeTranslator(appTranslator);
        delete appTranslator;
    }
    if (qtTranslator) {
        qCDebug(lcTranslator) << "Remove Current qt translator." << currentLocale;
        QCoreApplication::removeTranslator(qtTranslator);
        delete qtTranslator;
    }
}

// The folder is fixed here, and the rows are filled before the constructor returns.
VorTranslator::VorTranslator(const QString &filePrefix, QObject *parent)
    : QAbstractTableModel(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("VorTranslator"));
    d->owner = this;
    d->filePrefix = filePrefix;
    d->translationsDir = translationsFolder();
    qCInfo(lcTranslator) << "Translations directory:" << d->translationsDir
                         << ", file prefix:" << d->filePrefix
                         << "system locale:" << systemLocaleName();
    d->reload();
}

VorTranslator::~VorTranslator() = default;

QString VorTranslator::translationsFolder()
{
    if (!g_translationsFolder.isEmpty())
        return g_translationsFolder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
}

void VorTranslator::setTranslationsFolder(const QString &folder)
{
    g_translationsFolder = folder;
}

// Returns true at once when the locale is unchanged, unless force is set. currentLocale and
// languageChanged change only after the translators were switched.
bool VorTranslator::translate(const QString &localeName, bool force)
{
    if (localeName.isEmpty()) {
        qCWarning(lcTranslator) << "Can't translate: Empty language code.";
        return false;
    }
    if (localeName == d->currentLocale && !force) {
        qCWarning(lcTranslator) << "Current LocaleName is the same as requested:" << localeName;
        return true;
    }
    const QModelIndex row = indexOfLocale(localeName);
    if (!row.isValid()) {
        qCWarning(lcTranslator) << "Can't translate: LocaleName not found:" << localeName;
        return false;
    }
    if (d->rows.at(row.row()).fileName.isEmpty()) {
        // The built-in English row: the program's and Qt's own texts are English already.
        d->removeTranslators();
        qCDebug(lcTranslator) << "English needs no translation file. Locale:" << localeName;
    } else if (!d->install(localeName)) {
        return false;
    }

    d->currentLocale = localeName;
    emit languageChanged(localeName);
    return true;
}

// Exact match that ignores case; the index points into the locale column so callers can read it
// with Qt::UserRole.
QModelIndex VorTranslator::indexOfLocale(const QString &localeName) const
{
    for (int row = 0; row < d->rows.size(); ++row) {
        if (d->rows.at(row).locale.compare(localeName, Qt::CaseInsensitive) == 0)
            return index(row, localeColumn());
    }
    return QModelIndex();
}

// Compares the first two letters of each row's locale, so "de" finds "de_DE". Rows are searched in
// order, so English rows win over later ones; the result is empty when nothing matches.
QString VorTranslator::localeByLanguage(const QString &languageCode) const
{
    for (const Translation &t : qAsConst(d->rows)) {
        if (t.locale.left(2).toLower().compare(languageCode, Qt::CaseInsensitive) == 0)
            return t.locale;
    }
    return QString();
}

QString VorTranslator::currentLocale() const
{
    return d->currentLocale;
}

QString VorTranslator::systemLocaleName()
{
    return QLocale::system().name();
}

int VorTranslator::rowCount(const QModelIndex &) const
{
    return d->rows.size();
}

int VorTranslator::columnCount(const QModelIndex &) const
{
    // One column per entry in kTranslatorHeaders.
    return 8;
}

QVariant VorTranslator::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= d->rows.size() ||
        index.column() < 0 || index.column() >= 8)
        return QVariant();
    const Translation &t = d->rows.at(index.row());
    // Qt::UserRole answers only in the locale column, with the locale name.
    if (role == Qt::UserRole)
        return index.column() == localeColumn() ? QVariant(t.locale) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (index.column()) {
    case 0:
        return t.fileName;
    case 1:
        return t.locale;
    case 2:
        return t.localizedLanguageName;
    case 3:
        return t.englishLanguageName;
    case 4:
        return t.bcp47Name;
    case 5:
        return t.localizedCountry;
    case 6:
        return t.englishCountry;
    default:
        return t.countries;
    }
}

// Vertical headers number the rows from 1.
QVariant VorTranslator::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= 8)
            return QVariant();
        return QString::fromLatin1(kTranslatorHeaders[section]);
    }
    return QString::number(section + 1);
}
