#pragma once

#include <QApplication>
#include <QFont>
#include <QString>
#include <memory>

class VorStyle;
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

    // A font of the first family of the font file at `path` (a resource path), registering the
    // file with the font database on first use; the application's default family when the file
    // holds none. The point size is set only when positive. Safe from any thread.
    static QFont getFontFromResource(const QString &path, double pointSize);
    // The style of the UI registry, asked for once (VorUi::style). Programs return their own
    // subclass; the library's style is the default.
    virtual VorStyle *createStyle();

private:
    class Private;
    std::unique_ptr<Private> d;
};
