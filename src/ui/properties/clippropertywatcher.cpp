/*
 * Relays changes to chosen properties of one clip of a document. watch stores the document, clip
 * and keys and connects to the document's clipPropertyChanged signal. onClipPropertyChanged
 * filters each notification by clip uuid and key and re-emits the matching ones as valueChanged.
 * unwatch, which the destructor also runs, cuts the connection and forgets all three.
 */
#include "ui/properties/clippropertywatcher.h"

#include "document/docclip.h"
#include "document/document.h"

ClipPropertyWatcher::ClipPropertyWatcher(QObject *parent) : QObject(parent) {}

ClipPropertyWatcher::~ClipPropertyWatcher()
{
    unwatch();
}

void ClipPropertyWatcher::watch(Document *document, QSharedPointer<const DocClip> clip,
                                const QStringList &properties)
{
    // Repeating the live watch, with the clip matched by pointer, keeps the existing connection
    // instead of cutting it and making it again.
    if (document == m_document.data() && clip.data() == m_clip.data() &&
        properties == m_properties && m_connection)
        return;
    // The old watch ends first, so invalid arguments leave the watcher idle rather than still
    // following the previous clip.
    unwatch();
    if (!document || !clip || properties.isEmpty())
        return;
    m_document = document;
    m_clip = std::move(clip);
    m_properties = properties;
    // The positions a shift moves arrive only here, and a watched clip may be moved that way.
    m_connection = connect(document, &Document::clipPropertyChanged, this,
                           &ClipPropertyWatcher::onClipPropertyChanged);
}

void ClipPropertyWatcher::watch(Document *document, QSharedPointer<const DocClip> clip,
                                const QString &property)
{
    watch(document, std::move(clip), QStringList{property});
}

void ClipPropertyWatcher::unwatch()
{
    if (m_connection)
        disconnect(m_connection);
    m_connection = QMetaObject::Connection();
    m_document.clear();
    m_clip.reset();
    m_properties.clear();
}

bool ClipPropertyWatcher::isWatching() const
{
    return bool(m_connection);
}

void ClipPropertyWatcher::onClipPropertyChanged(const QString &clipUuid, const QString &property,
                                                const QVariant &value)
{
    // Keys match case-sensitively, and a watcher with blocked signals returns before any
    // comparison.
    if (!m_clip || signalsBlocked() || clipUuid != m_clip->uuid() ||
        !m_properties.contains(property, Qt::CaseSensitive))
        return;
    emit valueChanged(property, value);
}
