#include "ui/properties/doctitlelineedit.h"

#include "application.h"
#include "document/document.h"
#include "project/documentsstorage.h"
#include "project/storageui.h"

#include <QCoreApplication>

DocTitleLineEdit::DocTitleLineEdit(QWidget *parent) : EditableLabel(parent)
{
    connect(this, &QLineEdit::editingFinished, this, &DocTitleLineEdit::commitTitle);
    // The owner may size the edit by its title (the title bar does): typing changes the width.
    connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
    setEnabled(false);
}

DocTitleLineEdit::~DocTitleLineEdit()
{
    dropConnections();
    disconnect(m_writtenConnection);
}

void DocTitleLineEdit::setDocument(Document *document)
{
    if (document == m_document.data())
        return;
    dropConnections();
    m_document = document;
    if (document) {
        m_titleConnection =
            connect(document, &Document::titleChanged, this, &DocTitleLineEdit::showTitle);
        m_destroyedConnection =
            connect(document, &QObject::destroyed, this, &DocTitleLineEdit::onDocumentDestroyed);
        showTitle(document->title());
    } else {
        showTitle(QString());
    }
    setEnabled(document != nullptr);
}

Document *DocTitleLineEdit::document() const
{
    return m_document;
}

void DocTitleLineEdit::showTitle(const QString &title)
{
    setTextSilently(title);
    setCursorPosition(0);
    // The silent change announced nothing to the owner's layout.
    updateGeometry();
}

void DocTitleLineEdit::onDocumentDestroyed()
{
    dropConnections();
    m_document = nullptr;
    showTitle(QString());
    setEnabled(false);
}

void DocTitleLineEdit::commitTitle()
{
    Document *document = m_document.data();
    if (!document || document->title() == text())
        return;
    const QString previous = document->title();
    document->setTitle(text());
    Application *app = Application::instance();
    DocumentsStorage *storage = app ? app->documentsStorage() : nullptr;
    if (!storage)
        return;
    if (!storage->saveDocumentMeta(document)) {
        takeBackRename(document, previous);
        return;
    }
    // The file is written on the writer's thread; should it fail, the title goes back then.
    m_renamed = document;
    m_renamedFrom = previous;
    m_renamedTo = document->title();
    if (!m_writtenConnection)
        m_writtenConnection = connect(storage, &DocumentsStorage::documentWritten, this,
                                      &DocTitleLineEdit::onWritten);
}

void DocTitleLineEdit::onWritten(Document *document, DocumentsStorage::SaveKind kind, bool ok)
{
    if (!document || document != m_renamed.data())
        return;
    // A full save that replaced the rename's write carries the new title, and its failure is
    // told as a failed save of the project.
    m_renamed = nullptr;
    if (ok || kind != DocumentsStorage::SaveKind::Meta || document->title() != m_renamedTo)
        return;
    takeBackRename(document, m_renamedFrom);
}

void DocTitleLineEdit::takeBackRename(Document *document, const QString &previous)
{
    // The title on disk is still the old one, and it is the one the next start shows: a new
    // title kept only on screen would be lost without a word.
    document->setTitle(previous);
    StorageUi::instance()->messageBox(
        QCoreApplication::translate("Errors",
                                    "The project could not be renamed. Check the free space on "
                                    "the disk."),
        QString(), StorageUi::Info, {});
}

void DocTitleLineEdit::dropConnections()
{
    disconnect(m_titleConnection);
    disconnect(m_destroyedConnection);
    m_titleConnection = QMetaObject::Connection();
    m_destroyedConnection = QMetaObject::Connection();
}
