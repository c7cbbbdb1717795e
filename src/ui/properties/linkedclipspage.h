#pragma once

#include "core/time.h"
#include "shared/idocumentdependent.h"
#include "ui/properties/propertypage.h"

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>

class MediaLibraryItem;
class MediaLibraryModel;
class MediaLibraryProxyModel;
class Player;
namespace ClipProperties {
struct PiPGeometryStruct;
}

// The base of the property pages that edit the overlay clips of the selected clip (its
// picture-in-picture clips and stickers): a filtered view of the project's media library, the
// owner's linked clips by library folder, and the three edits of a linked clip (create, change
// to another library item, remove), each one undo step.
class LinkedClipsPage : public PropertyPage, public IDocClipDependent
{
    Q_OBJECT

public:
    explicit LinkedClipsPage(QWidget *parent = nullptr);
    ~LinkedClipsPage() override;

    // The player that edits the current overlay on the preview: the main window's unless set
    // (tests).
    void setPlayer(Player *player);
    Player *player() const;

    // Width / height of the item's picture, the sides swapped for a quarter-turned item. A
    // picture without a usable size counts as square, so a geometry made from it stays finite.
    static double itemAspectRatio(const MediaLibraryItem &item);
    // The placement of a new overlay of that aspect: centred at (0.6, 0.5), shorter side 0.4.
    static ClipProperties::PiPGeometryStruct newOverlayGeometry(double aspect);
    // The placement of an overlay that shows an item of another aspect from now on.
    static ClipProperties::PiPGeometryStruct adaptedGeometry(ClipProperties::PiPGeometryStruct g,
                                                             double aspect);

    // IDocClipDependent: the watched clip is the owner of the overlays.
    void onDocumentChanged(Document *document) override;
    void onWatchedClipChanged(QSharedPointer<DocClip> clip) override;
    void onWatchedClipPropertyChanged(const QString &property, const QVariant &value) override;

protected:
    MediaLibraryModel *libraryModel() const;
    MediaLibraryProxyModel *proxyModel() const;
    // The clip's item in the library model (source rows); invalid when it has none.
    QModelIndex libraryIndexOf(const QSharedPointer<DocClip> &clip) const;
    QString folderOfLinkedClip(const QSharedPointer<DocClip> &clip,
                               const QStringList &folders) const;
    // The owner's overlays, in its order, whose items lie in one of the folders.
    QList<QSharedPointer<DocClip>> linkedClipsInFolders(const QStringList &folders) const;

    QSharedPointer<DocClip> createLinkedClip(const Time &position, const QString &libraryUuid);
    QSharedPointer<DocClip> changeLinkedClip(const QSharedPointer<DocClip> &current,
                                             const QString &libraryUuid);
    void removeLinkedClip(const QString &clipUuid);

    // Re-reads the owner's overlays and shows them.
    virtual void reloadLinkedClips() = 0;
    virtual void onShowed();
    virtual void onHided();

private:
    void markUsed(const QString &libraryUuid);

    class Private;
    Private *d;
};
