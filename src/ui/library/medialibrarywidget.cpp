/*
 * Builds the media library page: a toolbar row of add, filter, search and icon-size buttons, a
 * search field that slides over the title, and a MediaLibraryView showing a proxy of the source
 * library model. The Private part owns the widgets; connectAll wires buttons to the proxy's
 * filters, proxy changes back to button states, hints and title, and view signals to questions and
 * model edits. setFolderUuid switches between the media folder and the colour samples, saving and
 * restoring the filters and changing delegate, margins, footer and permissions. Removal and colour
 * picking work on persistent source indexes, and the animated searchGeomProgress property drives
 * layoutSearch.
 */
#include "ui/library/medialibrarywidget.h"

#include "application.h"
#include "core/core.h"
#include "core/thumbgenerator.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/medialibraryproxymodel.h"
#include "shared/settingsprovider.h"
#include "ui/library/medialibraryview.h"
#include "ui/library/programdragvisuals.h"
#include "ui/widgets/pagetoolbar.h"
#include "vordesktopapp/animators/vorpropertyanimator.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"
#include "vordesktopapp/widgets/voriconlabel.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorlineedit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <algorithm>

// Outside any namespace, as the resource macro asks: the toolbar's pictures.
static void initLibraryPageResources()
{
    Q_INIT_RESOURCE(librarypage);
}

namespace {

// The animator keeps the name as a view: it must outlive it.
const char searchAnimation[] = "searchGeomProgress";

constexpr int kToggleButtonType = 1012;
constexpr int kSpacingMetric = 1009;

QString trPage(const char *text)
{
    return QCoreApplication::translate("MainWindow_MediaLibrary", text);
}

// Texts of the colour page come from their own translation context.
QString trColorPage(const char *text)
{
    return QCoreApplication::translate("MainWindow_AddColor", text);
}

// Progress within 1e-12 of zero counts as closed, so an animation that ends near zero still hides
// the field.
bool isZero(double value)
{
    return qAbs(value) < 1e-12;
}

// Example: {"mp3", "wav"} gives "*.mp3 *.wav ", trailing space included, the form used between the
// parentheses of a file dialog filter.
QString suffixPatterns(const QStringList &suffixes)
{
    QString patterns;
    for (const QString &suffix : suffixes)
        patterns += QStringLiteral("*.%1 ").arg(suffix);
    return patterns;
}

// The hints are written with the interface faces by name; the style's fonts give the families
// this system has for them, so the hint never falls back to an arbitrary family.
QString withStyleFamilies(const QString &html)
{
    const VorStyle *style = VorStyle::instance();
    // Without a style the html is returned unchanged.
    if (!style)
        return html;
    // Captures a font-family value up to its semicolon; a value holding a quote does not match and
    // is left as written.
    static const QRegularExpression family(QStringLiteral("font-family:\\s*([^;'\"]*);"));
    QString result;
    int from = 0;
    QRegularExpressionMatchIterator it = family.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Only the first name of a comma list decides the face.
        const QString first = match.captured(1).split(QLatin1Char(',')).value(0).trimmed();
        // Example: "font-family: Face Semibold, Other;" has first name "Face Semibold", so type 2,
        // and the whole declaration becomes the style font's family in quotes with font-weight
        // 600; a first name ending in Light gives 300, any other 400.
        const int type = first.endsWith(QLatin1String("Semibold"), Qt::CaseInsensitive) ? 2
                         : first.endsWith(QLatin1String("Light"), Qt::CaseInsensitive)  ? 1
                                                                                        : 0;
        const QFont font = style->font(type, 0);
        // Copies the text between the previous match and this one unchanged.
        result += html.mid(from, match.capturedStart() - from);
        const int weight = type == 2 ? 600 : type == 1 ? 300 : 400;
        result +=
            QStringLiteral("font-family: '%1'; font-weight: %2;").arg(font.family()).arg(weight);
        from = match.capturedEnd();
    }
    // Appends whatever follows the last match.
    result += html.mid(from);
    return result;
}

} // namespace

// Holds every widget and the state of the page; as a QObject it is the context of most connections
// made in connectAll, so they end when it is destroyed.
class MediaLibraryWidget::Private : public QObject
{
public:
    explicit Private(MediaLibraryWidget *owner) : q(owner) {}

    void buildButtons();
    void buildSearch();
    void connectAll();

    void onFilterToggled(VorButton *button, bool checked);
    void updateFilterButtons(Enums::ClipTypes types);
    void onIconSizeToggled(VorButton *button, bool checked);
    void updateIconSizeButtons();
    void openSearch();
    void closeSearch();
    void runSearchAnimation(bool open);
    void layoutSearch();
    void updateTitle();
    void updateEmpty();
    void updateFooter();
    void addSelectedColors();
    void onDoubleClicked(const QModelIndex &index);
    QList<QPersistentModelIndex> sourceIndexes(const QModelIndexList &indexes) const;
    void removeItems(const QList<QPersistentModelIndex> &items);
    void askRemove(const QModelIndexList &indexes);
    void askClear();
    void importChosen(const QStringList &files);
    // Colour mode is read from the proxy's folder rather than kept separately.
    bool isColorFolder() const { return proxy->folderUuid() == ColorSamplesFolderUuid; }

    MediaLibraryWidget *q;
    VorPropertyAnimator *animator = nullptr;
    QWidget *buttonsContainer = nullptr;
    VorButton *filterAll = nullptr;
    VorButton *filterPhoto = nullptr;
    VorButton *filterAudio = nullptr;
    VorButton *filterVideo = nullptr;
    VorButton *searchButton = nullptr;
    VorDelimiter *delimiters[2] = {nullptr, nullptr};
    VorButton *iconSizeLarge = nullptr;
    VorButton *iconSizeSmall = nullptr;
    VorButton *addMediaButton = nullptr;
    VorButton *addColorButton = nullptr;
    QWidget *searchContainer = nullptr;
    QHBoxLayout *searchLayout = nullptr;
    VorIconLabel *searchIcon = nullptr;
    VorLineEdit *searchEdit = nullptr;
    VorButton *clearButton = nullptr;
    MediaLibraryView *view = nullptr;
    // Becomes null by itself when the library model is destroyed, which the uses below check.
    QPointer<MediaLibraryModel> sourceModel;
    // The reset, selectRequest and destroyed connections to the current source model, dropped on a
    // model change and in the destructor.
    QMetaObject::Connection modelConnections[3];
    MediaLibraryProxyModel *proxy = nullptr;
    // The clip filter and search text of the media view, kept while the colour folder shows and
    // restored when leaving it.
    Enums::ClipTypes savedClipType = Enums::UndefinedClip;
    QString savedSearchText;
    // Source items to select once setFolderUuid next shows a folder other than the colour samples.
    QVector<QPersistentModelIndex> pendingSelection;
    // Search slide progress: 0 closed, 1 fully open.
    double searchProgress = 0.0;
    // The empty state last reported through isEmptyChanged; starting at true, the first check
    // emits only when rows exist.
    bool libraryEmpty = true;
};

void MediaLibraryWidget::Private::buildButtons()
{
    const VorStyle *style = VorStyle::instance();
    const int spacing = style->metric(kSpacingMetric);
    buttonsContainer = new QWidget(q->toolbar());
    auto *row = new QHBoxLayout(buttonsContainer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Each button is made by the style, named for lookups and appended to the row.
    const auto button = [&](int type, const char *icon, const char *name) {
        VorButton *result = style->createButton(type, icon, buttonsContainer);
        result->setObjectName(QLatin1String(name));
        row->addWidget(result);
        return result;
    };
    // A delimiter sits between equal spacings and is kept for applyStyle to restyle.
    const auto delimiter = [&](int index) {
        row->addSpacing(spacing);
        delimiters[index] =
            new VorDelimiter(QColor(0x48, 0x48, 0x48), 1, 1, 0, 2, buttonsContainer);
        row->addWidget(delimiters[index], 0, Qt::AlignVCenter);
        row->addSpacing(spacing);
    };
    // The row keeps to the right end and may be cut on a very narrow page: it must not set the
    // main window's minimum width.
    buttonsContainer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addStretch(1);
    addMediaButton = button(1004, ":/svg/add-media-10.svg", "AddMediaButton");
    row->addSpacing(spacing);
    addColorButton = button(1006, ":/svg/add-color.svg", "AddColorButton");
    delimiter(0);
    filterAll = button(kToggleButtonType, ":/svg/modelfilter-all.svg", "FilterAll");
    filterVideo = button(kToggleButtonType, ":/svg/modelfilter-video.svg", "FilterVideo");
    filterPhoto = button(kToggleButtonType, ":/svg/modelfilter-photo.svg", "FilterPhoto");
    filterAudio = button(kToggleButtonType, ":/svg/modelfilter-audio.svg", "FilterAudio");
    searchButton = button(kToggleButtonType, ":/svg/modelfilter-search.svg", "FilterSearch");
    delimiter(1);
    iconSizeLarge = button(kToggleButtonType, ":/svg/icons-large.svg", "IconSizeLarge");
    iconSizeSmall = button(kToggleButtonType, ":/svg/icons-small.svg", "IconSizeSmall");
    buttonsContainer->setObjectName(QStringLiteral("ButtonsContainer"));
    q->toolbar()->addWidget(buttonsContainer);
}

void MediaLibraryWidget::Private::buildSearch()
{
    const VorStyle *style = VorStyle::instance();
    // Parented to the toolbar but placed by hand in layoutSearch, outside any layout, so it can
    // lie over the title.
    searchContainer = new QWidget(q->toolbar());
    searchContainer->setObjectName(QStringLiteral("SearchContainer"));
    searchContainer->hide();
    // Filled so the title beneath does not show through.
    searchContainer->setAutoFillBackground(true);
    searchLayout = new QHBoxLayout(searchContainer);
    searchLayout->setSizeConstraint(QLayout::SetMaximumSize);
    searchIcon = new VorIconLabel(":/svg/modelfilter-search.svg", searchContainer);
    searchLayout->addWidget(searchIcon);
    searchEdit = style->createLineEdit(1003, 255, searchContainer);
    searchEdit->setObjectName(QStringLiteral("SearchEdit"));
    searchLayout->addWidget(searchEdit);
    clearButton = searchEdit->addActionButton(QStringLiteral(":/svg/cross-15.svg"));
    clearButton->setObjectName(QStringLiteral("SearchClearButton"));
}

void MediaLibraryWidget::Private::connectAll()
{
    // The cross clears the text, closes the field and forgets any kept search text.
    connect(clearButton, &VorButton::clicked, this, [this] { closeSearch(); });
    if (SettingsProvider *settings = SettingsProvider::instance())
        connect(settings, &SettingsProvider::libraryIconSizeChanged, this,
                [this] { updateIconSizeButtons(); });
    // Filter buttons act only on becoming checked; proxy changes check the matching one back
    // without signals in updateFilterButtons, so the two directions do not loop.
    for (VorButton *button : {filterAll, filterPhoto, filterAudio, filterVideo})
        connect(button, &VorButton::toggled, this,
                [this, button](bool checked) { onFilterToggled(button, checked); });
    // The search button opens the field or closes it; closing also clears the text.
    connect(searchButton, &VorButton::toggled, this, [this](bool checked) {
        if (checked)
            openSearch();
        else
            closeSearch();
    });
    // Same pattern as the filters, through the icon-size setting and its change signal.
    for (VorButton *button : {iconSizeLarge, iconSizeSmall})
        connect(button, &VorButton::toggled, this,
                [this, button](bool checked) { onIconSizeToggled(button, checked); });
    // Each keystroke becomes the proxy's filter string.
    connect(searchEdit, &QLineEdit::textChanged, proxy, &MediaLibraryProxyModel::setFilterString);
    // Tied to the private part: the focus leaves the field while the page is being destroyed,
    // after its private part is gone.
    connect(searchEdit, &VorLineEdit::focusLost, this, [this] {
        // In the colour folder the field only closes; the kept search text must survive that.
        if (searchEdit->text().isEmpty() && !isColorFolder())
            closeSearch();
    });
    // The field's geometry depends on the title and button positions, so a resize lays it out
    // again.
    connect(q, &VorWidget::resized, this, [this] { layoutSearch(); });
    connect(addMediaButton, &VorButton::clicked, q, [this] { q->importMedia(); });
    connect(addColorButton, &VorButton::clicked, q, [this] { emit q->addColorClicked(); });
    // The footer buttons are looked up here, so createFooter has to run before this.
    if (auto *cancel = qobject_cast<VorButton *>(q->footerButton(PageWithToolbar::Cancel)))
        connect(cancel, &VorButton::clicked, q, [this] { emit q->finished(); });
    if (auto *apply = qobject_cast<VorButton *>(q->footerButton(PageWithToolbar::Apply)))
        connect(apply, &VorButton::clicked, this, [this] { addSelectedColors(); });
    connect(proxy, &QAbstractItemModel::rowsInserted, this, [this] { updateEmpty(); });
    connect(proxy, &QAbstractItemModel::rowsRemoved, this, [this] { updateEmpty(); });
    // A search typed while no rows show removes no rows, yet turns empty into no results.
    connect(proxy, &MediaLibraryProxyModel::filterStringChanged, this, [this] { updateEmpty(); });
    connect(proxy, &MediaLibraryProxyModel::folderUuidChanged, this, [this] { updateTitle(); });
    connect(proxy, &MediaLibraryProxyModel::filterClipTypeChanged, this,
            [this](Enums::ClipTypes types) { updateFilterButtons(types); });
    // The reverse direction: a filter string set on the proxy elsewhere, such as the restore in
    // setFolderUuid, shows in the field; the comparison stops the echo through textChanged.
    connect(proxy, &MediaLibraryProxyModel::filterStringChanged, this, [this](const QString &text) {
        if (searchEdit->text() != text)
            searchEdit->setText(text);
    });
    // Clicking the empty-library hint opens the import dialog.
    connect(view, &MediaLibraryView::emptyLibraryClicked, q, [this] { q->importMedia(); });
    connect(view, &MediaLibraryView::placeOnTimeline, q,
            &MediaLibraryWidget::placeOnTimelineClicked);
    // Double clicks arrive as proxy indexes.
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { onDoubleClicked(index); });
    connect(view, &MediaLibraryView::remove, this,
            [this](const QModelIndexList &indexes) { askRemove(indexes); });
    connect(view, &MediaLibraryView::removeAll, this, [this] { askClear(); });
    // The footer's Apply follows whether anything is selected.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateFooter(); });
    connect(view, &MediaLibraryView::indexLeaved, this, [] {
        // Only a generator that exists has previews to clean up.
        if (ThumbGenerator *generator = core::instance()->existingThumbGenerator())
            generator->schedulePreviewCleanup();
    });
}

void MediaLibraryWidget::Private::onFilterToggled(VorButton *button, bool checked)
{
    // Unchecking is ignored; the proxy's filterClipTypeChanged unchecks the others through
    // updateFilterButtons.
    if (!checked)
        return;
    // Showing all types again brings the first selected tile to the top, so a selection made under
    // a filter stays in sight.
    if (button == filterAll) {
        proxy->setFilterClipType(Enums::UndefinedClip);
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        if (!selected.isEmpty())
            view->scrollTo(selected.first(), QAbstractItemView::PositionAtTop);
    } else if (button == filterPhoto) {
        proxy->setFilterClipType(Enums::PhotoClip);
    } else if (button == filterAudio) {
        proxy->setFilterClipType(Enums::AudioClip);
    } else if (button == filterVideo) {
        proxy->setFilterClipType(Enums::VideoClip);
    }
}

void MediaLibraryWidget::Private::updateFilterButtons(Enums::ClipTypes types)
{
    // Any other value, such as the colour filter, leaves all four unchecked.
    const int type = int(types);
    filterAll->setCheckedNoSignal(type == Enums::UndefinedClip);
    filterPhoto->setCheckedNoSignal(type == Enums::PhotoClip);
    filterAudio->setCheckedNoSignal(type == Enums::AudioClip);
    filterVideo->setCheckedNoSignal(type == Enums::VideoClip);
}

void MediaLibraryWidget::Private::onIconSizeToggled(VorButton *button, bool checked)
{
    SettingsProvider *settings = SettingsProvider::instance();
    if (!checked || !settings)
        return;
    // Writing the setting sends libraryIconSizeChanged, which updateIconSizeButtons turns into the
    // check states of both buttons.
    settings->set_libraryIconSize(button == iconSizeLarge ? UiEnums::LibraryIconSize::Large
                                                          : UiEnums::LibraryIconSize::Small);
}

void MediaLibraryWidget::Private::updateIconSizeButtons()
{
    const SettingsProvider *settings = SettingsProvider::instance();
    // Large is shown when there is no settings provider.
    const UiEnums::LibraryIconSize size =
        settings ? settings->get_libraryIconSize() : UiEnums::LibraryIconSize::Large;
    iconSizeLarge->setCheckedNoSignal(size == UiEnums::LibraryIconSize::Large);
    iconSizeSmall->setCheckedNoSignal(size == UiEnums::LibraryIconSize::Small);
}

void MediaLibraryWidget::Private::runSearchAnimation(bool open)
{
    // The search button mirrors the field whichever way it is opened or closed.
    searchButton->setCheckedNoSignal(open);
    // The animation exists only after applyStyle has registered it; before that only the button
    // state changes.
    if (animator->contains(searchAnimation))
        animator->setState(searchAnimation, open);
}

void MediaLibraryWidget::Private::openSearch()
{
    runSearchAnimation(true);
    // Focus goes to the field at once, while it is still sliding in.
    searchEdit->setFocus();
}

void MediaLibraryWidget::Private::closeSearch()
{
    // Forgetting the kept text stops setFolderUuid from restoring a search that was closed.
    savedSearchText.clear();
    runSearchAnimation(false);
    // Clearing the field sends textChanged, which resets the proxy's filter string.
    searchEdit->clear();
}

void MediaLibraryWidget::Private::layoutSearch()
{
    // The container's right edge stays at the search button's right edge, and its width grows with
    // p, capped by the room up to the title's right edge and by its size hint. Example: button
    // edge 700, title edge 300, hint 250 wide and p 0.5 give a field 125 wide ending at 700,
    // centred vertically.
    const double p = searchProgress;
    PageToolbar *bar = q->toolbar();
    if (isZero(p)) {
        searchContainer->hide();
    } else {
        const int r = searchButton->mapTo(bar, QPoint(searchButton->width(), 0)).x();
        const QLabel *title = bar->titleLabel();
        // Without a title label the room reaches to the toolbar's left edge.
        const int l = title ? title->mapTo(bar, QPoint(title->width(), 0)).x() : 0;
        const QSize hint = searchContainer->sizeHint();
        const int width = qMax(0, qRound(qMin(r - l, hint.width()) * p));
        QRect rect(0, (bar->height() - hint.height()) / 2, width, hint.height());
        rect.moveRight(r);
        searchContainer->setGeometry(rect);
        searchContainer->show();
        searchContainer->raise();
    }
    // The add buttons fade as the field opens and are disabled only when fully hidden, at p 1.
    const double opacity = 1.0 - p;
    for (VorButton *button : {addMediaButton, addColorButton}) {
        button->setOpacity(opacity);
        button->setEnabled(!isZero(opacity));
        button->update();
    }
}

void MediaLibraryWidget::Private::updateTitle()
{
    const QString folder = proxy->folderUuid();
    // Any other folder keeps the title it had.
    if (folder == MediaFolderUuid)
        q->toolbar()->setTitle(trPage("Media library"));
    else if (folder == ColorSamplesFolderUuid)
        q->toolbar()->setTitle(trColorPage("Add color"));
}

void MediaLibraryWidget::Private::updateEmpty()
{
    // Example: no rows and no search shows the empty-library hint and counts as empty; no rows
    // while searching shows the no-results hint instead, and only the first case counts for
    // isEmptyChanged.
    const int rows = proxy->rowCount();
    const bool searching = !proxy->filterString().isEmpty();
    const bool empty = rows == 0 && !searching;
    view->setLibraryEmpty(empty);
    view->setNoResults(rows == 0 && searching);
    // isEmptyChanged is emitted only on change.
    if (empty == libraryEmpty)
        return;
    libraryEmpty = empty;
    emit q->isEmptyChanged(empty);
}

void MediaLibraryWidget::Private::updateFooter()
{
    // The footer belongs to the colour page only.
    if (!isColorFolder()) {
        q->setFooterVisible(false);
        return;
    }
    q->setFooterVisible(true);
    if (QWidget *apply = q->footerButton(PageWithToolbar::Apply))
        apply->setEnabled(view->selectionModel()->hasSelection());
}

void MediaLibraryWidget::Private::addSelectedColors()
{
    // Any earlier pending selection is dropped, and finished is emitted even without a model.
    pendingSelection.clear();
    MediaLibraryModel *model = sourceModel;
    if (model) {
        // Taken first: each move takes its row out of the colour folder.
        const QList<QPersistentModelIndex> chosen =
            sourceIndexes(view->selectionModel()->selectedIndexes());
        for (const QPersistentModelIndex &index : chosen) {
            if (!index.isValid())
                continue;
            // An item without a uuid cannot be moved and is skipped.
            const QString uuid = index.data(MediaLibraryModel::UuidRole).toString();
            if (uuid.isEmpty())
                continue;
            // Stamped with the current time, made removable and placeable, then moved to the media
            // folder; pendingSelection keeps it for selecting when the page next shows a folder
            // other than the colours.
            model->setData(index, QDateTime::currentDateTime(), MediaLibraryModel::TimeAddedRole);
            model->setData(index, true, MediaLibraryModel::CanRemoveRole);
            model->setData(index, true, MediaLibraryModel::CanPlaceOnTimelineRole);
            model->setItemFolder(2, uuid, MediaFolderUuid, false);
            pendingSelection.append(index);
        }
    }
    emit q->finished();
}

void MediaLibraryWidget::Private::onDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // In the colour folder a double click, which has just selected the tile, adds the selection
    // like Apply.
    if (isColorFolder()) {
        addSelectedColors();
        return;
    }
    MediaLibraryModel *model = sourceModel;
    const QModelIndex source = proxy->mapToSource(index);
    // A media item is placed only if it may go on the timeline and its file is present.
    if (!model || !source.isValid() ||
        !source.data(MediaLibraryModel::CanPlaceOnTimelineRole).toBool() ||
        source.data(MediaLibraryModel::FileMissingRole).toBool())
        return;
    // The data is built for the one source item; receivers use it before returning, and it is
    // deleted on a later pass.
    QMimeData *data = model->mimeData({source});
    if (!data)
        return;
    emit q->placeOnTimelineClicked(data, -1);
    data->deleteLater();
}

QList<QPersistentModelIndex>
MediaLibraryWidget::Private::sourceIndexes(const QModelIndexList &indexes) const
{
    QList<QPersistentModelIndex> result;
    for (const QModelIndex &index : indexes) {
        // Proxy indexes are mapped to the source model, source indexes pass as they are, and
        // indexes of any other model are dropped; the persistent results outlast the message boxes
        // below.
        if (index.model() == proxy)
            result.append(proxy->mapToSource(index));
        else if (index.isValid() && index.model() == sourceModel)
            result.append(index);
    }
    return result;
}

void MediaLibraryWidget::Private::removeItems(const QList<QPersistentModelIndex> &items)
{
    MediaLibraryModel *model = sourceModel;
    if (!model)
        return;
    // Walked backwards, and each item is checked again, since rows may have gone while a question
    // was open.
    for (int i = items.size() - 1; i >= 0; --i) {
        const QPersistentModelIndex &index = items.at(i);
        if (!index.isValid() || index.model() != model)
            continue;
        const QString uuid = index.data(MediaLibraryModel::UuidRole).toString();
        // Colour samples are not deleted but sent back to the colour folder, with the flags
        // addSelectedColors set cleared again.
        if (index.data(MediaLibraryModel::ClipTypeRole).toInt() == Enums::ColorClip) {
            model->setData(index, false, MediaLibraryModel::CanRemoveRole);
            model->setData(index, false, MediaLibraryModel::CanPlaceOnTimelineRole);
            model->setItemFolder(2, uuid, ColorSamplesFolderUuid, false);
        } else {
            // An item a clip still uses goes to the hidden folder instead.
            model->removeByUuid(uuid);
        }
    }
}

void MediaLibraryWidget::Private::askRemove(const QModelIndexList &indexes)
{
    // Held before the question: the box runs its own event loop.
    const QList<QPersistentModelIndex> items = sourceIndexes(indexes);
    if (items.isEmpty())
        return;
    // Removing only colour samples asks nothing, since they just return to the colour folder.
    const bool onlyColors = std::all_of(items.cbegin(), items.cend(), [](const QModelIndex &i) {
        return i.data(MediaLibraryModel::ClipTypeRole).toInt() == Enums::ColorClip;
    });
    if (!onlyColors) {
        const auto tr = [](const char *text) {
            return QCoreApplication::translate("Dialog_RemoveFromLibrary", text);
        };
        // One item is named by its title, escaped for the label's html; several give only the
        // count.
        const QString message =
            items.size() == 1
                ? tr("Delete file \"%1\" from your Media Library?")
                      .arg(VorLabel::plainToHtml(
                          items.first().data(MediaLibraryModel::TitleRole).toString()))
                : tr("Delete %1 files from your Media Library?").arg(items.size());
        VorUi *ui = VorUi::instance();
        // Without a UI, or with any messageBox result other than 2, nothing is removed.
        if (!ui ||
            ui->messageBox(message, tr("Are you sure?"), VorUi::Question, tr("No"), tr("Yes")) != 2)
            return;
    }
    removeItems(items);
}

void MediaLibraryWidget::Private::askClear()
{
    QModelIndexList shown;
    // Only rows the proxy shows are gathered, so an active filter or search limits what remove-all
    // removes: with the video filter on, only the shown videos go.
    for (int row = 0; row < proxy->rowCount(); ++row)
        shown.append(proxy->index(row, 0));
    const QList<QPersistentModelIndex> items = sourceIndexes(shown);
    if (items.isEmpty())
        return;
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("Dialog_ClearLibrary", text);
    };
    VorUi *ui = VorUi::instance();
    if (!ui || ui->messageBox(tr("Do you want to clear your Media Library?"), tr("Are you sure?"),
                              VorUi::Question, tr("No"), tr("Yes")) != 2)
        return;
    removeItems(items);
}

void MediaLibraryWidget::Private::importChosen(const QStringList &files)
{
    QSet<QString> accepted;
    // The chosen files are checked again against every supported suffix without regard to case,
    // since the dialog's all-files choice lets anything through; "clip.MP4" passes when "mp4" is
    // in a list.
    for (const QStringList &list :
         {supportedVideoExtensions(), supportedImageExtensions(), supportedAudioExtensions()}) {
        for (const QString &suffix : list)
            accepted.insert(suffix.toLower());
    }
    QStringList paths;
    for (const QString &file : files) {
        if (accepted.contains(QFileInfo(file).suffix().toLower()))
            paths.append(file);
    }
    if (MediaLibraryModel *model = sourceModel)
        model->importFiles(paths);
    // The project is saved right after importing.
    if (Application *application = Application::instance())
        application->saveCurrentDocument();
    // The page then switches to the media folder and takes focus.
    q->setFolderUuid(MediaFolderUuid);
    q->activateWindow();
    q->setFocus();
}

MediaLibraryWidget::MediaLibraryWidget(QWidget *parent, MediaLibraryModel *model)
    : PageWithToolbar(PageToolbar::Title | PageToolbar::Collapse, parent), d(new Private(this))
{
    // Build order matters: the animator and toolbar widgets come first because setModel below
    // closes the search through them, the view gets the proxy before setModel connects the source,
    // and connectAll runs after createFooter.
    initLibraryPageResources();
    ProgramDragVisuals::install();
    d->animator = new VorPropertyAnimator(this);
    d->buildButtons();
    d->buildSearch();
    d->proxy = new MediaLibraryProxyModel(this);
    // Rows of the removed-items and system folders never show.
    d->proxy->setExcludedFolders({RemovedItemsFolderUuid, SystemFolderUuid});
    d->view = new MediaLibraryView(MediaLibraryView::MediaDelegate, this);
    d->view->setObjectName(QStringLiteral("MediaLibraryView"));
    d->view->setModel(d->proxy);
    if (QBoxLayout *layout = contentLayout())
        layout->addWidget(d->view);
    setFocusProxy(d->view);
    setModel(model);
    createFooter(PageWithToolbar::Cancel | PageWithToolbar::Apply);
    d->connectAll();
    // Check states are set without signals; setModel has already set the clip filter to all types.
    d->filterAll->setCheckedNoSignal(true);
    for (VorButton *button : {d->filterPhoto, d->filterAudio, d->filterVideo})
        button->setCheckedNoSignal(false);
    d->updateIconSizeButtons();
    // Applies the media folder's filters, delegate and permissions.
    setFolderUuid(MediaFolderUuid);
    setObjectName(QStringLiteral("MediaLibrary"));
    // Sets every text and renders both hints.
    retranslate();
}

MediaLibraryWidget::~MediaLibraryWidget()
{
    // Dropped before the members go, so signals from the source model no longer reach the page;
    // the proxy lets go of the model too.
    for (const QMetaObject::Connection &connection : d->modelConnections)
        disconnect(connection);
    d->proxy->setSourceModel(nullptr);
}

void MediaLibraryWidget::setFolderUuid(const QString &folderUuid)
{
    // Setting the folder already shown does nothing, pending selection included.
    if (d->proxy->folderUuid() == folderUuid)
        return;
    // Updates are held while filters, delegate and margins change, so no half-switched state is
    // painted.
    setUpdatesEnabled(false);
    QBoxLayout *layout = contentLayout();
    const VorStyle *style = VorStyle::instance();
    if (folderUuid == ColorSamplesFolderUuid) {
        // The page keeps its current width as minimum while the colour folder shows; leaving it
        // sets the minimum back to 0.
        setMinimumWidth(sizeHint().width());
        d->pendingSelection.clear();
        d->savedClipType = d->proxy->filterClipType();
        d->savedSearchText = d->proxy->filterString();
        d->buttonsContainer->hide();
        // Only the field is closed here, not through closeSearch, which would wipe the kept search
        // text.
        d->runSearchAnimation(false);
        // With the media filters saved above, the colours show unfiltered by text, limited to
        // colour clips and in source order.
        d->proxy->setFilterString(QString());
        d->proxy->setFilterClipType(Enums::ColorClip);
        d->proxy->setSortType(MediaLibraryProxyModel::SortBySourceOrder);
        d->view->setDelegateType(MediaLibraryView::SimpleDelegate);
        if (layout)
            layout->setContentsMargins(style->margins(1019));
    } else {
        d->buttonsContainer->show();
        // Leaving the colour folder restores the saved filters and reopens the field when a search
        // was kept.
        d->proxy->setFilterClipType(d->savedClipType);
        d->proxy->setFilterString(d->savedSearchText);
        d->runSearchAnimation(!d->savedSearchText.isEmpty());
        d->proxy->setSortType(MediaLibraryProxyModel::SortByTimeAdded);
        d->view->setDelegateType(MediaLibraryView::MediaDelegate);
        if (layout)
            layout->setContentsMargins(style->margins(1008));
        setMinimumWidth(0);
    }
    // The folder is set after the filters and delegate.
    d->proxy->setFolderUuid(folderUuid);
    // The colours are a short fixed choice read from their start; the view would keep the
    // scroll position of the folder it showed before.
    if (folderUuid == ColorSamplesFolderUuid)
        d->view->scrollToTop();
    // Only the media folder allows the context menu, deletion and dragging.
    const bool media = folderUuid == MediaFolderUuid;
    d->view->setContextMenuEnabled(media);
    d->view->setDeleteButtonsEnabled(media);
    d->view->setDragEnabled(media);
    d->updateEmpty();
    d->updateFooter();
    setUpdatesEnabled(true);
    // Copied and cleared before selecting, so a later switch does not select the same items again.
    if (!d->pendingSelection.isEmpty()) {
        const QVector<QPersistentModelIndex> pending = d->pendingSelection;
        d->pendingSelection.clear();
        selectIndexes(pending);
    }
}

QString MediaLibraryWidget::folderUuid() const
{
    return d->proxy->folderUuid();
}

void MediaLibraryWidget::showMedia()
{
    setFolderUuid(MediaFolderUuid);
}

void MediaLibraryWidget::showColors()
{
    setFolderUuid(ColorSamplesFolderUuid);
}

bool MediaLibraryWidget::isShowingColors() const
{
    return d->isColorFolder();
}

void MediaLibraryWidget::setModel(MediaLibraryModel *model)
{
    // The proxy lets go of the old model before its connections are dropped.
    if (d->sourceModel) {
        d->proxy->setSourceModel(nullptr);
        for (QMetaObject::Connection &connection : d->modelConnections)
            disconnect(connection);
    }
    d->sourceModel = model;
    // A new model starts with all clip types and no search, kept text included.
    d->savedClipType = Enums::UndefinedClip;
    d->proxy->setFilterClipType(Enums::UndefinedClip);
    d->closeSearch();
    if (model) {
        d->proxy->setSourceModel(model);
        d->modelConnections[0] =
            connect(model, &QAbstractItemModel::modelReset, d.get(), [this] { d->updateEmpty(); });
        // The model may ask the page to select items.
        d->modelConnections[1] = connect(model, &MediaLibraryModel::selectRequest, this,
                                         &MediaLibraryWidget::selectIndexes);
        // A project closed without telling the page first leaves nothing to show.
        d->modelConnections[2] =
            connect(model, &QObject::destroyed, d.get(), [this] { d->updateEmpty(); });
    }
    setEnabled(true);
    d->updateEmpty();
}

MediaLibraryModel *MediaLibraryWidget::model() const
{
    return d->sourceModel;
}

MediaLibraryProxyModel *MediaLibraryWidget::proxyModel() const
{
    return d->proxy;
}

MediaLibraryView *MediaLibraryWidget::view() const
{
    return d->view;
}

bool MediaLibraryWidget::isEmpty() const
{
    return d->libraryEmpty;
}

void MediaLibraryWidget::selectIndexes(const QVector<QPersistentModelIndex> &indexes)
{
    // True when a requested item of the current model exists but the proxy hides it.
    const auto someHidden = [this, &indexes] {
        for (const QPersistentModelIndex &index : indexes) {
            if (index.isValid() && index.model() == d->sourceModel &&
                !d->proxy->mapFromSource(index).isValid())
                return true;
        }
        return false;
    };
    // A hidden item first closes the search; only if one stays hidden after that is the clip
    // filter dropped too. Items hidden by their folder stay hidden and are skipped below.
    if (someHidden() && !d->proxy->filterString().isEmpty())
        d->closeSearch();
    if (someHidden() && d->proxy->filterClipType() != Enums::ClipTypes(Enums::UndefinedClip)) {
        d->savedClipType = Enums::UndefinedClip;
        d->proxy->setFilterClipType(Enums::UndefinedClip);
    }
    // Example: items at proxy rows 7, 2, 3, 5 and 3 become 2, 3, 5, 7 after sorting and removing
    // duplicates, and the loop below selects the runs 2 to 3, 5, and 7.
    QVector<int> rows;
    for (const QPersistentModelIndex &index : indexes) {
        if (!index.isValid() || index.model() != d->sourceModel)
            continue;
        const QModelIndex shown = d->proxy->mapFromSource(index);
        if (shown.isValid())
            rows.append(shown.row());
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QItemSelectionModel *selection = d->view->selectionModel();
    // When none of them shows, the selection is emptied.
    if (rows.isEmpty()) {
        selection->clear();
        return;
    }
    const QModelIndex first = d->proxy->index(rows.first(), 0);
    // The first row becomes current without touching the selection, which the ranges then replace.
    selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    QItemSelection ranges;
    int start = rows.first();
    // The loop runs one past the end so the last run is closed; a run ends where the next row is
    // not one higher.
    for (int i = 1; i <= rows.size(); ++i) {
        if (i < rows.size() && rows.at(i) == rows.at(i - 1) + 1)
            continue;
        ranges.select(d->proxy->index(start, 0), d->proxy->index(rows.at(i - 1), 0));
        if (i < rows.size())
            start = rows.at(i);
    }
    selection->select(ranges, QItemSelectionModel::ClearAndSelect);
    d->view->scrollTo(first, QAbstractItemView::PositionAtTop);
    setFocus();
}

void MediaLibraryWidget::importMedia()
{
    VorUi *ui = VorUi::instance();
    // Nothing opens without a UI or a model to import into.
    if (!ui || !d->sourceModel)
        return;
    const QString audio = suffixPatterns(supportedAudioExtensions());
    const QString image = suffixPatterns(supportedImageExtensions());
    const QString video = suffixPatterns(supportedVideoExtensions());
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("Dialog_ImportIntoLibrary", text);
    };
    // Each of the three patterns appears twice: in the combined media entry and in its own entry.
    const QString filter = tr("Media files (%1 %2 %3);;Audio files (%1);;Image files (%2);;Video "
                              "files (%3);;All files(*.*)")
                               .arg(audio, image, video);
    const QStringList files = ui->getOpenFileNames(tr("Select files to import"), filter);
    if (files.isEmpty())
        return;
    // The import runs on a later event-loop pass, after the file dialog call has returned.
    QTimer::singleShot(0, this, [this, files] { d->importChosen(files); });
}

bool MediaLibraryWidget::handleKeyPress(QKeyEvent *event)
{
    // Returns true only when the key was used, so the caller can pass the rest on.
    if (!event)
        return false;
    // Find opens the search by checking its button, unless it is already open or the colour folder
    // shows.
    if (event->matches(QKeySequence::Find)) {
        // The colour folder has no search.
        if (d->searchButton->isChecked() || isShowingColors())
            return false;
        d->searchButton->setChecked(true);
        return true;
    }
    // Cancel works in two steps: a first press clears typed text, a second closes the field; with
    // the field closed the key is not used.
    if (event->matches(QKeySequence::Cancel)) {
        if (d->searchEdit->isVisible() && !d->searchEdit->text().isEmpty()) {
            d->searchEdit->clear();
            return true;
        }
        if (d->searchButton->isChecked()) {
            d->searchButton->setChecked(false);
            return true;
        }
    }
    return false;
}

double MediaLibraryWidget::searchGeomProgress() const
{
    return d->searchProgress;
}

void MediaLibraryWidget::setSearchGeomProgress(double progress)
{
    // A repeated value is dropped without signal or layout.
    if (qFuzzyCompare(progress, d->searchProgress))
        return;
    d->searchProgress = progress;
    // The animator drives this setter; each new value lays out the field and the add buttons
    // again.
    emit searchGeomProgressChanged(progress);
    d->layoutSearch();
}

void MediaLibraryWidget::retranslate()
{
    PageWithToolbar::retranslate();
    d->view->retranslate();
    d->updateTitle();
    d->addMediaButton->setText(trPage("Add media"));
    d->addColorButton->setText(trPage("Add color"));
    d->filterAll->setToolTip(trPage("Show all files"));
    d->filterVideo->setToolTip(trPage("Show only videos"));
    d->filterPhoto->setToolTip(trPage("Show only photos"));
    d->filterAudio->setToolTip(trPage("Show only audio"));
    d->searchButton->setToolTip(trPage("Search"));
    d->iconSizeLarge->setToolTip(trPage("Large icons"));
    d->iconSizeSmall->setToolTip(trPage("Small icons"));
    d->searchEdit->setPlaceholderText(trPage("Search text here"));
    if (auto *cancel = qobject_cast<VorButton *>(footerButton(PageWithToolbar::Cancel)))
        cancel->setText(trColorPage("Cancel"));
    if (auto *apply = qobject_cast<VorButton *>(footerButton(PageWithToolbar::Apply)))
        apply->setText(trColorPage("Add"));
    // Both hints are rendered again on each retranslate, with their font names replaced by the
    // style's families.
    d->view->setEmptyLibraryHint(withStyleFamilies(
        trPage("<span style='color: #afafaf; font-family: Segoe UI, Tahoma; "
               "font-size:15pt;'>Drag and drop your media files<br>to import them into "
               "library</span><br><span style='color: #afafaf; font-family: Segoe UI "
               "Semibold, Tahoma; font-size:10pt;'>Or simply click here to import...</span>")));
    d->view->setNoResultsHint(withStyleFamilies(
        trPage("<span style='color: #afafaf; font-family: Segoe UI, Tahoma; "
               "font-size:15pt;'>No results found</span><br><span style='color: #afafaf; "
               "font-family: Segoe UI Semibold, Tahoma; font-size:10pt;'>You can search by "
               "using parts of file path<br>by file name or file extension</span>")));
}

void MediaLibraryWidget::applyStyle()
{
    PageWithToolbar::applyStyle();
    d->view->updateStyle();
    const VorStyle *style = VorStyle::instance();
    // The two delimiters get their colour and height again with the style.
    for (VorDelimiter *delimiter : d->delimiters) {
        delimiter->setColor(QColor(0x48, 0x48, 0x48));
        delimiter->setFixedHeight(16);
    }
    // Registers the search animation on this page's searchGeomProgress property;
    // runSearchAnimation leaves the animation alone until this has run.
    d->animator->addAnimation(this, searchAnimation, style->animationParams(1005));
    const int m = style->metric(kSpacingMetric);
    // Margins on the left, top and bottom only.
    d->searchLayout->setContentsMargins(m, m, 0, m);
    d->searchLayout->setSpacing(m);
    VorWidget::setBackgroundColor(d->searchContainer, style->color(2));
    // The clear button takes the search button's text colour.
    d->clearButton->setTextColor(d->searchButton->textColor());
    // The button's fixed width, also before the toolbar has been laid out.
    const int side = d->searchButton->sizeHint().width();
    d->clearButton->setFixedSize(side, side);
    // Laid out again, since margins and the button size may have changed.
    d->layoutSearch();
}
