#pragma once

#include <QApplication>
#include <QFont>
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

    // Set from the settings key "FirstRun" when the settings object is built.
    bool isFirstRun() const;
    void setFirstRun(bool firstRun);

    // Null until a translator is created.
    VorTranslator *translator() const;

    // A font of the first family of the font file at `path` (a resource path), registering the
    // file with the font database on first use; the application's default family when the file
    // holds none. The point size is set only when positive. Safe from any thread.
    static QFont getFontFromResource(const QString &path, double pointSize);

private:
    class Private;
    std::unique_ptr<Private> d;
};
