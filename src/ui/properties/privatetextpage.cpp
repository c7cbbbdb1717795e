#include "ui/properties/privatetextpage.h"

#include "document/docclip.h"
#include "document/document.h"

PrivateTextPage::PrivateTextPage(QWidget *parent) : PropertyPage(0, parent) {}

PrivateTextPage::~PrivateTextPage() = default;

void PrivateTextPage::setDocClip(Document *document, QSharedPointer<const DocClip> clip)
{
    m_document = document;
    m_clip = std::move(clip);
}

Document *PrivateTextPage::document() const
{
    return m_document;
}

QSharedPointer<const DocClip> PrivateTextPage::docClip() const
{
    return m_clip;
}
