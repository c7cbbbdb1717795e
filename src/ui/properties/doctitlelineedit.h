#pragma once

#include "ui/widgets/editablelabel.h"

#include <QMetaObject>
#include <QPointer>

class Document;

// The current project's title, edited in place: it follows the project's title and gives the
// project the edited one; without a project it is empty and disabled.
class DocTitleLineEdit : public EditableLabel
{
    Q_OBJECT

public:
    explicit DocTitleLineEdit(QWidget *parent = nullptr);
    ~DocTitleLineEdit() override;

    void setDocument(Document *document);
    Document *document() const;

private:
    void onTitleChanged(const QString &title);
    void commitTitle();

    QPointer<Document> m_document;
    QMetaObject::Connection m_titleConnection;
};
