#pragma once

#include "ui/properties/linkedclipspage.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVariant>

class MediaLibraryView;
class QStackedLayout;
class VorButton;
class VorExclusiveButtonGroup;

// The picture-in-picture page of the properties panel: no overlay, or an overlay of one of the
// project's imported videos and photos, placed and shaped on the preview while the page shows.
class PipPage : public LinkedClipsPage
{
    Q_OBJECT

public:
    explicit PipPage(QWidget *parent = nullptr);
    ~PipPage() override;

    // True when the page takes the dropped files: only video files, while its list shows.
    bool acceptDroppedFiles(const QStringList &files);
    void onModeToggled(bool fromLibrary);
    void onViewClicked(const QModelIndex &index);
    void setLinkedClipSilently(QSharedPointer<DocClip> clip);
    QSharedPointer<DocClip> currentLinkedClip() const;

    MediaLibraryView *libraryView() const;
    VorExclusiveButtonGroup *modeGroup() const;

    void retranslate() override;
    void applyStyle() override;
    void onDocumentChanged(Document *document) override;

protected:
    void reloadLinkedClips() override;
    void onHided() override;

private:
    class Private;
    Private *d;
};
