/*
 * Holds one track's type, uuid and property hash; the track has no parent object, so its owner
 * deletes it. A missing uuid is replaced by a fresh one, and the muted flags are entries of the
 * hash.
 */
#include "document/doctrack.h"

#include "document/properties.h"

#include <QUuid>

DocTrack::DocTrack(Enums::TrackType type, const QString &uuid)
    : QObject(nullptr), m_type(type), m_uuid(uuid.isEmpty() ? QUuid::createUuid().toString() : uuid)
{
    m_properties.insert(ClipProperties::Muted, false);
    if (m_type == Enums::VideoTrack)
        m_properties.insert(ClipProperties::SubtrackMuted, false);
}

DocTrack::~DocTrack() = default;

bool DocTrack::isMuted() const
{
    return m_properties.value(ClipProperties::Muted).toBool();
}

bool DocTrack::isSubtrackMuted() const
{
    if (m_type != Enums::VideoTrack)
        return false;
    return m_properties.value(ClipProperties::SubtrackMuted).toBool();
}

QVariant DocTrack::property(const QString &key) const
{
    return m_properties.value(key);
}

void DocTrack::setProperty(const QString &key, const QVariant &value)
{
    m_properties.insert(key, value);
}

void DocTrack::setProperties(const QHash<QString, QVariant> &properties)
{
    // Replaces the whole hash: entries not given, the seeded muted flags included, are gone.
    m_properties = properties;
}
