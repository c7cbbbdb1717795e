#pragma once

#include "project/documentsstorage.h"
#include "ui/widgets/editablelabel.h"

#include <QMetaObject>
#include <QPointer>

class Document;

// A project's title, edited in place: it follows the bound project's title and gives the
// project the edited one, saving only the project file's descriptive part. Without a project it
// is empty and disabled. The project is held weakly: one removed while bound leaves the edit
// empty and disabled.
class DocTitleLineEdit : public EditableLabel
{
    Q_OBJECT

public:
    explicit DocTitleLineEdit(QWidget *parent = nullptr);
    ~DocTitleLineEdit() override;

    void setDocument(Document *document);
    Document *document() const;

private:
    void showTitle(const QString &title);
    void onDocumentDestroyed();
    void commitTitle();
    void dropConnections();
    // The result of a rename's write, which lands after the edit has returned.
    void onWritten(Document *document, DocumentsStorage::SaveKind kind, bool ok);
    void takeBackRename(Document *document, const QString &previous);

    QPointer<Document> m_document;
    QMetaObject::Connection m_titleConnection;
    QMetaObject::Connection m_destroyedConnection;
    QMetaObject::Connection m_writtenConnection;
    // The rename handed over and not yet on disk: the project and its titles before and after.
    QPointer<Document> m_renamed;
    QString m_renamedFrom;
    QString m_renamedTo;
};
