#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <memory>

class VorIconsProvider;
class VorSettings;
class VorSplash;
class VorStyle;
class VorTranslator;
class VorUi;
class VorUpdateChecker;

// The application object of programs built on the library: one running instance per user, the
// library's process-wide services, and the start-up operations that the program's main() calls
// in a fixed order (build version, logger, single-instance hand-over, settings, translator,
// splash, SSL warm-up, the program's init(), update checker). The rest of the library reaches
// it through QCoreApplication::instance().
class VorApplication : public QApplication
{
    Q_OBJECT

public:
    VorApplication(int &argc, char **argv);
    // Writes the settings, deletes the UI registry and logs the normal end.
    ~VorApplication() override;

    // The running application object, or null when the process has another one.
    static VorApplication *instance();

    // The program's own start-up work; false ends the program with exit code 1.
    virtual bool init() = 0;
    // Whether the splash hands over to a main window (asked by the splash by name).
    Q_INVOKABLE virtual bool isMainWindowNeeded() = 0;
    // Retranslates the UI registry when it exists.
    virtual void translateUi();
    // One update check per run, on the next turn of the event loop, while checking is enabled.
    virtual void startUpdateCheck();
    // The UI registry, asked for once by ui().
    virtual VorUi *createUi() = 0;
    // The style of the UI registry, asked for once (VorUi::style). Programs return their own
    // subclass; the library's style is the default.
    virtual VorStyle *createStyle();
    virtual void onAboutToQuit();

    // Single instance per user and program (named by the application name). isRunning() is
    // decided once; the first process becomes the instance and receives the others' messages.
    bool isRunning();
    // True when the running instance acknowledged the text within timeoutMs.
    bool sendMessage(const QString &text, int timeoutMs);

    // Writable standard locations, created when missing.
    static QString appDataDir();
    static QString appConfigDir();

    // The version this program was built as; also the creating version of the files it writes.
    // Setting it sets the application version to the "CurrentVersion" registry value, which
    // defaults to it; buildVersion() stays the one set here.
    void setBuildVersion(const QString &version);
    QString buildVersion() const;
    void setHelpUrl(const QString &url);
    QString helpUrl() const;
    void setExtraUrl(const QString &url);
    QString extraUrl() const;

    // File output and the mask of suppressed message types of the logger; then the session
    // banner with the build version.
    void initLogger(bool writeToFile, int suppressedTypes);

    // The settings object (a child of the application); null when none is set or it is gone.
    void setSettings(VorSettings *settings);
    VorSettings *settings() const;

    // The translator with the saved locale, else the system locale, else a translation of the
    // system language, else English.
    void initTranslator(const QString &filePrefix);
    VorTranslator *translator() const;

    // The splash on the screen the program was last used on; null when there is no screen.
    VorSplash *showSplash(const QString &logoIconName, int minDuration, int dotInterval,
                          int minDots, int maxDots, const QString &fontFamily, int fontPixelSize,
                          const QPoint &versionOffset, const QPoint &loadingMargin,
                          const QColor &versionColor, const QColor &loadingColor);
    VorSplash *splash() const;
    bool isSplashVisible() const;

    // Loads the SSL libraries off the GUI thread while events (but no user input) are served.
    void prepareNetworkAccessManager();

    // The update checker; its first check runs 5 s later. The request hash constant comes from
    // the settings.
    void initUpdateChecker(const QString &productId, const QString &checkUrl,
                           const QString &changelogUrl, const QString &pageUrl);
    VorUpdateChecker *updateChecker() const;

    // The UI registry, created through createUi() on first use; null only when createUi()
    // gave none.
    VorUi *ui();
    VorIconsProvider *iconsProvider();

    // A font of the first family of the font file at `path` (a resource path), registering the
    // file with the font database on first use; the application's default family when the file
    // holds none. The point size is set only when positive. Safe from any thread.
    static QFont getFontFromResource(const QString &path, double pointSize);

    // Whether the calling thread is the one that constructed the application. Any thread.
    bool isMainThread() const;

    // Set from the settings key "FirstRun" when the settings object is built.
    bool isFirstRun() const;
    void setFirstRun(bool firstRun);

    // Start at login, through the user's XDG autostart entry.
    bool isAutoStart() const;
    void setAutoStart(bool on);

    // Default-application hook for one file extension: the three strings for the handler and
    // a help address shown by the newer question.
    void initAssocFiles(const QString &extension, const QString &appName, const QString &progId,
                        const QString &helpUrl);

signals:
    void splashDestroyed();
    // A message of a later start of the same program.
    void messageReceived(const QString &message);

private:
    class Private;
    std::unique_ptr<Private> d;
};
