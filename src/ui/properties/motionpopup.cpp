/*
 * Builds the single motion popup that every MotionPopupButton shares. It holds a column of
 * checkable items loaded from an effects repository: no motion on top, random below it, and the
 * other motion-folder effects inserted ahead of the column's last two entries. A button's toggle
 * calls showFor, which records the button, checks the item for its clip's motion and places the
 * popup next to it. Choosing an item or apply-to-all hides the popup and then emits the button's
 * changeClipPropertyRequest. Hiding clears the recorded button and unchecks it, so each handler
 * copies the button before it hides. A translation change rebuilds all items.
 */
#include "ui/properties/motionpopup.h"

#include "repositories/effectrepository.h"
#include "repositories/mediafolderuuids.h"
#include "shared/logger.h"
#include "ui/properties/motionpopupbutton.h"
#include "ui/properties/propertypopups.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"

#include <QBoxLayout>
#include <QCoreApplication>

namespace {

// Translation context of the apply-to-all label.
const char *const kMotionContext = "MainWindow_SimpleTimeline";
// The clip property the requests change; MotionPopupButton reads the same name.
const QString kMotionKey = QStringLiteral("MotionEffects");
constexpr int kMotionItemType = 8;

MotionPopup::RepositoryFactory &motionRepositoryFactory()
{
    // Empty until setRepositoryFactory fills it, and it outlives any popup.
    static MotionPopup::RepositoryFactory factory;
    return factory;
}

} // namespace

MotionPopup *MotionPopup::instance()
{
    // If the popup is destroyed with its parent, this pointer reads null and the next call builds
    // a new popup.
    static QPointer<MotionPopup> popup;
    if (!popup)
        popup = new MotionPopup;
    return popup;
}

QString MotionPopup::noMotionUuid()
{
    return QStringLiteral("{248bb39a-17aa-11e9-ab14-d663bd873d93}");
}

QString MotionPopup::randomMotionUuid()
{
    return QStringLiteral("{4809C2DA-E18D-44F5-8F25-F8298C3D3EEB}");
}

QString MotionPopup::motionIconPath(const QString &motionUuid)
{
    // Calling instance() builds the popup, and so loads the effects, when none exists yet.
    return instance()->m_iconPaths.value(motionUuid);
}

void MotionPopup::setRepositoryFactory(RepositoryFactory factory)
{
    // Only reloadMotionEffects reads the factory, so an existing popup keeps its items until it
    // reloads.
    motionRepositoryFactory() = std::move(factory);
}

MotionPopup::MotionPopup() : VorPopupMenu(Qt::Vertical, PropertyPopups::popupParent())
{
    setObjectName(QStringLiteral("MotionPopup"));
    PropertyPopups::setupMenu(this);
    // The item handlers hide the popup themselves.
    setCloseOnItemClick(false);
    const VorStyle *style = VorStyle::instance();
    // m_gap is the distance from the button that showFor uses.
    m_gap = style->metric(1008);
    m_firstDelimiter = addDelimiter(style->color(12), 5, 2);
    m_secondDelimiter = addDelimiter(style->color(12), 5, 2);
    m_applyToAll = addButton(kMotionItemType);
    m_applyToAll->setObjectName(QStringLiteral("ApplyMotionToAll"));
    m_applyToAll->setIcon(":/svg/transition-icon-applytoall.svg");
    m_applyToAll->setIconColorized(true);
    connect(m_applyToAll, &VorButton::clicked, this, &MotionPopup::onApplyToAll);
    reloadMotionEffects();

    // The player stops at once: the popup shows over the picture it would change.
    PropertyPopups::pausePlayerOnShow(this, Qt::DirectConnection);
    connect(this, &VorWidget::hided, this, &MotionPopup::onHided);
}

MotionPopup::~MotionPopup() = default;

void MotionPopup::translateUi()
{
    VorPopupMenu::translateUi();
    reloadMotionEffects();
}

void MotionPopup::reloadMotionEffects()
{
    // The special pointers are cleared before their buttons are deleted.
    m_noMotionItem = nullptr;
    m_randomItem = nullptr;
    qDeleteAll(m_items);
    m_items.clear();
    m_iconPaths.clear();

    const RepositoryFactory &factory = motionRepositoryFactory();
    const std::unique_ptr<BaseMediaRepository> repository =
        factory ? factory() : std::make_unique<EffectRepository>();
    QVector<MediaLibraryItem> effects;
    if (repository)
        repository->load(effects);

    QBoxLayout *column = contentLayout();
    const VorStyle *style = VorStyle::instance();
    for (const MediaLibraryItem &effect : qAsConst(effects)) {
        const bool noMotion = effect.uuid == noMotionUuid();
        const bool random = effect.uuid == randomMotionUuid();
        // No motion and random are offered whatever their folders; every other effect must be in
        // the motion folder.
        if (!noMotion && !random && !effect.folders.contains(MotionFolderUuid))
            continue;
        VorButton *item = style->createButton(kMotionItemType, nullptr, centralWidget());
        if (noMotion) {
            column->insertWidget(0, item);
            m_noMotionItem = item;
        } else if (random) {
            // When random loads first it takes the top, and a later no motion is then inserted at
            // 0 above it, so the two always end up in that order.
            column->insertWidget(m_noMotionItem ? 1 : 0, item);
            m_randomItem = item;
        } else {
            column->insertWidget(column->count() - 2, item);
        }
        const QString text =
            QCoreApplication::translate(effect.translationContext.toUtf8().constData(),
                                        effect.untranslatedTitle.toUtf8().constData());
        // The warning fires when the translation yields empty text; the item still shows it.
        if (text.isEmpty())
            qCWarning(lcProperties) << "Check effects translations";
        item->setText(text);
        item->setCheckable(true);
        // Random is offered again while chosen: each choice picks anew.
        item->setAutoExclusive(!random);
        const QString iconPath =
            effect.properties.value(MediaLibraryItemProperties::IconPath).toString();
        // Icons are recorded only for offered effects, so motionIconPath returns empty for any
        // other effect.
        m_iconPaths.insert(effect.uuid, iconPath);
        item->setIcon(iconPath);
        m_items.insert(effect.uuid, item);
        const QString uuid = effect.uuid;
        // The uuid is captured by value, because `effect` is a reference into the loop.
        connect(item, &VorButton::toggled, this, [this, uuid] { onItemToggled(uuid); });
    }
}

MotionPopupButton *MotionPopup::button() const
{
    return m_button.data();
}

QStringList MotionPopup::itemUuids() const
{
    QStringList uuids;
    QBoxLayout *column = contentLayout();
    // Walks the column from top to bottom and looks each widget up among the items, so entries
    // that are not effect items add nothing.
    for (int i = 0; i < column->count(); ++i) {
        QWidget *widget = column->itemAt(i)->widget();
        for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
            if (it.value() == widget)
                uuids << it.key();
        }
    }
    return uuids;
}

VorButton *MotionPopup::item(const QString &uuid) const
{
    return m_items.value(uuid);
}

VorButton *MotionPopup::applyToAllItem() const
{
    return m_applyToAll;
}

QString MotionPopup::currentMotion() const
{
    const QString uuid = m_button ? m_button->motionUuid() : QString();
    // No button, or a clip without a motion entry, reads as no motion.
    return uuid.isEmpty() ? noMotionUuid() : uuid;
}

void MotionPopup::showFor(MotionPopupButton *button)
{
    if (!button)
        return;
    // Hiding for another button runs onHided, which unchecks the previous button.
    if (isVisible() && m_button != button)
        hide();
    m_button = button;
    const QString current = currentMotion();
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        it.value()->setCheckedNoSignal(it.key() == current);
    VorButton *currentItem = m_items.value(current);
    m_applyToAll->setText(QCoreApplication::translate(kMotionContext, "Apply \"%1\" to all")
                              .arg(currentItem ? currentItem->text() : QString()));
    PropertyPopups::placeNear(this, button, Qt::TopEdge, Qt::AlignHCenter, m_gap);
}

void MotionPopup::onItemToggled(const QString &uuid)
{
    // Copied because hide() clears m_button through onHided.
    const QPointer<MotionPopupButton> button = m_button;
    if (!button) {
        hide();
        return;
    }
    if (m_randomItem && m_items.value(uuid) == m_randomItem)
        m_randomItem->setCheckedNoSignal(true);
    hide();
    if (button)
        emit button->changeClipPropertyRequest(button->clipUuid(), kMotionKey, uuid);
}

void MotionPopup::onApplyToAll()
{
    const QPointer<MotionPopupButton> button = m_button;
    if (!button) {
        hide();
        return;
    }
    // Read before hide(), which clears the button that currentMotion asks.
    const QString uuid = currentMotion();
    hide();
    if (button)
        emit button->changeClipPropertyRequest(QString(), kMotionKey, uuid);
}

void MotionPopup::onHided()
{
    const QPointer<MotionPopupButton> button = m_button;
    m_button.clear();
    if (button)
        button->setCheckedNoSignal(false);
}
