#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <memory>

// Finds the translation files beside the executable ("translations/<prefix>_<locale>.qm"),
// lists them as a table model and switches the interface language.
class VorTranslator : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Translation
    {
        QString fileName;
        QString locale;
        QString localizedLanguageName;
        QString englishLanguageName;
        QString bcp47Name;
        QString englishCountry;
        QString localizedCountry;
        QString countries;
    };

    explicit VorTranslator(const QString &filePrefix, QObject *parent = nullptr);
    ~VorTranslator() override;

    bool translate(const QString &localeName, bool force);

    QModelIndex indexOfLocale(const QString &localeName) const;
    QString localeByLanguage(const QString &languageCode) const;
    static int localeColumn() { return 2; }
    static int englishNameColumn() { return 3; }
    QString currentLocale() const;
    static QString systemLocaleName();

    // Where translators made from now on look: "translations" beside the executable unless set
    // otherwise (an empty folder restores that).
    static QString translationsFolder();
    static void setTranslationsFolder(const QString &folder);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void languageChanged(const QString &langCode);

private:
    class Private;
    std::unique_ptr<Private> d;
};
