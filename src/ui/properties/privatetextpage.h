#pragma once

#include "ui/properties/propertypage.h"

#include <QPointer>
#include <QSharedPointer>

class DocClip;
class Document;

// The caption page of the properties panel. For now it only keeps the clip whose caption it
// will edit.
class PrivateTextPage : public PropertyPage
{
    Q_OBJECT

public:
    explicit PrivateTextPage(QWidget *parent = nullptr);
    ~PrivateTextPage() override;

    void setDocClip(Document *document, QSharedPointer<const DocClip> clip);
    Document *document() const;
    QSharedPointer<const DocClip> docClip() const;

private:
    QPointer<Document> m_document;
    QSharedPointer<const DocClip> m_clip;
};
