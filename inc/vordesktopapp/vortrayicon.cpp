/*
 * Wraps a QSystemTrayIcon together with a context menu made by the style. The constructor builds
 * the menu first and hands it to the tray icon. show() sets the icon and makes it visible, and
 * setToolTip() passes the text through plainToolTip before the tray gets it.
 */
#include "vordesktopapp/vortrayicon.h"

#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vormenu.h"

#include <QIcon>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTextDocument>

namespace {
constexpr int kTrayMenuSetup = 31;
}

VorTrayIcon::VorTrayIcon(QObject *parent)
    : QObject(parent), m_tray(nullptr),
      m_menu(VorStyle::instance()->createMenu(kTrayMenuSetup, nullptr))
{
    m_tray = new QSystemTrayIcon(this);
    m_tray->setContextMenu(m_menu);
}

VorTrayIcon::~VorTrayIcon()
{
    // The menu was made without a parent and the tray icon does not own its context menu, so it is
    // deleted here; deleteLater lets any event still being delivered to it finish first.
    m_menu->deleteLater();
}

VorMenu *VorTrayIcon::contextMenu() const
{
    return m_menu;
}

QSystemTrayIcon *VorTrayIcon::trayIcon() const
{
    return m_tray;
}

void VorTrayIcon::show(const QString &iconPath)
{
    // Without a tray (no desktop, or one without a notification area) Qt keeps the icon until
    // a tray appears.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCInfo(lcUi) << "no system tray available; the tray icon stays hidden";
    m_tray->setIcon(QIcon(iconPath));
    m_tray->show();
}

void VorTrayIcon::setToolTip(const QString &text)
{
    m_tray->setToolTip(plainToolTip(text));
}

QString VorTrayIcon::plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString plain = text;
    // This replacement runs before the tags are stripped, or the tag pattern would remove "<br>"
    // too: "a<br>b" becomes "a\nb". Only the exact "<br>" is kept; "<br/>" goes like any other
    // tag.
    plain.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    plain.remove(tag);
    return plain;
}
