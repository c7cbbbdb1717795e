#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;
class VorMenu;

// A system tray icon with the toolkit's context menu and a tool tip that accepts rich text.
// Where the desktop has no tray, the icon stays hidden and everything else works.
class VorTrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit VorTrayIcon(QObject *parent = nullptr);
    ~VorTrayIcon() override;

    // For the caller to fill.
    VorMenu *contextMenu() const;
    void show(const QString &iconPath);
    void setToolTip(const QString &text);
    QSystemTrayIcon *trayIcon() const;

    // Tray tool tips are plain text: rich text keeps its "<br>" as line breaks and loses every
    // other tag.
    static QString plainToolTip(const QString &text);

private:
    QSystemTrayIcon *m_tray;
    VorMenu *m_menu;
};
