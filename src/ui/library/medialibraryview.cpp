/*
 * Shows a library model as an icon list and reports what the user asks for as signals instead of
 * changing the model. The constructor fixes icon mode, then setDelegateType picks the delegate and
 * with it the selection and drag modes. setModel and setSelectionModel hook row and selection
 * changes so that the media delegate's item count, the two hover managers and the non-empty
 * selection rule follow the model. The mouse, key, menu and drag handlers read the model's boolean
 * roles to decide what may be placed, removed or shown. While the library is empty or a search
 * finds nothing, paintEvent draws a centred hint pixmap in place of the list.
 */
#include "ui/library/medialibraryview.h"

#include "document/types.h"
#include "repositories/medialibrarymodel.h"
#include "style.h"
#include "ui/library/deletebuttonsmanager.h"
#include "ui/library/librarydragvisuals.h"
#include "ui/library/medialibrarydelegate.h"
#include "ui/library/previewanimationmanager.h"
#include "ui/library/simplelibrarydelegate.h"
#include "vordesktopapp/painting/vorframepainter.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <cmath>

// Outside any namespace, as the resource macro asks: the menu's icons.
static void initLibraryViewMenuResources()
{
    Q_INIT_RESOURCE(libraryviews);
}

namespace {

// Passed as the button type of each context-menu entry.
constexpr int kMenuButtonType = 8;

// n is the plural count that %n in the text takes; the default -1 translates the text without one.
QString trLibrary(const char *text, int n = -1)
{
    return QCoreApplication::translate("MainWindow_MediaLibrary", text, nullptr, n);
}

// A role the model leaves unset gives an invalid QVariant, which reads as false, so an unknown
// flag denies the action it gates.
bool boolRole(const QModelIndex &index, int role)
{
    return index.data(role).toBool();
}

// The menu's entries act on the items chosen when it opened, as far as they still exist.
QList<QPersistentModelIndex> keptIndexes(const QModelIndexList &indexes)
{
    QList<QPersistentModelIndex> kept;
    for (const QModelIndex &index : indexes)
        kept.append(index);
    return kept;
}

// A persistent index turns invalid when its row is removed or the model is reset while the menu is
// open; those are dropped here, while rows that only moved keep their new position.
QModelIndexList liveIndexes(const QList<QPersistentModelIndex> &kept)
{
    QModelIndexList indexes;
    for (const QPersistentModelIndex &index : kept) {
        if (index.isValid())
            indexes.append(index);
    }
    return indexes;
}

} // namespace

MediaLibraryView::MediaLibraryView(int delegateType, QWidget *parent) : VorListView(parent)
{
    // Registers the resource holding the menu's icon files before any menu can load them.
    initLibraryViewMenuResources();
    // The icon mode switches the item view's drag on: set it first, so that the delegate type
    // decides.
    setViewMode(QListView::IconMode);
    // Runs with m_delegateType still 0, so the early return in setDelegateType cannot skip this
    // first delegate.
    setDelegateType(delegateType);
    viewport()->setAutoFillBackground(false);
    // A right click emits customContextMenuRequested, which the connect below routes to
    // showContextMenu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDropIndicatorShown(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The list takes no drops; dragEnterEvent also refuses every drag that reaches it.
    setAcceptDrops(false);
    connect(this, &QWidget::customContextMenuRequested, this, [this] { showContextMenu(); });
    if (Style *style = Style::instance())
        style->setupScrollBars(this, false, true);
    // Created last; the handlers below use both managers without checking for null.
    m_deleteButtons = new DeleteButtonsManager(this);
    m_previewAnimation = new PreviewAnimationManager(this);
}

MediaLibraryView::~MediaLibraryView() = default;

void MediaLibraryView::setDelegateType(int type)
{
    // Nothing is rebuilt when the type is unchanged, so switching to a folder with the same
    // delegate keeps the current one.
    if (type == m_delegateType)
        return;
    // The old delegate is detached first and deleted only on a later event-loop pass, so code
    // still running inside it can return before it goes.
    if (QAbstractItemDelegate *old = itemDelegate()) {
        setItemDelegate(nullptr);
        old->deleteLater();
    }
    m_delegateType = type;
    // Any type other than the two below leaves the view with no delegate, which startDrag treats
    // as nothing to drag.
    switch (type) {
    case SimpleDelegate:
        // Qualified on purpose: this class's own setDragEnabled only sets m_dragEnabled, while
        // this call switches the item view's drag support.
        QAbstractItemView::setDragEnabled(false);
        setDragDropMode(QAbstractItemView::NoDragDrop);
        setItemDelegate(new SimpleLibraryDelegate(this));
        setSelectionMode(QAbstractItemView::SingleSelection);
        break;
    case MediaDelegate: {
        QAbstractItemView::setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        auto *delegate = new MediaLibraryDelegate(this);
        setItemDelegate(delegate);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Seeded with the current row count and viewport width; onModelRowsChanged and
        // viewportEvent keep both up to date afterwards.
        delegate->setItemCount(model() ? model()->rowCount() : 0);
        delegate->setViewportWidth(viewport()->width());
        break;
    }
    default:
        break;
    }
    // A fresh delegate that is also a ClipPainter needs its texts at once.
    retranslate();
}

void MediaLibraryView::setModel(QAbstractItemModel *newModel)
{
    // The three connections to the previous model are dropped first, so a replaced model no longer
    // drives this view.
    for (QMetaObject::Connection &connection : m_modelConnections)
        disconnect(connection);
    VorListView::setModel(newModel);
    if (!newModel)
        return;
    // Reset, insertion and removal are the changes that alter the row count the delegate and hover
    // managers depend on.
    m_modelConnections[0] = connect(newModel, &QAbstractItemModel::modelReset, this,
                                    &MediaLibraryView::onModelRowsChanged);
    m_modelConnections[1] = connect(newModel, &QAbstractItemModel::rowsInserted, this,
                                    &MediaLibraryView::onModelRowsChanged);
    m_modelConnections[2] = connect(newModel, &QAbstractItemModel::rowsRemoved, this,
                                    &MediaLibraryView::onModelRowsChanged);
    // Brings the delegate, hover state and selection in line with the rows the new model already
    // has.
    onModelRowsChanged();
}

void MediaLibraryView::setSelectionModel(QItemSelectionModel *selectionModel)
{
    // On the first call the connection is empty and disconnect does nothing.
    disconnect(m_selectionConnection);
    VorListView::setSelectionModel(selectionModel);
    if (selectionModel)
        m_selectionConnection = connect(selectionModel, &QItemSelectionModel::selectionChanged,
                                        this, &MediaLibraryView::onSelectionChanged);
}

// Exposes the item view's protected list as a public call with the same result.
QModelIndexList MediaLibraryView::selectedIndexes() const
{
    return VorListView::selectedIndexes();
}

void MediaLibraryView::setDeleteButtonsEnabled(bool on)
{
    if (on == m_deleteButtons->isEnabled())
        return;
    m_deleteButtons->setEnabled(on);
    // The view reports a tile only when the pointer enters it: a pointer that rests on a tile
    // while the buttons come back would otherwise show none until it leaves that tile.
    if (on)
        m_deleteButtons->updateHoveredIndex();
    else
        m_deleteButtons->clearHover();
}

QPixmap MediaLibraryView::hintPixmap(const QString &html) const
{
    // An empty string gives a null pixmap, which paintEvent treats as no hint, so the list is
    // drawn instead.
    if (html.isEmpty())
        return QPixmap();
    QTextDocument document;
    QTextOption option = document.defaultTextOption();
    option.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Without wrapping, the text lays out as wide as its longest line and breaks only where the
    // html has a line break.
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    document.setHtml(html);
    // Zero margin and indent keep the pixmap tight around the text, so centring the pixmap in
    // paintEvent centres the text.
    document.setDocumentMargin(0);
    document.setIndentWidth(0);
    // Fits the document to its content before its size is read.
    document.adjustSize();
    const QSize size = document.size().toSize();
    // Made at the widget's device pixel ratio; paintEvent divides the pixmap's size by the same
    // ratio to centre it.
    QPixmap pixmap = VorPainting::filledPixmap(size, devicePixelRatioF(), Qt::transparent);
    QPainter painter(&pixmap);
    document.drawContents(&painter);
    return pixmap;
}

void MediaLibraryView::setEmptyLibraryHint(const QString &html)
{
    // Rendered once here, so painting never lays out html.
    m_emptyLibraryHint = hintPixmap(html);
    viewport()->update();
}

void MediaLibraryView::setNoResultsHint(const QString &html)
{
    m_noResultsHint = hintPixmap(html);
    viewport()->update();
}

void MediaLibraryView::setLibraryEmpty(bool on)
{
    if (on == m_libraryEmpty)
        return;
    m_libraryEmpty = on;
    // While empty, a click anywhere emits emptyLibraryClicked (see mousePressEvent), so the whole
    // list shows a pointing hand.
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

void MediaLibraryView::setNoResults(bool on)
{
    if (on == m_noResults)
        return;
    m_noResults = on;
    viewport()->update();
}

void MediaLibraryView::updateStyle()
{
    m_deleteButtons->updateStyle();
    // Only one of the two delegate kinds is restyled; with no delegate only the delete buttons
    // change.
    if (auto *media = dynamic_cast<MediaLibraryDelegate *>(itemDelegate()))
        media->applyStyle();
    else if (auto *simple = dynamic_cast<SimpleLibraryDelegate *>(itemDelegate()))
        simple->applyStyle();
}

void MediaLibraryView::retranslate()
{
    // Only a delegate that is also a ClipPainter has texts to refresh.
    if (auto *painter = dynamic_cast<ClipPainter *>(itemDelegate()))
        painter->retranslate();
}

void MediaLibraryView::onModelRowsChanged()
{
    if (auto *media = dynamic_cast<MediaLibraryDelegate *>(itemDelegate()))
        media->setItemCount(model() ? model()->rowCount() : 0);
    // The hover managers recheck the tile under the pointer, since inserted or removed rows shift
    // the tiles beneath it.
    m_deleteButtons->updateHoveredIndex();
    m_previewAnimation->updateHoveredIndex();
    // When an empty selection is not allowed, a model with rows but no selection gets row 0 as its
    // current index; a reset to three rows with nothing selected makes the first tile current.
    if (!m_allowEmptySelection && model() && model()->rowCount() > 0 && selectionModel() &&
        !selectionModel()->hasSelection())
        setCurrentIndex(model()->index(0, 0));
}

void MediaLibraryView::onSelectionChanged(const QItemSelection &selected,
                                          const QItemSelection &deselected)
{
    // With an empty selection not allowed, a change that selects nothing new moves the current
    // index back to the first deselected item, or to row 0 when nothing was deselected either.
    if (!m_allowEmptySelection && selected.isEmpty()) {
        if (!deselected.isEmpty())
            setCurrentIndex(deselected.first().topLeft());
        else if (model() && model()->rowCount() > 0)
            setCurrentIndex(model()->index(0, 0));
    }
    // The hovered tile's delete button is hidden once the selection holds more than one index;
    // with no selection or exactly one it stays.
    if (m_deleteButtons->hoveredIndex().isValid() && selectionModel() &&
        selectionModel()->hasSelection() && selectionModel()->selectedIndexes().size() != 1)
        m_deleteButtons->clearHover();
}

bool MediaLibraryView::event(QEvent *event)
{
    // Losing focus clears the selection, except when focus goes to a modal dialog or a popup such
    // as the context menu, or the view is in multi-selection mode.
    if (event->type() == QEvent::FocusOut && !QApplication::activeModalWidget() &&
        !QApplication::activePopupWidget() && selectionMode() != QAbstractItemView::MultiSelection)
        clearSelection();
    return VorListView::event(event);
}

void MediaLibraryView::mousePressEvent(QMouseEvent *event)
{
    // Only a press of the left button alone is remembered, so mouseReleaseEvent can tell which
    // tile it started on.
    if (event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton) {
        m_leftPressed = true;
        m_pressedIndex = indexAt(event->pos());
        // An empty library has no tiles: the press only requests an import and never reaches the
        // item view, so nothing is selected.
        if (m_libraryEmpty) {
            // After the press has returned: the receiver may open a modal dialog.
            QTimer::singleShot(0, this, [this] { emit emptyLibraryClicked(); });
            return;
        }
        // Goes straight to the item view's handler, passing over VorListView's.
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    // A press of the middle button alone is swallowed, so it neither selects nor moves the current
    // tile.
    if (event->button() == Qt::MiddleButton && event->buttons() == Qt::MiddleButton)
        return;
    // With the menu off, a right click is swallowed too, so it does not change the selection
    // either.
    if (event->button() == Qt::RightButton && !m_contextMenuEnabled)
        return;
    QAbstractItemView::mousePressEvent(event);
}

void MediaLibraryView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = false;
        // Copied before the member is reset. Example: a press on tile 3 released over tile 5 or
        // over empty space emits clicked for tile 3 below; a release back on tile 3 is left to the
        // base class.
        const QModelIndex pressed = m_pressedIndex;
        m_pressedIndex = QPersistentModelIndex();
        // The item view reports a click only when press and release hit the same item; a press
        // dragged off its item still counts as one click on it.
        if (pressed.isValid() && pressed != indexAt(event->pos()))
            emit clicked(pressed);
    }
    // The base handler runs for every release, so its own selection and click handling still
    // happen.
    VorListView::mouseReleaseEvent(event);
}

void MediaLibraryView::mouseMoveEvent(QMouseEvent *event)
{
    // With the view's drag switch off, moves with the left button held never reach the item view,
    // so they neither start a drag nor extend the selection; moves without it still pass.
    if (!m_dragEnabled && (event->buttons() & Qt::LeftButton))
        return;
    VorListView::mouseMoveEvent(event);
}

void MediaLibraryView::dragEnterEvent(QDragEnterEvent *event)
{
    // Every drag is refused here, the view's own items included.
    event->ignore();
}

void MediaLibraryView::keyPressEvent(QKeyEvent *event)
{
    // Space is ignored so it goes on to the parent widget instead of the item view.
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    // Delete emits only the selected items the model marks removable; the event is accepted even
    // when none are, so Delete never reaches the item view.
    if (event->matches(QKeySequence::Delete) && m_deleteButtons->isEnabled()) {
        QModelIndexList removable;
        const QModelIndexList selected = selectedIndexes();
        for (const QModelIndex &index : selected) {
            if (boolRole(index, MediaLibraryModel::CanRemoveRole))
                removable.append(index);
        }
        if (!removable.isEmpty())
            emit remove(removable);
        event->accept();
        return;
    }
    // Other keys go straight to the item view, passing over VorListView's handler.
    QAbstractItemView::keyPressEvent(event);
}

void MediaLibraryView::showContextMenu()
{
    // Nothing opens for a model without rows, so a right click on an empty library shows no menu.
    if (!m_contextMenuEnabled || !model() || model()->rowCount() == 0)
        return;
    const QModelIndexList selected = selectedIndexes();
    QModelIndexList placeable;
    QModelIndexList removable;
    for (const QModelIndex &index : selected) {
        // An item is placeable only if the model allows it and its file is present; it is
        // removable only while the delete buttons are enabled and the model allows it.
        if (boolRole(index, MediaLibraryModel::CanPlaceOnTimelineRole) &&
            !boolRole(index, MediaLibraryModel::FileMissingRole))
            placeable.append(index);
        if (m_deleteButtons->isEnabled() && boolRole(index, MediaLibraryModel::CanRemoveRole))
            removable.append(index);
    }
    QString path;
    // Showing the file needs exactly one selected item that allows it and whose file is present.
    if (selected.size() == 1 && boolRole(selected.first(), MediaLibraryModel::CanShowInShellRole) &&
        !boolRole(selected.first(), MediaLibraryModel::FileMissingRole))
        path = selected.first().data(MediaLibraryModel::FilePathRole).toString();

    // The menu has up to two sections: actions on the selection, and a remove-all entry.
    const bool itemSection = !placeable.isEmpty() || !removable.isEmpty() || !path.isEmpty();
    // Remove-all is offered while the delete buttons are enabled and it differs from removing the
    // selection. Example: a library of one selected removable item gets only the remove-selection
    // entry; one item that cannot be removed gets only remove-all; two or more rows always get it.
    const bool removeAllSection =
        m_deleteButtons->isEnabled() && (model()->rowCount() > 1 || removable.isEmpty());
    // No entry at all means no menu.
    if (!itemSection && !removeAllSection)
        return;

    auto *menu = new VorPopupMenu(Qt::Vertical, this);
    menu->setObjectName(QStringLiteral("MediaLibraryViewMenu"));
    menu->setBorderWidth(0);
    // The menu deletes itself on close; nothing here keeps it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // An entry may run after the view is gone, so each one checks this guard first.
    const QPointer<MediaLibraryView> self(this);
    if (!placeable.isEmpty()) {
        // Captured as persistent indexes, so rows removed while the menu is open are skipped when
        // the entry runs.
        const QList<QPersistentModelIndex> items = keptIndexes(placeable);
        menu->addAction(QStringLiteral(":/svg/add-media-16.svg"),
                        trLibrary("Add %n items to timeline", placeable.size()),
                        [self, items] {
                            const QModelIndexList indexes = liveIndexes(items);
                            if (!self || !self->model() || indexes.isEmpty())
                                return;
                            // The mime data is built when the entry is chosen, from the rows still
                            // alive; receivers of placeOnTimeline use it before returning, and it
                            // is deleted on a later pass.
                            QMimeData *data = self->model()->mimeData(indexes);
                            if (!data)
                                return;
                            emit self->placeOnTimeline(data, -1);
                            data->deleteLater();
                        },
                        kMenuButtonType);
    }
    if (!removable.isEmpty()) {
        const QList<QPersistentModelIndex> items = keptIndexes(removable);
        menu->addAction(QStringLiteral(":/svg/trash.svg"),
                        trLibrary("Remove %n items", removable.size()),
                        [self, items] {
                            const QModelIndexList indexes = liveIndexes(items);
                            if (self && !indexes.isEmpty())
                                emit self->remove(indexes);
                        },
                        kMenuButtonType);
    }
    if (!path.isEmpty())
        menu->addAction(QStringLiteral(":/svg/folder-outline.svg"), trLibrary("Show in Explorer"),
                        [self, path] {
                            if (self)
                                self->showInFileManager(path);
                        },
                        kMenuButtonType);
    // The delimiter separates the two sections only when both have entries.
    if (itemSection && removeAllSection)
        menu->addDelimiter(VorStyle::instance()->color(12), 5, 2);
    if (removeAllSection)
        menu->addAction(QStringLiteral(":/svg/trash.svg"), trLibrary("Remove all media"),
                        [self] {
                            if (self)
                                emit self->removeAll();
                        },
                        kMenuButtonType);
    VorPopup::showAtCursor(menu);
}

void MediaLibraryView::showInFileManager(const QString &path)
{
    // The path comes from the library file: only an existing file or folder is handed on.
    const QFileInfo info(path);
    // A path that no longer exists, or is neither a file nor a folder, is dropped silently.
    if (!info.exists() || !(info.isFile() || info.isDir()))
        return;
    if (VorUi *ui = VorUi::instance())
        ui->openLinkInExplorer(info.absoluteFilePath());
}

void MediaLibraryView::startDrag(Qt::DropActions)
{
    // The supported actions passed in are ignored; the drag below always offers copy only.
    QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty() || !model())
        return;
    bool hasAudio = false;
    bool hasGraphic = false;
    // Scans the kinds in the selection, stopping once both audio and a picture kind (video, photo,
    // colour) have been seen.
    for (const QModelIndex &index : qAsConst(indexes)) {
        const int type = index.data(MediaLibraryModel::ClipTypeRole).toInt();
        if (type == Enums::AudioClip)
            hasAudio = true;
        else if (type == Enums::VideoClip || type == Enums::PhotoClip || type == Enums::ColorClip)
            hasGraphic = true;
        if (hasAudio && hasGraphic)
            break;
    }
    // A selection of only other clip types starts no drag.
    if (!hasAudio && !hasGraphic)
        return;
    const bool mixed = hasAudio && hasGraphic;
    // Walked backwards so removeAt keeps the remaining positions valid. Items whose file is
    // missing are always dropped, and in a mixed selection the audio items are too: two videos and
    // one audio give a picture drag of the two videos.
    for (int i = indexes.size() - 1; i >= 0; --i) {
        const QModelIndex &index = indexes.at(i);
        if (boolRole(index, MediaLibraryModel::FileMissingRole) ||
            (mixed && index.data(MediaLibraryModel::ClipTypeRole).toInt() == Enums::AudioClip))
            indexes.removeAt(i);
    }
    // After that filter the drag carries audio only when no picture kind was selected, so the
    // visuals get at most one of the two flags.
    if (hasGraphic)
        hasAudio = false;
    // Everything may have been dropped, e.g. a mixed selection whose only pictures have missing
    // files.
    if (indexes.isEmpty())
        return;
    QMimeData *data = model()->mimeData(indexes);
    if (!data)
        return;
    // Without a delegate there is no drag, and the data has no owner yet, so it is deleted here.
    if (!itemDelegate()) {
        delete data;
        return;
    }
    auto *drag = new QDrag(this);
    // From here the drag owns the mime data.
    drag->setMimeData(data);

    auto *painter = dynamic_cast<ClipPainter *>(itemDelegate());
    LibraryDragVisuals *visuals = LibraryDragVisuals::instance();
    if (painter) {
        const QModelIndex current = currentIndex();
        // The current tile moves to the front of the list handed to dragPixmap; when it is not
        // among the dragged items, indexOf gives -1 and the order stays.
        const int at = indexes.indexOf(current);
        if (at > 0)
            indexes.move(at, 0);
        LibraryDragVisuals::Params params;
        params.type = LibraryDragVisuals::DragFromLibrary;
        params.graphic = hasGraphic;
        params.audio = hasAudio;
        params.pixmap = painter->dragPixmap(this, indexes);
        // An audio drag holds the pixmap by the middle of its top edge, in logical pixels.
        // Example: a pixmap 300 pixels wide at ratio 1.5 is 200 logical pixels wide, so the hot
        // spot is (100, 0).
        if (hasAudio) {
            const double ratio = params.pixmap.devicePixelRatio();
            params.hotSpot = QPoint(int(std::ceil(params.pixmap.width() / ratio * 0.5)), 0);
        } else {
            // A picture drag keeps the image where the tile was grabbed: the hot spot is the
            // cursor's offset from the tile's content corner, which a frame-painting delegate
            // moves inward by its margin and border. Example: tile at (400, 300), margin 4, border
            // 1, cursor at (450, 340) give (45, 35).
            QPoint tile = viewport()->mapToGlobal(visualRect(current).topLeft());
            if (const auto *frame = dynamic_cast<const VorFramePainter *>(itemDelegate()))
                tile += QPoint(frame->margins().left() + frame->borderWidths().left(),
                               frame->margins().top() + frame->borderWidths().top());
            params.hotSpot = QCursor::pos() - tile;
        }
        if (visuals) {
            // The drag icon shows only while the target under the cursor accepts the drop; the
            // lambdas look the instance up again rather than keep the one above.
            connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
                if (LibraryDragVisuals *v = LibraryDragVisuals::instance())
                    v->setDragIconEnabled(action != Qt::IgnoreAction);
            });
            // When the drag object is destroyed, the shared visuals forget these params.
            connect(drag, &QObject::destroyed, this, [] {
                if (LibraryDragVisuals *v = LibraryDragVisuals::instance())
                    v->resetDragParams();
            });
            // The icon starts hidden until a target first accepts.
            visuals->setDragIconEnabled(false);
            visuals->setDragParams(params);
        }
    }
    // Dropping focus runs event()'s FocusOut branch, which clears the selection unless a modal or
    // popup widget is active or the view is in multi-selection mode; the dragged indexes and data
    // were taken before.
    clearFocus();
    // Blocks in the drag's own event loop until drop or cancel, offering and defaulting to copy.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void MediaLibraryView::paintEvent(QPaintEvent *event)
{
    const QPixmap *hint = nullptr;
    // The empty-library hint wins over the no-results hint when both flags are set; a flag whose
    // hint is a null pixmap falls back to the normal list.
    if (m_libraryEmpty && !m_emptyLibraryHint.isNull())
        hint = &m_emptyLibraryHint;
    else if (m_noResults && !m_noResultsHint.isNull())
        hint = &m_noResultsHint;
    if (!hint) {
        VorListView::paintEvent(event);
        return;
    }
    // The hint replaces the list entirely: no items are drawn while it shows.
    const double ratio = devicePixelRatioF();
    // Example: a hint pixmap of 600 by 90 at ratio 2 is 300 by 45 logical pixels, so in an 800 by
    // 400 viewport its corner lands at (250, 177).
    const QSize logical(qRound(hint->width() / ratio), qRound(hint->height() / ratio));
    const QRect area = viewport()->contentsRect();
    QPainter painter(viewport());
    painter.drawPixmap(area.left() + (area.width() - logical.width()) / 2,
                       area.top() + (area.height() - logical.height()) / 2, *hint);
}

bool MediaLibraryView::viewportEvent(QEvent *event)
{
    // A resize reflows the tiles: the media delegate gets the new width, and the hover managers
    // recheck which tile is now under the pointer.
    if (event->type() == QEvent::Resize) {
        if (auto *media = dynamic_cast<MediaLibraryDelegate *>(itemDelegate()))
            media->setViewportWidth(viewport()->width());
        m_deleteButtons->updateHoveredIndex();
        m_previewAnimation->updateHoveredIndex();
    }
    return VorListView::viewportEvent(event);
}
