/*
 * Drives the filters list. setDocClip binds a document and clip, and onVideoEffectsChanged mirrors
 * the clip's VideoEffects list into the view's selection and EffectOrderRole numbers. A click
 * becomes a delete or add of effect clips plus a rewrite of that list, inside one undo macro. The
 * document connection is queued, so the page's own writes come back as ordinary changes after the
 * click handler has finished. Private holds the bound document, owner, effect track and counter
 * that all these steps share. The page stays disabled until setDocClip finds an effect track.
 */
#include "ui/properties/privateeffectspage.h"

#include "application.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/medialibraryproxymodel.h"
#include "shared/logger.h"
#include "ui/library/medialibraryview.h"
#include "ui/properties/editors/propertystyle.h"

#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStringList>

// Private is a QObject child of the page. The click lambda and the document connection use it as
// context, so both end when it is destroyed.
class PrivateEffectsPage::Private : public QObject
{
public:
    explicit Private(PrivateEffectsPage *owner) : QObject(owner), q(owner) {}

    void onEffectClicked(const QModelIndex &index);
    void onVideoEffectsChanged(const QString &clipUuid, const QString &property,
                               const QVariant &value);
    void selectEffect(const QString &libraryUuid);
    // Numbers the rows of the listed effect clips 1, 2, … in list order; the clips that no
    // longer exist are skipped. With `select`, each numbered row is selected too.
    void numberEffects(const QStringList &effectClips, bool select);
    // The row of an effect in the view's model; invalid for an effect the page does not list.
    QModelIndex proxyIndexOf(const QString &libraryUuid) const;
    void setOrder(const QModelIndex &proxyIndex, int order);

    PrivateEffectsPage *q;
    // A QPointer: once the document is destroyed it reads null, and every handler returns early.
    QPointer<Document> document;
    QSharedPointer<const DocClip> owner;
    QString effectTrackUuid;
    QMetaObject::Connection documentConnection;
    // Set only while onEffectClicked writes, through a rollback guard; onVideoEffectsChanged skips
    // any change that arrives while it is set.
    bool writing = false;
    QPointer<MediaLibraryModel> effectsModel;
    MediaLibraryProxyModel *proxy = nullptr;
    MediaLibraryView *view = nullptr;
    // The last order number handed out. Numbering restarts it at 0, so the first listed effect
    // gets 1.
    int counter = 0;
};

QModelIndex PrivateEffectsPage::Private::proxyIndexOf(const QString &libraryUuid) const
{
    if (!effectsModel)
        return QModelIndex();
    // An effect outside the proxy, such as one in the excluded system folder, maps to an invalid
    // index.
    return proxy->mapFromSource(effectsModel->indexOfUuid(libraryUuid));
}

void PrivateEffectsPage::Private::setOrder(const QModelIndex &proxyIndex, int order)
{
    // Writes through the proxy so that the number lands on the source row the view shows; an
    // invalid index is ignored.
    if (proxyIndex.isValid())
        proxy->setData(proxyIndex, order, MediaLibraryModel::EffectOrderRole);
}

void PrivateEffectsPage::Private::selectEffect(const QString &libraryUuid)
{
    const QModelIndex index = proxyIndexOf(libraryUuid);
    if (!index.isValid())
        return;
    // Select adds to the selection; clearing it is left to the caller, as onVideoEffectsChanged
    // does first.
    view->selectionModel()->select(index, QItemSelectionModel::Select);
    setOrder(index, ++counter);
}

void PrivateEffectsPage::Private::numberEffects(const QStringList &effectClips, bool select)
{
    counter = 0;
    // Entries can be null for uuids that have no clip. Without select, the counter advances even
    // for an effect the view does not list, so with A, an unlisted B and C, the rows read A 1 and
    // C 3.
    for (const QSharedPointer<DocClip> &effect : document->clips(effectClips)) {
        if (!effect)
            continue;
        if (select) {
            selectEffect(effect->libraryUuid());
            continue;
        }
        setOrder(proxyIndexOf(effect->libraryUuid()), ++counter);
        qCDebug(lcProperties).noquote()
            << "used effects " << effect->libraryUuid() << "order" << counter;
    }
}

void PrivateEffectsPage::Private::onVideoEffectsChanged(const QString &clipUuid,
                                                        const QString &property,
                                                        const QVariant &value)
{
    // Only changes to this owner's VideoEffects matter; every other clipEdited is dropped here.
    if (writing || !document || !owner || clipUuid != owner->uuid() ||
        property != ClipProperties::VideoEffects)
        return;
    // The selection is rebuilt from the new list rather than patched, so an undo that removes a
    // filter also unselects its row.
    view->clearSelection();
    counter = 0;
    if (effectsModel)
        effectsModel->refreshAll();
    numberEffects(value.toStringList(), true);
}

void PrivateEffectsPage::Private::onEffectClicked(const QModelIndex &index)
{
    // Without an effect track the page is disabled: nothing may reach the project then.
    if (!document || !owner || effectTrackUuid.isEmpty() || !index.isValid())
        return;
    // Restores writing to false on every return below.
    const QScopedValueRollback<bool> guard(writing, true);
    const QString libraryUuid = index.data(MediaLibraryModel::UuidRole).toString();
    if (libraryUuid.isEmpty())
        return;

    // A working copy of the list; it is written back as a whole near the end.
    QStringList effectClips = owner->property(ClipProperties::VideoEffects).toStringList();
    // Every effect clip of the filter goes: a list that somehow holds one twice loses both,
    // so that the filter is really off afterwards.
    QStringList taken;
    for (const QSharedPointer<DocClip> &effect : document->clips(effectClips)) {
        if (effect && effect->libraryUuid() == libraryUuid)
            taken.append(effect->uuid());
    }
    // The owner may have moved to another track since it was bound.
    if (taken.isEmpty()) {
        // The track is looked up again only when a filter is about to be added.
        effectTrackUuid = document->effectTrackAbove(document->trackOfClip(owner->uuid()));
        if (effectTrackUuid.isEmpty()) {
            qCWarning(lcProperties) << "privEffectsTrackUuid isEmpty";
            return;
        }
    }

    // The deletions or the addition, together with the list write, form a single undo step.
    document->beginMacro(PropertyStyle::tr("Change filter"));
    if (!taken.isEmpty()) {
        for (const QString &uuid : qAsConst(taken)) {
            document->deleteClip(uuid);
            effectClips.removeAll(uuid);
        }
        // Order 0 clears the row's number.
        setOrder(index, 0);
    } else {
        // The effect clip spans the owner: same position and duration.
        const QString added = document->addClip(Enums::EffectClip, effectTrackUuid, libraryUuid,
                                                owner->position(), owner->duration());
        // If addClip returns nothing, the unchanged list is still written inside the macro.
        if (!added.isEmpty())
            effectClips.append(added);
    }
    document->setClipPropertyUndoable(owner->uuid(), ClipProperties::VideoEffects, effectClips);
    document->endMacro();

    // The click itself has toggled the row's selection; the numbers follow the new list.
    numberEffects(effectClips, false);
}

// Without an Application the model stays null: the proxy has no source, and proxyIndexOf returns
// invalid for every effect.
PrivateEffectsPage::PrivateEffectsPage(QWidget *parent)
    : PropertyPage(0, parent), d(new Private(this))
{
    if (Application *app = Application::instance())
        d->effectsModel = app->libraryModel(Enums::EffectClip);
    d->proxy = new MediaLibraryProxyModel(this);
    // Rows in the system folder never show, so an effect from there is never selected or numbered.
    d->proxy->setExcludedFolders({SystemFolderUuid});
    d->proxy->setSourceModel(d->effectsModel);

    d->view = new MediaLibraryView(MediaLibraryView::SimpleDelegate, this);
    d->view->setObjectName(QStringLiteral("EffectsView"));
    // MultiSelection lets a click toggle one row without clearing the others, giving one selected
    // row per applied filter.
    d->view->setSelectionMode(QAbstractItemView::MultiSelection);
    d->view->setContextMenuEnabled(false);
    d->view->setDeleteButtonsEnabled(false);
    d->view->setDragEnabled(false);
    d->view->setModel(d->proxy);
    mainLayout()->addWidget(d->view, 1);
    connect(d->view, &MediaLibraryView::clicked, d,
            [this](const QModelIndex &index) { d->onEffectClicked(index); });
    // Disabled until setDocClip binds a clip that has an effect track.
    setEnabled(false);
}

PrivateEffectsPage::~PrivateEffectsPage()
{
    if (d->documentConnection)
        disconnect(d->documentConnection);
}

void PrivateEffectsPage::setDocClip(Document *document, QSharedPointer<const DocClip> clip)
{
    // Binding the same document and clip again keeps the connection and the current selection.
    if (document == d->document && clip == d->owner)
        return;
    if (d->documentConnection)
        disconnect(d->documentConnection);
    // The handle is reset so that a stale connection is not disconnected a second time.
    d->documentConnection = QMetaObject::Connection();
    d->document = document;
    d->owner = std::move(clip);
    // Cleared before the checks, so each early return below leaves onEffectClicked refusing
    // clicks.
    d->effectTrackUuid.clear();
    if (!d->document || !d->owner) {
        setEnabled(false);
        return;
    }

    const QVariant effects = d->owner->property(ClipProperties::VideoEffects);
    // A clip that cannot carry filters (an audio clip) gets no effect track made for it.
    if (!effects.isValid()) {
        setEnabled(false);
        return;
    }
    d->effectTrackUuid = d->document->effectTrackAbove(d->document->trackOfClip(d->owner->uuid()));
    if (d->effectTrackUuid.isEmpty()) {
        qCWarning(lcProperties) << "privEffectsTrackUuid isEmpty";
        setEnabled(false);
        return;
    }
    // Called directly to show the current list before listening for changes.
    d->onVideoEffectsChanged(d->owner->uuid(), ClipProperties::VideoEffects, effects);
    // Queued: the page's own writes are answered after its handler has finished. clipEdited
    // carries every change of the clip's list, without the per-clip flood of a shift.
    d->documentConnection = connect(d->document.data(), &Document::clipEdited, d,
                                    &Private::onVideoEffectsChanged, Qt::QueuedConnection);
    setEnabled(true);
}

Document *PrivateEffectsPage::document() const
{
    return d->document;
}

QSharedPointer<const DocClip> PrivateEffectsPage::docClip() const
{
    return d->owner;
}

MediaLibraryView *PrivateEffectsPage::view() const
{
    return d->view;
}

void PrivateEffectsPage::resetFilters()
{
    // Needs a bound clip and the library model; otherwise nothing is written.
    if (!d->document || !d->owner || !d->effectsModel)
        return;
    const QStringList filters = d->owner->property(ClipProperties::VideoEffects).toStringList();
    if (filters.isEmpty())
        return;
    d->document->beginMacro(PropertyStyle::tr("Reset filters"));
    // Deletes every listed effect clip and empties the list, all inside one macro.
    for (const QString &uuid : filters)
        d->document->deleteClip(uuid);
    d->document->setClipPropertyUndoable(d->owner->uuid(), ClipProperties::VideoEffects,
                                         QStringList());
    d->document->endMacro();
}

void PrivateEffectsPage::retranslate()
{
    PropertyPage::retranslate();
    d->view->retranslate();
}

void PrivateEffectsPage::applyStyle()
{
    PropertyPage::applyStyle();
    d->view->updateStyle();
}
