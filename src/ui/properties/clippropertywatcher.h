#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>

class DocClip;
class Document;

// Follows chosen properties of one clip of one document and reports their changes in one
// signal, so that its users need not sift the document's notifications by clip and key.
class ClipPropertyWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ClipPropertyWatcher(QObject *parent = nullptr);
    ~ClipPropertyWatcher() override;

    // Starts or replaces the watch; a null document or clip or no keys leave the watcher idle.
    void watch(Document *document, QSharedPointer<const DocClip> clip,
               const QStringList &properties);
    void watch(Document *document, QSharedPointer<const DocClip> clip, const QString &property);
    void unwatch();
    bool isWatching() const;

signals:
    void valueChanged(const QString &property, const QVariant &val);

private:
    void onClipPropertyChanged(const QString &clipUuid, const QString &property,
                               const QVariant &value);

    QPointer<Document> m_document;
    QSharedPointer<const DocClip> m_clip;
    QStringList m_properties;
    QMetaObject::Connection m_connection;
};
