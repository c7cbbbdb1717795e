#pragma once

#include <QObject>
#include <memory>

class VorStyle;
class VorWindow;

// The registry of the user interface: one per application, reached through instance().
class VorUi : public QObject
{
    Q_OBJECT

public:
    explicit VorUi(QObject *parent = nullptr);
    ~VorUi() override;

    // The registry of the running application, or null before it exists.
    static VorUi *instance();

    // The application's style, made by VorApplication::createStyle on first use and owned by
    // this registry; null once it has been destroyed.
    VorStyle *style();

    // The main window, or null before it is created and once it is destroyed.
    VorWindow *mainWindow() const;
    // Creates the main window through createMainWindow() unless one exists.
    void createMainWindowIfNotExists();

signals:
    void mainWindowCreated(VorWindow *mainWindow);

protected:
    virtual VorWindow *createMainWindow() = 0;

private:
    class Private;
    std::unique_ptr<Private> d;
};
