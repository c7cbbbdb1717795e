#include "ui/uploadcontroller.h"

#include "metrics/metricsmessagehandler.h"
#include "shared/logger.h"
#include "ui.h"
#include "ui/progressdialog.h"
#include "upload/baseuploader.h"
#include "upload/uploaderfactory.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

UploadController::UploaderFactory &uploaderFactory()
{
    static UploadController::UploaderFactory factory;
    return factory;
}

Ui *uploadUi()
{
    return qobject_cast<Ui *>(VorUi::instance());
}

// A box with a single "OK" over the main window. Not over the active window: the progress
// dialog may have just closed while the system still reports it active, and a box over a
// hidden window would wait for it to show again.
void showAlert(Ui *ui, const QString &message, const QString &title = QString())
{
    ui->messageBox(message, title, VorUi::Alert,
                   QCoreApplication::translate("Dialog_UploadProgress", "OK"), QString(), QString(),
                   nullptr, QString(), ui->mainWindow());
}

// Closes the shared progress dialog at the end of an upload. A cancel pressed in it leaves a
// mark that would stop its next user (a project load), so the mark goes with it.
void endProgress(ProgressDialog *progress)
{
    if (!progress)
        return;
    progress->finishProgress(0);
    progress->reset();
}

// The progress dialog's flag: the transfer has started, so a cancel goes to the uploader.
const char kAuthorizedProperty[] = "autorized";

// The sign-in's failure when no browser could be opened; the address to open is its last line.
const char kBrowserFailure[] =
    "Your browser could not be opened. To sign in, open this address in a "
    "browser by hand:\n%1";

bool matchesTemplate(const QString &text, const char *context, const char *source)
{
    const QStringList parts = QCoreApplication::translate(context, source)
                                  .split(QRegularExpression(QStringLiteral("%[1-9]")));
    QStringList escaped;
    for (const QString &part : parts)
        escaped << QRegularExpression::escape(part);
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(escaped.join(QStringLiteral(".*"))),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(text).hasMatch();
}

// Only an https page the service answered with is offered to the browser.
QString offeredLink(const QString &url)
{
    const QUrl link(url, QUrl::StrictMode);
    if (link.isValid() && link.scheme() == QLatin1String("https") && !link.host().isEmpty())
        return url;
    if (!url.isEmpty())
        qCWarning(lcUploadController) << "The service's link is no https address, not offered";
    return QString();
}

} // namespace

class UploadController::Private
{
public:
    BaseUploader *current = nullptr;
    // The progress dialog the current upload shows.
    QPointer<ProgressDialog> progress;
    QTimer *reaper = nullptr;
    QList<QPointer<BaseUploader>> finished;
    QList<QMetaObject::Connection> connections;
};

UploadController::UploadController(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    qCDebug(lcUploadController) << "Instance created:" << static_cast<void *>(this);
    d->reaper = new QTimer(this);
    d->reaper->setObjectName(QStringLiteral("UploadReaper"));
    d->reaper->setInterval(100);
    connect(d->reaper, &QTimer::timeout, this, &UploadController::deleteFinishedUploaders,
            Qt::DirectConnection);
}

UploadController::~UploadController()
{
    qCDebug(lcUploadController) << "Instance destroyed:" << static_cast<void *>(this);
    BaseUploader *running = d->current;
    releaseUploader();
    // An upload still running when the controller goes goes no further, and its progress
    // dialog with it.
    if (running) {
        running->abort();
        endProgress(d->progress);
    }
    for (const QPointer<BaseUploader> &uploader : qAsConst(d->finished)) {
        if (uploader)
            uploader->deleteLater();
    }
    d->finished.clear();
}

void UploadController::setUploaderFactory(UploaderFactory factory)
{
    uploaderFactory() = std::move(factory);
}

QString UploadController::errorClass(const QString &error)
{
    // The Dropbox transfer reports its failure without a text.
    if (error.isEmpty())
        return QStringLiteral("network");
    if (matchesTemplate(error, "Errors_Uploader", "The file %1 cannot be read."))
        return QStringLiteral("file");
    if (matchesTemplate(error, "Errors_Uploader", "Authorization error") ||
        matchesTemplate(error, "Errors_Uploader",
                        "This service is not configured. Set %1 in the section [%2] of the "
                        "settings file %3.") ||
        matchesTemplate(error, "Errors_Uploader", kBrowserFailure))
        return QStringLiteral("authorization");
    for (const char *network :
         {"The sign-in cannot start: port %1 of this computer is in use.",
          "The connection to the service stopped: nothing was sent or received for %1 seconds.",
          "The service's answer is larger than %1 MB.", "The connection to the service failed: %1",
          "The connection to the service was lost %1 times; the upload stopped at %2 of %3 "
          "bytes."}) {
        if (matchesTemplate(error, "Errors_Uploader", network))
            return QStringLiteral("network");
    }
    return QStringLiteral("service");
}

void UploadController::upload(const QString &filePath, const QString &serviceName,
                              const QString &title)
{
    qCInfo(lcUploadController).noquote()
        << QStringLiteral("Upload ") + filePath + QStringLiteral(" to service:") + serviceName;
    Ui *ui = uploadUi();
    if (d->current) {
        if (ui)
            showAlert(ui, QStringLiteral("Cancel current upload process"),
                      QStringLiteral("Uploader alredy running!"));
        return;
    }
    BaseUploader *uploader =
        uploaderFactory() ? uploaderFactory()(serviceName) : createUploader(serviceName);
    if (!uploader)
        return;
    d->current = uploader;
    while (!d->connections.isEmpty())
        disconnect(d->connections.takeLast());

    QString displayName = serviceName;
    if (!displayName.isEmpty())
        displayName[0] = displayName.at(0).toUpper();

    // The dialog goes with the main window, which may close while an upload runs.
    QPointer<ProgressDialog> progress = ui ? ui->progressDialog() : nullptr;
    d->progress = progress;
    if (progress) {
        progress->setMinimizeButtonVisible(true);
        progress->reset();
        progress->setPauseButtonVisible(false);
        progress->setRange(0, 0);
        progress->setValue(0);
        progress->setProperty(kAuthorizedProperty, false);
        progress->setTitle(QCoreApplication::translate("Dialog_UploadProgress", "Connect to: %1")
                               .arg(displayName));
        progress->startProgress();
        d->connections << connect(
            progress, &ProgressDialog::cancelClicked, this,
            [this, progress] {
                if (!progress)
                    return;
                if (progress->property(kAuthorizedProperty).toBool()) {
                    // The uploader ends the upload through its canceled or failed report.
                    if (d->current)
                        d->current->abort();
                    return;
                }
                // Still signing in: the upload ends here, and the uploader stops waiting for
                // the browser so no sign-in or refresh goes on behind the user's back.
                BaseUploader *signingIn = d->current;
                endProgress(progress);
                releaseUploader();
                if (signingIn)
                    signingIn->abort();
                if (Ui *current = uploadUi())
                    showAlert(current, QCoreApplication::translate("Errors_Uploader",
                                                                   "Authorization cancelled"));
            },
            Qt::QueuedConnection);
    }

    d->connections << connect(uploader, &BaseUploader::progress, this, [progress](int percent) {
        qCDebug(lcUploadController) << "Upload progress:" << percent;
        if (progress)
            progress->setValue(percent);
    });
    d->connections << connect(
        uploader, &BaseUploader::failed, this, [this, progress](const QString &error) {
            qCCritical(lcUploadController) << "Upload failed. Error:" << error;
            // Only the error's class leaves the computer.
            const QByteArray kind = errorClass(error).toUtf8();
            qCInfo(metricsCore, "\n%s\t%s\t%s\r", "err2", "1", kind.constData());
            endProgress(progress);
            releaseUploader();
            QTimer::singleShot(0, this, [error] {
                Ui *ui = uploadUi();
                if (!ui)
                    return;
                const QString shown = VorLabel::plainToHtml(error);
                ui->notifyIfInactive(
                    QCoreApplication::translate("Errors_Uploader", "Upload failed: ") + shown);
                if (matchesTemplate(error, "Errors_Uploader", kBrowserFailure)) {
                    // The address as plain text in a field, where it can be selected and
                    // copied whole.
                    const int lineBreak = error.lastIndexOf(QLatin1Char('\n'));
                    QString address = error.mid(lineBreak + 1);
                    ui->textInputBox(VorLabel::plainToHtml(error.left(lineBreak)), QString(),
                                     address, VorUi::ReadOnlyTextInput, VorUi::Alert,
                                     QCoreApplication::translate("Dialog_UploadProgress", "OK"),
                                     QString(), QString(), QString(), ui->mainWindow());
                    return;
                }
                showAlert(ui, shown);
            });
        });
    d->connections << connect(uploader, &BaseUploader::finished, this,
                              [this, progress](const QString &fileId, const QString &fileUrl) {
                                  qCInfo(lcUploadController).noquote()
                                      << QStringLiteral("Upload finished")
                                      << QStringLiteral("File id:") << fileId
                                      << QStringLiteral(" File url:") << fileUrl;
                                  endProgress(progress);
                                  releaseUploader();
                                  QTimer::singleShot(0, this, [fileUrl] {
                                      Ui *ui = uploadUi();
                                      if (!ui)
                                          return;
                                      ui->notifyIfInactive(QCoreApplication::translate(
                                          "Dialog_UploadProgress", "Upload complete!"));
                                      ui->showUploadComplete(offeredLink(fileUrl));
                                  });
                              });
    d->connections << connect(uploader, &BaseUploader::started, [progress, displayName] {
        qCInfo(lcUploadController) << "Upload started";
        if (!progress)
            return;
        progress->setProperty(kAuthorizedProperty, true);
        progress->setTitle(
            QCoreApplication::translate("Dialog_UploadProgress", "Upload to service: %1")
                .arg(displayName));
        progress->setRange(0, 100);
        progress->setValue(0);
    });
    d->connections << connect(uploader, &BaseUploader::canceled, [this, progress] {
        qCCritical(lcUploadController) << "Upload canceled";
        endProgress(progress);
        if (Ui *ui = uploadUi())
            ui->showNotification(
                QCoreApplication::translate("Dialog_UploadProgress", "Upload canceled by user"));
        releaseUploader();
    });

    uploader->startUpload(filePath, title);
}

void UploadController::releaseUploader()
{
    while (!d->connections.isEmpty())
        disconnect(d->connections.takeLast());
    if (!d->current)
        return;
    d->finished.append(d->current);
    if (!d->reaper->isActive())
        d->reaper->start();
    d->current = nullptr;
}

void UploadController::deleteFinishedUploaders()
{
    for (int i = d->finished.size() - 1; i >= 0; --i) {
        BaseUploader *uploader = d->finished.at(i);
        if (!uploader) {
            d->finished.removeAt(i);
        } else if (uploader->canBeDeleted()) {
            uploader->deleteLater();
            d->finished.removeAt(i);
        }
    }
    if (d->finished.isEmpty())
        d->reaper->stop();
}
