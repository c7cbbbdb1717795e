#include "ui/properties/doctitlelineedit.h"

#include "document/document.h"

DocTitleLineEdit::DocTitleLineEdit(QWidget *parent) : EditableLabel(parent)
{
    connect(this, &QLineEdit::editingFinished, this, &DocTitleLineEdit::commitTitle);
    // The edit is as wide as its title: the title bar lays it out again on each change.
    connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
    setDocument(nullptr);
}

DocTitleLineEdit::~DocTitleLineEdit()
{
    disconnect(m_titleConnection);
}

void DocTitleLineEdit::setDocument(Document *document)
{
    // Only the project shown now may reach the edit.
    disconnect(m_titleConnection);
    m_titleConnection = QMetaObject::Connection();
    m_document = document;
    if (document) {
        m_titleConnection =
            connect(document, &Document::titleChanged, this, &DocTitleLineEdit::onTitleChanged);
    }
    setEnabled(document != nullptr);
    onTitleChanged(document ? document->title() : QString());
}

Document *DocTitleLineEdit::document() const
{
    return m_document;
}

void DocTitleLineEdit::onTitleChanged(const QString &title)
{
    if (text() != title)
        setText(title);
}

void DocTitleLineEdit::commitTitle()
{
    if (m_document && m_document->title() != text())
        m_document->setTitle(text());
}
