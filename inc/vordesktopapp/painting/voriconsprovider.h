#pragma once

#include "vordesktopapp/painting/voricon.h"

#include <QHash>
#include <QObject>
#include <QString>

// Loads each resource icon once by its file name and hands out VorIcon values.
class VorIconsProvider : public QObject
{
    Q_OBJECT

public:
    explicit VorIconsProvider(QObject *parent = nullptr);
    ~VorIconsProvider() override;

    // The application's provider: the most recently created one still alive, else a new one
    // owned by the application object.
    static VorIconsProvider *instance();

    // A missing file gives the empty icon (and is looked for again next time).
    VorIcon icon(const QString &fileName);
    VorIcon icon(const char *fileName);

private:
    QHash<QString, VorIcon> m_icons;
};
