#pragma once

#include "shared/idocumentdependent.h"
#include "ui/properties/propertypage.h"

#include <QStringList>

// The picture-in-picture page of the properties panel. For now it only follows the clip whose
// overlays it will edit and takes no dropped files.
class PipPage : public PropertyPage, public IDocClipDependent
{
    Q_OBJECT

public:
    explicit PipPage(QWidget *parent = nullptr);
    ~PipPage() override;

    // True when the page takes the dropped files as overlays of its clip.
    bool acceptDroppedFiles(const QStringList &files);

    void onDocumentChanged(Document *document) override;
    void onWatchedClipChanged(QSharedPointer<DocClip> clip) override;
    void onWatchedClipPropertyChanged(const QString &property, const QVariant &value) override;
};
