/*
 * Lets the program query, set or clear the default application for one file extension, for the
 * program id it was given. Each public call forwards to a private object that holds the extension,
 * appName and progId passed to the constructor. isDefault and removeAssociations first check that
 * the xdg-mime program is present. makeDefault instead writes progId as the default value of the
 * extension's key under Software\Classes, and asks the shell to set the default for the
 * extension's MIME type only after that write succeeds. Failures go to the log with their result
 * codes turned into text; callers get no error back.
 */
#include "vordesktopapp/platform/win/assocfileshandler.h"

#include "platform/common/result.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "vordesktopapp/platform/win/reghelper.h"

#include <QDebug>

class AssocFilesHandler::Private
{
public:
    // The association service: xdg-mime. Null result (false) when it is missing.
    bool getAppAssocReg() const;
    bool isDefault() const;
    void makeDefault();
    void removeAssociations();

    QString extension;
    QString appName;
    QString progId;
};

namespace {

// Builds log text for a result code. When the upper 16 bits equal 0x8007, the low 16 bits go to
// the registry error text (0x80070002 gives errorText(2)); any other code reads as unspecified.
QString assocResultText(plat::Result r)
{
    const quint32 u = static_cast<quint32>(r);
    const QString text = (u & 0xFFFF0000u) == 0x80070000u
                             ? plat::registry::errorText(int(u & 0xFFFFu))
                             : QStringLiteral("Unspecified error");
    return plat::resultText(r) + QLatin1Char(' ') + text;
}

} // namespace

bool AssocFilesHandler::Private::getAppAssocReg() const
{
    if (!plat::shell::xdgMimeProgram().isEmpty())
        return true;
    // No service was found, so the logged result is a fixed file-not-found code, not one returned
    // by a call.
    qWarning().noquote() << "CoCreateInstance(IApplicationAssociationRegistration) failed! HR:"
                         << assocResultText(plat::kFileNotFound);
    return false;
}

bool AssocFilesHandler::Private::isDefault() const
{
    if (!getAppAssocReg())
        return false;
    QString current;
    const plat::Result r = plat::shell::queryDefaultApplication(
        plat::shell::mimeTypeForExtension(extension), &current);
    if (plat::failed(r)) {
        qWarning().noquote() << "QueryCurrentDefault(" << extension
                             << ") failed! HR:" << assocResultText(r);
        return false;
    }
    // Case is ignored in the comparison, and an empty reply never matches a non-empty progId.
    const bool outcome = current.compare(progId, Qt::CaseInsensitive) == 0;
    qInfo().noquote() << "QueryCurrentDefault(" << extension << ") suceeded, result:" << current
                      << "isDefault:" << outcome;
    return outcome;
}

void AssocFilesHandler::Private::makeDefault()
{
    if (!isBeforeWindows8())
        return;
    // The registry write comes first; if it fails, the shell is never asked to change the default.
    if (!RegHelper::write(QStringLiteral("Software\\Classes\\%1\\").arg(extension), QString(),
                          progId)) {
        qWarning() << "RegHelper::write() FAILED";
        return;
    }
    // Tell the desktop about the new association.
    const plat::Result r =
        plat::shell::setDefaultApplication(progId, plat::shell::mimeTypeForExtension(extension));
    if (plat::failed(r))
        qWarning().noquote() << "xdg-mime default" << progId << "failed! HR:" << assocResultText(r);
    qInfo() << "RegHelper::write() OK";
}

void AssocFilesHandler::Private::removeAssociations()
{
    // Both guards must pass before the shell is asked to drop progId as the default for the
    // extension's MIME type.
    if (!isBeforeWindows8() || !getAppAssocReg())
        return;
    const plat::Result r =
        plat::shell::removeDefaultApplication(progId, plat::shell::mimeTypeForExtension(extension));
    if (plat::failed(r))
        qWarning().noquote() << "ClearUserAssociations() failed! HR:" << assocResultText(r);
    else
        qInfo() << "ClearUserAssociations() suceeded.";
}

AssocFilesHandler::AssocFilesHandler(const QString &extension, const QString &appName,
                                     const QString &progId, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->extension = extension;
    d->appName = appName;
    d->progId = progId;
}

AssocFilesHandler::~AssocFilesHandler() = default;

bool AssocFilesHandler::isBeforeWindows8()
{
    return true;
}

bool AssocFilesHandler::isDefault() const
{
    return d->isDefault();
}

// True sets the association and false removes it; neither path reports success to the caller, only
// to the log.
void AssocFilesHandler::setDefault(bool makeDefault)
{
    if (makeDefault)
        d->makeDefault();
    else
        d->removeAssociations();
}
