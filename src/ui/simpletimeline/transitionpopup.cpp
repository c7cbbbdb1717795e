/*
 * Builds the single transitions menu of the storyboard and routes a choice back to the transition
 * button that opened it. On construction the repository's transitions become checkable entries,
 * placed either in the column itself or in one submenu per folder, ahead of a delimiter and the
 * apply-to-all entry. showFor makes a button the target, checks the entry of its transition
 * without signals, sizes the entries to the room above or below the button and places the menu
 * there. A click hides the menu, which releases the target through the hided signal, and then
 * emits on the button kept in a local pointer.
 */
#include "ui/simpletimeline/transitionpopup.h"

#include "repositories/mediafolderuuids.h"
#include "repositories/medialibraryitem.h"
#include "repositories/transitionsrepository.h"
#include "shared/logger.h"
#include "ui.h"
#include "ui/simpletimeline/simpletimelinetransitionbutton.h"
#include "ui/simpletimeline/transitionpopupsubmenubutton.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QSize>
#include <QVector>
#include <algorithm>

namespace {
constexpr int kPopupEntryType = 8;
// Full height of an entry; fitToHeight goes lower only when the room runs short, and showFor reads
// a lower apply-to-all height as the sign that the menu had to shrink.
constexpr int kPopupEntryHeight = 40;
// The catalogue's icons are drawn large; the menu shows them at this size.
constexpr QSize kPopupIconSize(24, 24);
// Floor for the entry height when the column holds no button whose size hint could set it.
constexpr int kPopupFallbackEntryHeight = 27;
constexpr int kPopupDelimiterThickness = 5;
constexpr int kPopupDelimiterOffset = 2;
constexpr int kPopupDelimiterColor = 12;
constexpr int kPopupPlacementOffset = 1008;
constexpr const char *kPopupApplyToAllIcon = ":/svg/transition-icon-applytoall.svg";
// Dynamic property on an entry that sits in a submenu, holding that folder's uuid; showFor reads
// it to check the submenu of the current transition.
constexpr const char *kPopupFolderProperty = "FolderButtonUuid";
constexpr const char *kPopupContext = "MainWindow_SimpleTimeline";

// One popup for the whole program, held in a QPointer so that it reads null again once the popup
// is destroyed, for instance along with its parent window.
QPointer<TransitionPopup> &transitionPopupInstance()
{
    static QPointer<TransitionPopup> popup;
    return popup;
}
// A button without a transition shows None.
QString shownUuid(const SimpleTimelineTransitionButton *button)
{
    const QString uuid = button ? button->transitionUuid() : QString();
    return uuid.isEmpty() ? SimpleTimelineTransitionButton::noneTransitionUuid() : uuid;
}

} // namespace

class TransitionPopup::Private
{
public:
    // Guarded, so a button deleted while the menu is open reads as null.
    QPointer<SimpleTimelineTransitionButton> target;
    int placementOffset = 0;
    // Height last passed to fitToHeight; an equal request does nothing.
    int lastAvailableHeight = 0;
    // Icon paths of transitions and of folders alike, keyed by uuid.
    QMap<QString, QString> iconPaths;
    // Every transition's entry by uuid, whether it sits in the column or in a submenu.
    QMap<QString, VorButton *> entries;
    QMap<QString, TransitionPopupSubmenuButton *> submenus;
    // One per entry and submenu, replayed by translateUi.
    QList<Translator> translators;
    VorDelimiter *firstDelimiter = nullptr;
    VorDelimiter *secondDelimiter = nullptr;
    VorButton *applyToAll = nullptr;
};

TransitionPopup *TransitionPopup::instance()
{
    QPointer<TransitionPopup> &popup = transitionPopupInstance();
    if (!popup) {
        VorUi *ui = VorUi::instance();
        // Without a Ui instance the popup is made with no parent.
        popup = new TransitionPopup(ui ? ui->mainWindow() : nullptr);
    }
    return popup;
}

TransitionPopup *TransitionPopup::existingInstance()
{
    return transitionPopupInstance();
}

TransitionPopup::TransitionPopup(QWidget *parent)
    : VorPopupMenu(Qt::Vertical, parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("TransitionPopup"));
    // A choice is handled here, after the popup is gone: the menu must not close on its own.
    setCloseOnItemClick(false);
    // The column starts as first delimiter, second delimiter and apply-to-all; loadTransitions
    // then inserts the entries in front of them, so these must exist before it runs.
    d->firstDelimiter = addDelimiter(QColor(), kPopupDelimiterThickness, kPopupDelimiterOffset);
    d->secondDelimiter = addDelimiter(QColor(), kPopupDelimiterThickness, kPopupDelimiterOffset);
    d->applyToAll = addButton(kPopupEntryType);
    d->applyToAll->setIcon(QString::fromLatin1(kPopupApplyToAllIcon));
    d->applyToAll->setIconSize(kPopupIconSize);
    connect(d->applyToAll, &VorButton::clicked, this, &TransitionPopup::onApplyToAll);
    // Hiding by any means drops the target and unchecks its button.
    connect(this, &VorWidget::hided, this, &TransitionPopup::releaseTarget);
    // Opening the menu pauses playback when the program's Ui is present.
    connect(this, &VorWidget::showed, this, [] {
        if (auto *ui = qobject_cast<Ui *>(VorUi::instance()))
            ui->pausePlayer();
    });
    loadTransitions();
    applyStyle();
    translateUi();
}

TransitionPopup::~TransitionPopup() = default;

void TransitionPopup::loadTransitions()
{
    // A second call would add every entry again, so it only runs while there are none.
    if (!d->entries.isEmpty()) {
        qCWarning(lcSimpleTimeline) << "Only once please";
        return;
    }
    QVector<MediaFolder> folders;
    QVector<MediaLibraryItem> items;
    {
        TransitionsRepository repository;
        repository.categories(folders);
        repository.load(items);
    }
    // The general folder is the menu itself; the others hold nothing to offer.
    const QStringList skipped{AllFolderUuid, TransitionsGeneralFolderUuid, SystemFolderUuid,
                              RemovedItemsFolderUuid};
    // Only the folders that get a submenu.
    QMap<QString, MediaFolder> folderMap;
    for (const MediaFolder &folder : qAsConst(folders)) {
        if (!skipped.contains(folder.uuid))
            folderMap.insert(folder.uuid, folder);
    }

    QBoxLayout *column = contentLayout();
    // Taken out so that entries can be inserted from index 0, then put back at index 2: the column
    // ends as the first two top-level items, this delimiter, the remaining items in load order,
    // the second delimiter and apply-to-all.
    column->removeWidget(d->firstDelimiter);
    int position = 0;
    for (const MediaLibraryItem &item : qAsConst(items)) {
        VorButton *entry = VorStyle::instance()->createButton(kPopupEntryType, nullptr, nullptr);
        // Checkable but not exclusive: showFor sets the single check itself, without signals.
        entry->setCheckable(true);
        entry->setAutoExclusive(false);
        const QString icon = item.properties.value(QStringLiteral("IconPath")).toString();
        entry->setIcon(icon);
        entry->setIconSize(kPopupIconSize);
        d->iconPaths.insert(item.uuid, icon);
        d->entries.insert(item.uuid, entry);
        d->translators.append({entry, item.translationContext, item.untranslatedTitle});
        const QString uuid = item.uuid;
        // toggled fires on checking and unchecking alike, so a click on the entry already checked
        // also reaches onEntryToggled, which ignores it unless it is Random.
        connect(entry, &VorButton::toggled, this, [this, uuid] { onEntryToggled(uuid); });

        // An item goes under the first of its folders that has a submenu; with none it becomes a
        // top-level entry at the next column position.
        const auto folder = std::find_if(item.folders.cbegin(), item.folders.cend(),
                                         [&](const QString &f) { return folderMap.contains(f); });
        if (folder == item.folders.cend()) {
            column->insertWidget(position++, entry);
            continue;
        }
        const MediaFolder &info = folderMap[*folder];
        TransitionPopupSubmenuButton *submenu = d->submenus.value(info.uuid);
        // A submenu is made with its folder's first item and takes the next column position, so
        // submenus keep the order in which their folders first appear.
        if (!submenu) {
            submenu = new TransitionPopupSubmenuButton();
            submenu->setIcon(info.iconPath);
            submenu->setIconSize(kPopupIconSize);
            // A click in a submenu is handled by onEntryToggled, just as in the main column.
            submenu->popup()->setCloseOnItemClick(false);
            d->iconPaths.insert(info.uuid, info.iconPath);
            d->submenus.insert(info.uuid, submenu);
            d->translators.append({submenu, info.translationContext, info.title});
            column->insertWidget(position++, submenu);
        }
        submenu->popup()->addWidget(entry);
        entry->setProperty(kPopupFolderProperty, info.uuid);
    }
    column->insertWidget(2, d->firstDelimiter);
}

void TransitionPopup::applyStyle()
{
    const VorStyle *style = VorStyle::instance();
    setBorderWidth(0);
    // The offset is used twice in showFor: taken off the room on each side and passed as the
    // placement shift.
    d->placementOffset = style->metric(kPopupPlacementOffset);
    d->firstDelimiter->setColor(style->color(kPopupDelimiterColor));
    d->secondDelimiter->setColor(style->color(kPopupDelimiterColor));
}

void TransitionPopup::translateUi()
{
    updateApplyToAllText();
    for (const Translator &translator : qAsConst(d->translators)) {
        // Entries whose button is gone are skipped; an empty translation is logged.
        if (!translator.button)
            continue;
        // Held in locals so the pointers given to translate stay valid for the call.
        const QByteArray context = translator.context.toUtf8();
        const QByteArray text = translator.text.toUtf8();
        translator.button->setText(
            QCoreApplication::translate(context.constData(), text.constData()));
        if (translator.button->text().isEmpty())
            qCWarning(lcSimpleTimeline)
                << "Check transition translations:" << translator.context << translator.text;
    }
    // The entry names in the apply-to-all text may have changed with the language.
    updateApplyToAllText();
    VorPopupMenu::translateUi();
}

void TransitionPopup::updateApplyToAllText()
{
    // With no target the None entry's name goes into the text.
    const VorButton *entry = d->entries.value(shownUuid(d->target));
    d->applyToAll->setText(QCoreApplication::translate(kPopupContext, "Apply \"%1\" to all")
                               .arg(entry ? entry->text() : QString()));
}

void TransitionPopup::showFor(SimpleTimelineTransitionButton *button)
{
    // A previous, different target is released first so it loses its check and its pass-through; a
    // null button only clears the target.
    if (d->target && d->target != button)
        releaseTarget();
    d->target = button;
    if (!button)
        return;
    const QString current = shownUuid(button);
    for (auto it = d->entries.cbegin(); it != d->entries.cend(); ++it)
        it.value()->setCheckedNoSignal(it.key() == current);
    const VorButton *entry = d->entries.value(current);
    const QString folder = entry ? entry->property(kPopupFolderProperty).toString() : QString();
    for (auto it = d->submenus.cbegin(); it != d->submenus.cend(); ++it)
        it.value()->setCheckedNoSignal(!folder.isEmpty() && it.key() == folder);
    updateApplyToAllText();

    // Above the button, below it when the menu would have to shrink above and finds more room
    // below: the entries shrink to the room of that side, so that the menu stays on the screen
    // and leaves the button uncovered.
    const QRect anchor = VorWidget::globalRect(button);
    const QRect screen = availableGeometryAt(anchor.center());
    const int above = anchor.top() - d->placementOffset - screen.top();
    const int below = screen.bottom() - anchor.bottom() - d->placementOffset;
    Qt::Edge edge = Qt::TopEdge;
    // Example: ten direct buttons with a frame of 30 and 300 pixels above need 430, so they shrink
    // to 27 if the first entry's hint is 24; apply-to-all is then under 40, and with 500 pixels
    // below the menu opens there with full 40-pixel entries.
    fitToHeight(above);
    if (d->applyToAll->maximumHeight() < kPopupEntryHeight && below > above) {
        edge = Qt::BottomEdge;
        fitToHeight(below);
    }
    placeNearRect(button->window(), anchor, edge, Qt::AlignHCenter, true,
                  QPoint(d->placementOffset, 0), 1);
    // The target is registered as a pass-through widget while it is the target; releaseTarget
    // removes it.
    addPassThroughWidget(button);
}

SimpleTimelineTransitionButton *TransitionPopup::target() const
{
    return d->target.data();
}

QString TransitionPopup::iconPath(const QString &uuid) const
{
    return d->iconPaths.value(uuid);
}

void TransitionPopup::fitToHeight(int availableHeight)
{
    if (availableHeight == d->lastAvailableHeight)
        return;
    d->lastAvailableHeight = availableHeight;
    QWidget *content = centralWidget();
    // Only direct children count as rows, while the final height goes to every VorButton anywhere
    // under the content.
    const QList<VorButton *> buttons =
        content->findChildren<VorButton *>(QString(), Qt::FindDirectChildrenOnly);
    // The delimiter has no meta-object of its own.
    QList<VorDelimiter *> delimiters;
    for (QObject *child : content->children()) {
        if (auto *delimiter = dynamic_cast<VorDelimiter *>(child))
            delimiters << delimiter;
    }
    // The first entry of the column, not the first child made.
    int firstHeight = kPopupFallbackEntryHeight;
    QBoxLayout *column = contentLayout();
    for (int i = 0; i < column->count(); ++i) {
        if (auto *button = qobject_cast<VorButton *>(column->itemAt(i)->widget())) {
            firstHeight = button->sizeHint().height();
            break;
        }
    }
    // Space taken by the delimiters plus shadow and border on both sides.
    const int frame =
        (delimiters.isEmpty() ? 0 : delimiters.size() * delimiters.first()->sizeHint().height()) +
        2 * (shadowSize() + borderWidth());
    int height = kPopupEntryHeight;
    // Entries get an equal share of the room, never above 40 and never below the first entry's
    // hint: 130 pixels with a frame of 30 and ten buttons give a share of 10, raised to that hint.
    if (!buttons.isEmpty() && frame + buttons.size() * kPopupEntryHeight > availableHeight)
        height = std::max(firstHeight, std::min((availableHeight - frame) / int(buttons.size()),
                                                kPopupEntryHeight));
    for (VorButton *button : content->findChildren<VorButton *>())
        button->setFixedHeight(height);
}

VorButton *TransitionPopup::entryButton(const QString &transitionUuid) const
{
    return d->entries.value(transitionUuid);
}

TransitionPopupSubmenuButton *TransitionPopup::submenuButton(const QString &folderUuid) const
{
    return d->submenus.value(folderUuid);
}

VorButton *TransitionPopup::applyToAllButton() const
{
    return d->applyToAll;
}

void TransitionPopup::onEntryToggled(const QString &transitionUuid)
{
    // Copied before hide(): hiding emits hided, and releaseTarget clears d->target.
    const QPointer<SimpleTimelineTransitionButton> target = d->target;
    hide();
    // The copy is null if the button was deleted meanwhile.
    if (!target)
        return;
    const QString current = shownUuid(target);
    // The transition shown is not sent again; Random draws anew each time.
    if (transitionUuid == current &&
        transitionUuid != SimpleTimelineTransitionButton::randomTransitionUuid())
        return;
    // The button shows the choice before transitionClicked is emitted from it.
    target->setTransitionUuid(transitionUuid);
    emit target->transitionClicked(transitionUuid);
}

void TransitionPopup::onApplyToAll()
{
    // Same copy before hide as in onEntryToggled; the uuid sent is the button's, None when it has
    // none.
    const QPointer<SimpleTimelineTransitionButton> target = d->target;
    hide();
    if (!target)
        return;
    emit target->applyToAllClicked(shownUuid(target));
}

void TransitionPopup::releaseTarget()
{
    SimpleTimelineTransitionButton *target = d->target;
    // Cleared first, so a repeat call through hided does nothing more.
    d->target = nullptr;
    if (!target)
        return;
    removePassThroughWidget(target);
    target->setChecked(false);
}
