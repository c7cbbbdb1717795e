#include "ui/properties/privateeffectspage.h"

#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "ui/properties/editors/propertystyle.h"

#include <QStringList>

PrivateEffectsPage::PrivateEffectsPage(QWidget *parent) : PropertyPage(0, parent) {}

PrivateEffectsPage::~PrivateEffectsPage() = default;

void PrivateEffectsPage::setDocClip(Document *document, QSharedPointer<const DocClip> clip)
{
    m_document = document;
    m_clip = std::move(clip);
}

Document *PrivateEffectsPage::document() const
{
    return m_document;
}

QSharedPointer<const DocClip> PrivateEffectsPage::docClip() const
{
    return m_clip;
}

void PrivateEffectsPage::resetFilters()
{
    if (!m_document || !m_clip)
        return;
    const QStringList filters = m_clip->property(ClipProperties::VideoEffects).toStringList();
    if (filters.isEmpty())
        return;
    m_document->beginMacro(PropertyStyle::tr("Reset filters"));
    for (const QString &uuid : filters)
        m_document->deleteClip(uuid);
    m_document->setClipPropertyUndoable(m_clip->uuid(), ClipProperties::VideoEffects,
                                        QStringList());
    m_document->endMacro();
}
