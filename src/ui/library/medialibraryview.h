#pragma once

#include "vordesktopapp/widgets/vorlistview.h"

#include <QPersistentModelIndex>
#include <QPixmap>

class DeleteButtonsManager;
class PreviewAnimationManager;
class QItemSelection;
class QMimeData;

// The icon list of every library-like list: the media library page and the property pages that
// pick an item. It shows a library model through a media or a simple delegate, follows the
// hovered tile (delete buttons, hover previews), offers a context menu, handles the Delete key,
// drags library items towards the storyboard and draws a hint when the library is empty or a
// search finds nothing. It never changes the model itself: it reports requests as signals.
class MediaLibraryView : public VorListView
{
    Q_OBJECT

public:
    enum DelegateType { SimpleDelegate = 1, MediaDelegate = 2 };

    explicit MediaLibraryView(int delegateType, QWidget *parent = nullptr);
    ~MediaLibraryView() override;

    void setDelegateType(int type);
    int delegateType() const { return m_delegateType; }

    void setModel(QAbstractItemModel *model) override;
    void setSelectionModel(QItemSelectionModel *selectionModel) override;
    QModelIndexList selectedIndexes() const override;

    void setContextMenuEnabled(bool on) { m_contextMenuEnabled = on; }
    bool isContextMenuEnabled() const { return m_contextMenuEnabled; }
    // The view's own drag switch; the item view's drag support follows the delegate type.
    void setDragEnabled(bool on) { m_dragEnabled = on; }
    bool isDragEnabled() const { return m_dragEnabled; }
    void setAllowEmptySelection(bool on) { m_allowEmptySelection = on; }
    bool allowEmptySelection() const { return m_allowEmptySelection; }
    // Also gates the Delete key and the remove entries of the context menu.
    void setDeleteButtonsEnabled(bool on);

    void setEmptyLibraryHint(const QString &html);
    void setNoResultsHint(const QString &html);
    QPixmap emptyLibraryHint() const { return m_emptyLibraryHint; }
    QPixmap noResultsHint() const { return m_noResultsHint; }
    void setLibraryEmpty(bool on);
    bool isLibraryEmpty() const { return m_libraryEmpty; }
    void setNoResults(bool on);
    bool isNoResults() const { return m_noResults; }

    void updateStyle();
    void retranslate();

    DeleteButtonsManager *deleteButtonsManager() const { return m_deleteButtons; }
    PreviewAnimationManager *previewAnimationManager() const { return m_previewAnimation; }

    // Opens the context menu for the current selection (also on a right click).
    void showContextMenu();

signals:
    void emptyLibraryClicked();
    // The receiver uses or copies the data before returning to the event loop.
    void placeOnTimeline(const QObject *mimeData, int index);
    void remove(const QModelIndexList &indexes);
    void removeAll();
    void indexLeaved(const QModelIndex &sourceIndex);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void onModelRowsChanged();
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    QPixmap hintPixmap(const QString &html) const;
    void showInFileManager(const QString &path);

    int m_delegateType = 0;
    QPixmap m_emptyLibraryHint;
    QPixmap m_noResultsHint;
    bool m_libraryEmpty = false;
    bool m_noResults = false;
    bool m_contextMenuEnabled = true;
    bool m_dragEnabled = true;
    bool m_allowEmptySelection = true;
    bool m_leftPressed = false;
    QPersistentModelIndex m_pressedIndex;
    DeleteButtonsManager *m_deleteButtons = nullptr;
    PreviewAnimationManager *m_previewAnimation = nullptr;
    QMetaObject::Connection m_modelConnections[3];
    QMetaObject::Connection m_selectionConnection;
};
