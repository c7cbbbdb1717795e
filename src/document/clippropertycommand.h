#pragma once

#include "document/abstractundocommand.h"

#include <QPair>
#include <QString>
#include <QVariant>

// Change of one clip property; consecutive changes of the same clip and key merge.
class ClipPropertyCommand : public AbstractUndoCommand
{
public:
    ClipPropertyCommand(Document *document, const QString &clipUuid, const QString &key,
                        const QVariant &oldValue, const QVariant &newValue, bool mergeable);
    ~ClipPropertyCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand *other) override;

    QString clipUuid() const { return m_clipUuid; }
    QString key() const { return m_key; }
    QVariant oldValue() const { return m_oldValue; }
    QVariant newValue() const { return m_newValue; }
    bool isMergeable() const { return m_mergeable; }

private:
    void applyValue(const QVariant &value);
    void refreshText();

    bool m_mergeable;
    QString m_clipUuid;
    QString m_key;
    QVariant m_oldValue;
    QVariant m_newValue;
    // The exact right trim before the first redo of a length change of a clip with its own
    // media length: a duration is rounded through the speed, so undo restores the trim itself.
    QVariant m_exactRightTrim;
    // For the pair keys, the two members as they were before the first redo: a clip without
    // its own media length may lack them, and undo makes them absent again.
    QPair<QVariant, QVariant> m_exactMembers;
    bool m_hasExactMembers = false;
};
