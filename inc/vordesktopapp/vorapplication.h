#pragma once

#include <QApplication>
#include <QString>
#include <memory>

class VorTranslator;

// The application object of programs built on the library. It owns the library's process-wide
// services; the rest of the library reaches them through QCoreApplication::instance().
class VorApplication : public QApplication
{
    Q_OBJECT

public:
    VorApplication(int &argc, char **argv);
    ~VorApplication() override;

    // Writable standard locations, created when missing.
    static QString appDataDir();
    static QString appConfigDir();

    // The version this program was built as; also the creating version of the files it writes.
    // Setting it sets the application version to the "CurrentVersion" setting, which defaults to
    // it; buildVersion() stays the one set here.
    void setBuildVersion(const QString &version);
    QString buildVersion() const;

    // Set from the settings key "FirstRun" when the settings object is built.
    bool isFirstRun() const;
    void setFirstRun(bool firstRun);

    // Null until a translator is created.
    VorTranslator *translator() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
