/*
 * Lets the user choose library pictures from two fixed folders as stickers, which are overlay
 * clips linked to the selected clip, and rename, swap or remove them. Every path that changes the
 * current sticker ends in setLinkedClipSilently. It reconciles the folder filter, the proxy model
 * and the view's selection, hands the clip to the player's preview, and shows or hides the
 * editors. The shared toolbar's signals are connected only while the page is visible. Document
 * edits made here run with watching turned off.
 */
#include "ui/properties/stickerspage.h"

#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "repositories/mediafoldermodel.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/medialibraryproxymodel.h"
#include "shared/logger.h"
#include "ui/library/medialibraryview.h"
#include "ui/library/simplelibrarydelegate.h"
#include "ui/player/player.h"
#include "ui/properties/editors/propertystyle.h"
#include "ui/widgets/clipselectortoolbar.h"
#include "ui/widgets/editablelabel.h"
#include "vordesktopapp/tracelogger.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorcombobox.h"

#include <QBoxLayout>
#include <QCoreApplication>

namespace {

constexpr int kPageWidth = 1039;
constexpr int kTitleEditType = 1014;
constexpr int kTitleMaxLength = 255;
constexpr int kStickerTileSide = 64;
constexpr int kFolderSelectFirst = 1;
// The picture-in-picture page shows its toolbar over the preview; a sticker is moved and sized
// there without it.
constexpr bool kShowPipToolbar = false;

// The page's texts keep the translation contexts they have always had.
QString pipText(const char *text)
{
    return QCoreApplication::translate("MainWidnow_Properties", text);
}

const QLoggingCategory &traceCategory()
{
    return *QLoggingCategory::defaultCategory();
}

} // namespace

StickersPage::StickersPage(ClipSelectorToolbar *clipSelector, QWidget *parent)
    : LinkedClipsPage(parent), m_clipSelector(clipSelector)
{
    m_titleEdit = new EditableLabel(this);
    // Title edit, folder filter and library view stack in this order; only the view takes the
    // spare height (stretch 1).
    m_filter = new VorComboBox(QSizePolicy::Expanding, 1, this);
    m_view = new MediaLibraryView(MediaLibraryView::SimpleDelegate, this);
    mainLayout()->addWidget(m_titleEdit);
    mainLayout()->addWidget(m_filter);
    mainLayout()->addWidget(m_view, 1);

    m_view->setContextMenuEnabled(false);
    m_view->setDragEnabled(false);
    m_view->setAllowEmptySelection(false);
    m_view->setDeleteButtonsEnabled(false);
    // Tile size and variant are set only when the view's delegate is a SimpleLibraryDelegate; any
    // other delegate keeps its defaults.
    if (auto *delegate = dynamic_cast<SimpleLibraryDelegate *>(m_view->itemDelegate())) {
        delegate->setItemSize(QSize(kStickerTileSide, kStickerTileSide));
        delegate->setStyleVariant(false);
    }
    // Only video and photo library items are listed as sticker pictures.
    proxyModel()->setFilterClipType(Enums::ClipTypes(Enums::VideoClip | Enums::PhotoClip));
    m_view->setModel(proxyModel());

    setFixedWidth(VorStyle::instance()->metric(kPageWidth));

    connect(this, &VorWidget::visibilityChanged, this, &StickersPage::onVisibilityChanged);
    connect(m_titleEdit, &EditableLabel::clearFocusRequest, m_titleEdit,
            [this]() { m_titleEdit->clearFocus(); });
    connect(m_titleEdit, &QLineEdit::textEdited, this, &StickersPage::onTitleEdited);
    connect(m_titleEdit, &QLineEdit::editingFinished, this, &StickersPage::onTitleEditingFinished);
    connect(m_filter, &VorComboBox::itemClicked, this,
            [this](const QVariant &data) { onFilterClicked(data.toString()); });
    connect(m_view, &MediaLibraryView::clicked, this, &StickersPage::onViewClicked);

    m_titleEdit->setObjectName(QStringLiteral("StickersTitleEdit"));
    m_view->setObjectName(QStringLiteral("StickersLibraryView"));
    // Sets the initial texts; the toolbar texts wait until the page is visible.
    retranslate();
}

StickersPage::~StickersPage()
{
    // Disconnects any toolbar connections still held, which exist only if the page is destroyed
    // while it is shown.
    for (const QMetaObject::Connection &connection : qAsConst(m_toolbarConnections))
        disconnect(connection);
}

ClipSelectorToolbar *StickersPage::clipSelector() const
{
    return m_clipSelector;
}

QSharedPointer<DocClip> StickersPage::currentStickerClip() const
{
    return m_currentStickerClip;
}

QList<QSharedPointer<DocClip>> StickersPage::stickerClips() const
{
    return m_stickerClips;
}

EditableLabel *StickersPage::titleEdit() const
{
    return m_titleEdit;
}

VorComboBox *StickersPage::folderFilter() const
{
    return m_filter;
}

MediaLibraryView *StickersPage::libraryView() const
{
    return m_view;
}

void StickersPage::onDocumentChanged(Document *document)
{
    LinkedClipsPage::onDocumentChanged(document);
    if (!document)
        return;
    // The folder list is filled on the first document only, so later documents keep the chosen
    // folder. The titles are still refreshed on every document change because they are read from
    // the current library model.
    if (m_filterFolders.isEmpty()) {
        m_filterFolders = QStringList{StickersFolderUuid, IconsFolderUuid};
        proxyModel()->setFolderUuid(m_filterFolders.first());
        m_filter->setItems(m_filter->itemType(), m_filterFolders, kFolderSelectFirst);
    }
    updateFilterTitles();
}

void StickersPage::updateFilterTitles()
{
    MediaLibraryModel *library = libraryModel();
    if (!library)
        return;
    for (const QString &folder : qAsConst(m_filterFolders)) {
        const QModelIndex index = library->folderModel()->indexOfUuid(folder);
        // A folder missing from the library gives an invalid index, whose data converts to an
        // empty string, so its combo item gets an empty text.
        m_filter->setItemText(folder, index.data(MediaLibraryModel::TitleRole).toString());
    }
}

void StickersPage::onVisibilityChanged(bool visible)
{
    if (!m_clipSelector)
        return;
    if (visible) {
        // The guard keeps a second visible notification from connecting the same signals twice.
        if (m_toolbarConnections.isEmpty()) {
            m_toolbarConnections << connect(m_clipSelector, &ClipSelectorToolbar::selectionChanged,
                                            this, &StickersPage::onLinkedClipClicked)
                                 << connect(m_clipSelector, &ClipSelectorToolbar::addClicked, this,
                                            &StickersPage::onAddClicked)
                                 << connect(m_clipSelector, &ClipSelectorToolbar::removeClicked,
                                            this, &StickersPage::onRemoveClicked);
        }
        retranslateToolbar();
    } else {
        // While hidden, the page stops reacting to the shared toolbar. Clearing the list lets the
        // next show connect again.
        for (const QMetaObject::Connection &connection : qAsConst(m_toolbarConnections))
            disconnect(connection);
        m_toolbarConnections.clear();
    }
    m_clipSelector->setVisible(visible);
}

void StickersPage::retranslateToolbar()
{
    // The toolbar is shared, so only the page that is shown sets its title and button text.
    if (!m_clipSelector || !isVisible())
        return;
    m_clipSelector->retranslate();
    m_clipSelector->setTitle(PropertyStyle::tr("Stickers"));
    m_clipSelector->setAddButtonText(pipText("Add new"));
}

Time StickersPage::playerTime() const
{
    Player *preview = player();
    // Without a player, time 0 is used both for placing a new sticker and for choosing the current
    // one.
    return preview ? preview->currentTime() : Time(0);
}

void StickersPage::reloadLinkedClips()
{
    TraceLogger trace(QStringLiteral("StickersPage: reload ui"), "StickersPage::reloadLinkedClips",
                      traceCategory(), QtInfoMsg);
    m_stickerClips = linkedClipsInFolders(m_filterFolders);
    if (m_clipSelector) {
        QList<ClipSelectorToolbar::Item> items;
        for (const QSharedPointer<DocClip> &sticker : qAsConst(m_stickerClips))
            items.append({sticker->uuid(), clipTitle(sticker)});
        m_clipSelector->setItems(items);
    }
    const Time now = playerTime();
    // Picks the first sticker whose span [position, position + duration) holds the player time,
    // else the first sticker, else none. Example: stickers spanning 0 to 2 and 5 to 8 with the
    // player at 6 select the second; with the player at 3, the first.
    QSharedPointer<DocClip> selected = m_stickerClips.isEmpty() ? nullptr : m_stickerClips.first();
    for (const QSharedPointer<DocClip> &sticker : qAsConst(m_stickerClips)) {
        if (sticker->position() <= now && now < sticker->position() + sticker->duration()) {
            selected = sticker;
            break;
        }
    }
    setLinkedClipSilently(selected);
}

void StickersPage::onShowed()
{
    // Opening the page on a clip with no stickers yet adds one at once. With no document or no
    // clip, nothing happens.
    if (!document() || !clip() || !m_stickerClips.isEmpty())
        return;
    TraceLogger trace(
        QStringLiteral("StickersPage: showed with empty stickers list. Invoke onAddClicked()"),
        "StickersPage::onShowed", traceCategory(), QtInfoMsg);
    onAddClicked();
}

void StickersPage::onHided()
{
    if (Player *preview = player())
        preview->setPipClip(nullptr, false);
}

void StickersPage::onAddClicked()
{
    // The new sticker uses the picture selected in the view, or the first row of the current
    // folder when nothing is selected.
    QModelIndex index = m_view->currentIndex();
    if (!index.isValid())
        index = proxyModel()->index(0, 0);
    const QString libraryUuid = index.data(MediaLibraryModel::UuidRole).toString();
    setLinkedClipSilently(createLinkedClip(playerTime(), libraryUuid));
}

void StickersPage::onViewClicked(const QModelIndex &index)
{
    const QString libraryUuid = index.data(MediaLibraryModel::UuidRole).toString();
    // An empty folder offers no picture: the current sticker stays as it is.
    if (libraryUuid.isEmpty())
        return;
    // Clicking the picture the current sticker already uses makes no document edit.
    if (m_currentStickerClip && m_currentStickerClip->libraryUuid() == libraryUuid)
        return;
    TraceLogger trace(QStringLiteral("StickersPage: view clicked"), "StickersPage::onViewClicked",
                      traceCategory(), QtInfoMsg);
    QSharedPointer<DocClip> sticker;
    // Watching is off only around the document edit. The toolbar item is updated here by hand,
    // keyed by the old uuid because the changed clip may come back with another uuid.
    setWatchEnabled(false);
    if (m_currentStickerClip) {
        const QString oldUuid = m_currentStickerClip->uuid();
        sticker = changeLinkedClip(m_currentStickerClip, libraryUuid);
        if (sticker && m_clipSelector)
            m_clipSelector->updateItem(oldUuid, {sticker->uuid(), clipTitle(sticker)});
    } else {
        // With no current sticker, a click creates one at the player time, and its button goes
        // first in the toolbar.
        sticker = createLinkedClip(playerTime(), libraryUuid);
        if (sticker && m_clipSelector)
            m_clipSelector->insertItem(0, {sticker->uuid(), clipTitle(sticker)});
    }
    setWatchEnabled(true);
    setLinkedClipSilently(sticker);
}

void StickersPage::onFilterClicked(const QString &folderUuid)
{
    // Returns only when both the proxy and the combo already show this folder; if either differs,
    // both are brought in line.
    if (proxyModel()->folderUuid() == folderUuid &&
        m_filter->currentData().toString() == folderUuid)
        return;
    TraceLogger trace(QStringLiteral("StickersPage: filter changed"),
                      "StickersPage::onFilterClicked", traceCategory(), QtInfoMsg);
    m_filter->setCurrentDataSilently(folderUuid);
    proxyModel()->setFolderUuid(folderUuid);
    // Switching folders also swaps the current sticker to the new folder's first picture, or
    // creates a sticker when none is current. An empty folder gives an empty uuid, and
    // onViewClicked then leaves everything as it is.
    onViewClicked(proxyModel()->index(0, 0));
}

void StickersPage::onLinkedClipClicked(const QString &clipUuid)
{
    if (Document *doc = document())
        setLinkedClipSilently(doc->clip(clipUuid));
}

void StickersPage::onRemoveClicked(const QString &clipUuid)
{
    TraceLogger trace(QStringLiteral("StickersPage: remove clicked"),
                      "StickersPage::onRemoveClicked", traceCategory(), QtInfoMsg);
    qCInfo(lcProperties) << "Remove current:"
                         << (m_currentStickerClip && m_currentStickerClip->uuid() == clipUuid);
    setWatchEnabled(false);
    removeLinkedClip(clipUuid);
    setWatchEnabled(true);
    // Reloading rebuilds the toolbar and picks the current sticker again by player time, so
    // removing the edited sticker moves the editors to another one.
    reloadLinkedClips();
}

void StickersPage::onTitleEdited(const QString &text)
{
    // Each keystroke is mirrored on the toolbar button only; the document is written once editing
    // finishes.
    if (m_currentStickerClip && m_clipSelector)
        m_clipSelector->setItemTitle(m_currentStickerClip->uuid(), text);
}

void StickersPage::onTitleEditingFinished()
{
    Document *doc = document();
    if (!doc || !m_currentStickerClip)
        return;
    const QSharedPointer<DocClip> sticker = m_currentStickerClip;
    const QString text = m_titleEdit->text();
    // Example: with custom title Mine and picture title Star, clearing the field differs from
    // both, so an empty custom title is stored and clipTitle falls back to Star.
    const QString stored = sticker->property(ClipProperties::CustomTitle).toString();
    // Clearing a name that was never given, or typing the picture's own title, changes nothing.
    if (text != clipTitle(sticker) && text != stored)
        doc->setClipPropertyUndoable(sticker->uuid(), ClipProperties::CustomTitle, text);
    // The edit and the button get the resolved title, so a cleared field shows the picture's title
    // again.
    const QString title = clipTitle(sticker);
    if (m_clipSelector)
        m_clipSelector->setItemTitle(sticker->uuid(), title);
    m_titleEdit->setTextSilently(title);
}

void StickersPage::onDocClipPropertyChanged(const QString &clipUuid, const QString &property,
                                            const QVariant &value)
{
    LinkedClipsPage::onDocClipPropertyChanged(clipUuid, property, value);
    Document *doc = document();
    // Only custom-title changes are handled past this point, whichever edit of the document made
    // them.
    if (property != ClipProperties::CustomTitle || !doc)
        return;
    const QSharedPointer<DocClip> changed = doc->clip(clipUuid);
    if (!changed)
        return;
    const QString title = clipTitle(changed);
    // The toolbar belongs to the shown page: a hidden one reloads it when it shows again.
    if (m_clipSelector && isVisible())
        m_clipSelector->setItemTitle(clipUuid, title);
    if (m_currentStickerClip && m_currentStickerClip->uuid() == clipUuid)
        m_titleEdit->setTextSilently(title);
}

QString StickersPage::clipTitle(const QSharedPointer<DocClip> &clip) const
{
    if (!clip)
        return QString();
    // A non-empty custom title wins. Otherwise the library item's title is used, which is empty
    // when the clip has no library item.
    const QString custom = clip->property(ClipProperties::CustomTitle).toString();
    if (!custom.isEmpty())
        return custom;
    return libraryIndexOf(clip).data(MediaLibraryModel::TitleRole).toString();
}

void StickersPage::setLinkedClipSilently(QSharedPointer<DocClip> clip)
{
    TraceLogger trace(QStringLiteral("StickersPage: change currently selected linked clip"),
                      "StickersPage::setLinkedClipSilently", traceCategory(), QtInfoMsg);
    MediaLibraryProxyModel *proxy = proxyModel();
    // The forced-visible list is reset first, so a picture kept shown for an earlier sticker does
    // not stay in the folder.
    proxy->setAlwaysShowUuids(QStringList());
    const QModelIndex source = libraryIndexOf(clip);
    QModelIndex index = proxy->mapFromSource(source);
    // The picture exists in the library but the current folder hides it. The filter first switches
    // to whichever of the page's folders holds the sticker; failing that, just this picture is
    // forced into view.
    if (source.isValid() && !index.isValid()) {
        const QString folder = folderOfLinkedClip(clip, m_filterFolders);
        if (!folder.isEmpty()) {
            m_filter->setCurrentDataSilently(folder);
            proxy->setFolderUuid(folder);
            index = proxy->mapFromSource(source);
        }
        if (!index.isValid()) {
            // The view lists library items: the sticker's own picture is the one to keep shown.
            proxy->setAlwaysShowUuids(QStringList{clip->libraryUuid()});
            index = proxy->mapFromSource(source);
        }
    }
    // A sticker whose picture no folder of the view can show is not edited here.
    if (!index.isValid())
        clip = nullptr;

    m_currentStickerClip = clip;
    // The preview gets the sticker, or null when there is none, with kShowPipToolbar deciding its
    // own toolbar.
    if (Player *preview = player())
        preview->setPipClip(clip, kShowPipToolbar);
    m_view->setCurrentIndex(index);

    // With no sticker, the toolbar selection is cleared and the title edit, filter and view are
    // hidden.
    const bool editing = !clip.isNull();
    if (m_clipSelector)
        m_clipSelector->setCurrentItemSilently(editing ? clip->uuid() : QString());
    m_titleEdit->setTextSilently(clipTitle(clip));
    m_titleEdit->setVisible(editing);
    m_filter->setVisible(editing);
    m_view->setVisible(editing);
}

void StickersPage::retranslate()
{
    LinkedClipsPage::retranslate();
    setTitle(PropertyStyle::tr("Stickers"));
    m_titleEdit->setPlaceholderText(pipText("Name"));
    m_view->retranslate();
    updateFilterTitles();
    retranslateToolbar();
}

void StickersPage::applyStyle()
{
    LinkedClipsPage::applyStyle();
    VorStyle::instance()->setupLineEdit(m_titleEdit, kTitleEditType, kTitleMaxLength);
    m_view->updateStyle();
}
