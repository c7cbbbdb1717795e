#pragma once

#include "core/time.h"

#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// One shift of clips, announced at once instead of clip by clip. The clips of `trackUuid` that
// started in `range` before the shift, but those of `passedBy`, moved by `offset`; besides, each
// clip of `along` moved by its count times the offset (the owned, linked and transition clips
// that rode with them, and any moved clip that the rule does not describe). Observers read the
// new positions from the clips themselves.
struct ClipShift
{
    QString trackUuid;
    TimePair range{Time(), Time()};
    Time offset;
    QStringList passedBy;
    QVector<QPair<QString, int>> along;

    // How many times the offset applied to a clip that was on `clipTrack` at `before`.
    int timesMoved(const QString &clipUuid, const QString &clipTrack, const Time &before) const;
};

Q_DECLARE_METATYPE(ClipShift)
