#pragma once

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

    QPointer<Document> m_document;
    QMetaObject::Connection m_titleConnection;
    QMetaObject::Connection m_destroyedConnection;
};
