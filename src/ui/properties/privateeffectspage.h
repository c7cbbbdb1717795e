#pragma once

#include "ui/properties/propertypage.h"

#include <QPointer>
#include <QSharedPointer>

class DocClip;
class Document;

// The filters page of the properties panel. For now it keeps the clip whose filters it edits
// and can take them all away again.
class PrivateEffectsPage : public PropertyPage
{
    Q_OBJECT

public:
    explicit PrivateEffectsPage(QWidget *parent = nullptr);
    ~PrivateEffectsPage() override;

    void setDocClip(Document *document, QSharedPointer<const DocClip> clip);
    Document *document() const;
    QSharedPointer<const DocClip> docClip() const;

    // Removes every filter of the clip as one undo step; nothing without filters.
    void resetFilters();

private:
    QPointer<Document> m_document;
    QSharedPointer<const DocClip> m_clip;
};
