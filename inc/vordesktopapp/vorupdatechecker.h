#pragma once

#include <QObject>
#include <QString>
#include <memory>

// Asks the update service for the newest version of the product with one HTTP GET and
// announces a version greater than the running one.
class VorUpdateChecker : public QObject
{
    Q_OBJECT

public:
    VorUpdateChecker(const QString &productId, const QString &checkUrl, const QString &changelogUrl,
                     const QString &downloadUrl, QObject *parent = nullptr);
    ~VorUpdateChecker() override;

    QString productId() const;
    QString changelogUrl() const;
    QString downloadUrl() const;
    bool isRunning() const;

    // The constant shared with the update service; the settings key "updateHashConstant".
    QString hashConstant() const;
    void setHashConstant(const QString &hashConstant);

    // MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
    static QString md5Hex(const QString &text);
    // Compares the leading dot-separated numbers of two version texts; trailing zero segments
    // do not count ("2.4" equals "2.4.0"); text that is no version is the lowest.
    static int compareVersions(const QString &a, const QString &b);

public slots:
    // Starts one check; a check still running is aborted first. With no check address
    // configured nothing is sent.
    void checkForUpdates(int timeoutMs);
    void abortRequest();

signals:
    void finished();
    void newVersionAvalible(const QString &newVerion, const QString &newFeaturesUrl,
                            const QString &downloadUrl);
    void error(const QString &errorString);

private:
    class Private;
    std::unique_ptr<Private> d;
};
