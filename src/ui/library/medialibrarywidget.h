#pragma once

#include "ui/widgets/pagewithtoolbar.h"

#include <QModelIndexList>
#include <QPersistentModelIndex>
#include <QVector>
#include <memory>

class MediaLibraryModel;
class MediaLibraryProxyModel;
class MediaLibraryView;
class QKeyEvent;

// The media library page: the current project's imported media and added colours as tiles,
// with the toolbar that imports, filters by type, searches and sizes the tiles; the same page
// shows the colour samples not yet added, with a footer that adds the chosen ones. It asks
// before removing media, places double-clicked items on the storyboard and tells its owner
// whether the library is empty.
class MediaLibraryWidget : public PageWithToolbar
{
    Q_OBJECT
    Q_PROPERTY(double searchGeomProgress READ searchGeomProgress WRITE setSearchGeomProgress NOTIFY
                   searchGeomProgressChanged)

public:
    MediaLibraryWidget(QWidget *parent = nullptr, MediaLibraryModel *model = nullptr);
    ~MediaLibraryWidget() override;

    // The media folder or the colour folder; switching to the shown folder changes nothing.
    void setFolderUuid(const QString &folderUuid);
    QString folderUuid() const;
    void showMedia();
    void showColors();
    bool isShowingColors() const;

    // Null empties and disables nothing: the page stays enabled with nothing to show. The
    // folder stays; the type filter and the search are reset.
    void setModel(MediaLibraryModel *model);
    MediaLibraryModel *model() const;
    MediaLibraryProxyModel *proxyModel() const;
    MediaLibraryView *view() const;
    // No rows in the current folder under the type filter, and no search text.
    bool isEmpty() const;

    // Selects the items (indexes of the source model), first opening what hides them: the
    // search, then the type filter.
    void selectIndexes(const QVector<QPersistentModelIndex> &indexes);
    // Asks for media files and imports them into the library.
    void importMedia();

    // True when the page used the key: Find opens the search, Cancel clears or closes it.
    bool handleKeyPress(QKeyEvent *event);

    // 0: the search field is closed, 1: fully open.
    double searchGeomProgress() const;
    void setSearchGeomProgress(double progress);

    void retranslate() override;
    void applyStyle() override;

signals:
    void addColorClicked();
    // The receiver uses or copies the data before returning to the event loop.
    void placeOnTimelineClicked(const QObject *mimeData, int index);
    void isEmptyChanged(bool empty);
    void searchGeomProgressChanged(double searchGeomProgress);

private:
    class Private;
    std::unique_ptr<Private> d;
};
