#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Receives what QDesktopServices::openUrl would have handed to the desktop, once installed with
// QDesktopServices::setUrlHandler(scheme, catcher, "open").
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};
