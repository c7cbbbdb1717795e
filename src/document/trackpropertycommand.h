/*
 * Undo command for one property of one track, named by the track's uuid and the property key,
 * keeping the values before and after so that undo and redo each set one of them.
 */
#pragma once

#include "document/abstractundocommand.h"

#include <QString>
#include <QVariant>

// Change of one track property.
class TrackPropertyCommand : public AbstractUndoCommand
{
public:
    TrackPropertyCommand(Document *document, const QString &trackUuid, const QString &key,
                         const QVariant &oldValue, const QVariant &newValue);
    ~TrackPropertyCommand() override;

    void undo() override;
    void redo() override;

private:
    QString m_trackUuid;
    QString m_key;
    QVariant m_oldValue;
    QVariant m_newValue;
};
