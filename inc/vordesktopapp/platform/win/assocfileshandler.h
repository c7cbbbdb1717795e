#pragma once

#include <QObject>
#include <QString>
#include <memory>

// Tells whether the program is the user's default application for one file extension, makes it
// the default, or takes its association away. progId is the program's desktop file id.
class AssocFilesHandler : public QObject
{
    Q_OBJECT

public:
    AssocFilesHandler(const QString &extension, const QString &appName, const QString &progId,
                      QObject *parent = nullptr);
    ~AssocFilesHandler() override;

    // Linux lets the user's programs set their defaults directly, as Windows did before
    // version 8: always true here.
    static bool isBeforeWindows8();

    bool isDefault() const;
    void setDefault(bool makeDefault);

private:
    class Private;
    std::unique_ptr<Private> d;
};
