#pragma once

#include "document/types.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

// One track of a timeline. The document owns it and announces every change; the track emits
// nothing and has no lock of its own.
class DocTrack : public QObject
{
    Q_OBJECT
public:
    DocTrack(Enums::TrackType type, const QString &uuid);
    ~DocTrack() override;

    Enums::TrackType type() const { return m_type; }
    QString uuid() const { return m_uuid; }
    bool isVideoTrack() const { return m_type == Enums::VideoTrack; }
    bool isMuted() const;
    bool isSubtrackMuted() const;

    QVariant property(const QString &key) const;
    QHash<QString, QVariant> properties() const { return m_properties; }
    void setProperty(const QString &key, const QVariant &value);
    void setProperties(const QHash<QString, QVariant> &properties);

private:
    const Enums::TrackType m_type;
    const QString m_uuid;
    QHash<QString, QVariant> m_properties;
};
