/*
 * Holds one shared popup that sets a clip's length through a popup button. showFor binds the popup
 * to the button, remembers the clip's current length as m_initial and shows it in the five quick
 * items and the seconds box. Each control only records a pending length and hides the popup.
 * onHided then sends that length to the bound button as a change request for its clip. Escape
 * clears the pending length before hiding, so nothing is sent. "Apply to all" also clears it, then
 * sends the box's value with an empty clip id.
 */
#include "ui/properties/durationpopup.h"

#include "document/docclip.h"
#include "ui/properties/durationpopupbutton.h"
#include "ui/properties/propertypopups.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordoublespinbox.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLineEdit>
#include <cmath>

namespace {

const char *const kDurationContext = "MainWindow_Properties";
const QString kDurationKey = QStringLiteral("ClipDuration");
constexpr int kDurationItemType = 8;
constexpr int kDurationSpinBoxType = 28;

// Halves round up, so that 2.5 s stays 2500 ms whatever the binary fraction.
Time durationFromSeconds(double seconds)
{
    // A typed 1.2345 s gives 1234.5 + 0.5 = 1235.0, floored to 1235 ms.
    return Time::fromMsec(qint64(std::floor(seconds * 1000.0 + 0.5)));
}

Time quickLength(int index)
{
    // Index 0 is 1000 ms and index 4 is 5000 ms, which matches the "%1 sec" labels that show i +
    // 1.
    return Time::fromMsec((index + 1) * 1000);
}

} // namespace

DurationPopup *DurationPopup::instance()
{
    // A QPointer, so a popup deleted along with its parent is made again on the next call rather
    // than left dangling.
    static QPointer<DurationPopup> popup;
    if (!popup)
        popup = new DurationPopup;
    return popup;
}

DurationPopup::DurationPopup() : VorPopupMenu(Qt::Vertical, PropertyPopups::popupParent())
{
    setObjectName(QStringLiteral("DurationPopup"));
    PropertyPopups::setupMenu(this);
    // The handlers hide the popup themselves after storing the pending length, so onHided sees
    // that length when it runs.
    setCloseOnItemClick(false);
    const VorStyle *style = VorStyle::instance();
    m_gap = style->metric(1008);

    for (int i = 0; i < 5; ++i) {
        VorButton *item = addButton(kDurationItemType);
        item->setObjectName(QStringLiteral("QuickDuration%1").arg(i + 1));
        item->setCheckable(true);
        // Only one quick length is checked at a time; the one that loses its check reports false,
        // and onQuickItemToggled ignores that.
        item->setAutoExclusive(true);
        connect(item, &VorButton::toggled, this,
                [this, i](bool checked) { onQuickItemToggled(i, checked); });
        m_quickItems[i] = item;
    }

    auto *row = new QHBoxLayout;
    row->setContentsMargins(6, 3, 6, 3);
    m_spinBox = style->createDoubleSpinBox(kDurationSpinBoxType, centralWidget());
    m_spinBox->setObjectName(QStringLiteral("DurationBox"));
    // The style metrics are in milliseconds, and the box counts in seconds.
    m_spinBox->setRange(style->metric(1048) / 1000.0, style->metric(1049) / 1000.0);
    m_spinBox->setSingleStep(0.5);
    m_spinBox->setDecimals(1);
    m_spinBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    row->addWidget(m_spinBox);
    contentLayout()->addLayout(row);
    connect(m_spinBox, &VorDoubleSpinBox::doubleValueChanged, this,
            &DurationPopup::onSpinValueChanged);
    // Enter only hides the popup, and onHided then commits what was typed.
    connect(m_spinBox, &VorDoubleSpinBox::enterPressed, this, &QWidget::hide);
    connect(m_spinBox, &VorDoubleSpinBox::escPressed, this, &DurationPopup::onEscape);

    m_applyToAll = addButton(kDurationItemType);
    m_applyToAll->setObjectName(QStringLiteral("ApplyDurationToAll"));
    connect(m_applyToAll, &VorButton::clicked, this, &DurationPopup::onApplyToAll);
    translateUi();

    PropertyPopups::pausePlayerOnShow(this, Qt::QueuedConnection);
    connect(this, &VorWidget::hided, this, &DurationPopup::onHided);
}

DurationPopup::~DurationPopup() = default;

void DurationPopup::translateUi()
{
    VorPopupMenu::translateUi();
    for (int i = 0; i < 5; ++i)
        m_quickItems[i]->setText(
            QCoreApplication::translate(kDurationContext, "%1 sec").arg(i + 1));
    m_applyToAll->setText(QCoreApplication::translate(kDurationContext, "Apply to all"));
}

DurationPopupButton *DurationPopup::button() const
{
    return m_button.data();
}

void DurationPopup::showFor(DurationPopupButton *button)
{
    if (!button)
        return;
    // Hiding first lets onHided send the previous button's pending length to that button before
    // m_button is replaced.
    if (isVisible() && m_button != button)
        hide();
    m_button = button;
    // A choice left over from an earlier showing must not reach this clip.
    m_pending = Time();
    const QSharedPointer<const DocClip> clip = button->docClip();
    m_initial = clip ? clip->duration() : Time();
    for (int i = 0; i < 5; ++i)
        m_quickItems[i]->setCheckedNoSignal(quickLength(i) == m_initial);
    // Silent, so that showing the popup stores no pending length and leaves the matching quick
    // item checked.
    VorDoubleSpinBox::setValueSilently(m_spinBox, m_initial.toMsec() / 1000.0);
    m_applyToAll->setText(QCoreApplication::translate(kDurationContext, "Apply to all"));
    // With the text selected and focused, typing replaces the old length directly.
    m_spinBox->selectAll();
    m_spinBox->setFocus();
    PropertyPopups::placeNear(this, button, Qt::TopEdge, Qt::AlignHCenter, m_gap);
}

void DurationPopup::onQuickItemToggled(int index, bool checked)
{
    if (!checked)
        return;
    if (m_button)
        m_pending = quickLength(index);
    hide();
}

void DurationPopup::onSpinValueChanged(double seconds)
{
    if (!m_button) {
        hide();
        return;
    }
    // Any typed value unchecks every quick item, even a value equal to one of them, such as 2.0
    // against "2 sec".
    m_pending = durationFromSeconds(seconds);
    for (VorButton *item : m_quickItems)
        item->setCheckedNoSignal(false);
}

void DurationPopup::onEscape()
{
    m_pending = Time();
    hide();
}

void DurationPopup::onApplyToAll()
{
    // A copy, because hide() runs onHided, which clears m_button, and the button may be gone once
    // hiding is over.
    const QPointer<DurationPopupButton> button = m_button;
    if (!button) {
        hide();
        return;
    }
    // Nothing for the clip alone: the length goes to every clip.
    m_pending = Time();
    const Time value = durationFromSeconds(m_spinBox->value());
    hide();
    // The copy is tested again because the hided handlers run inside hide().
    if (button)
        emit button->changeClipPropertyRequest(QString(), kDurationKey, QVariant::fromValue(value));
}

void DurationPopup::onHided()
{
    // Values are copied and the members reset before the emit, so a receiver that reopens the
    // popup with showFor starts from a clean state.
    const QPointer<DurationPopupButton> button = m_button;
    const Time pending = m_pending;
    const Time initial = m_initial;
    m_button.clear();
    m_initial = Time();
    m_pending = Time();
    if (!button)
        return;
    // The button opens the popup when it becomes checked, so it is unchecked here to let the next
    // click open it again.
    button->setCheckedNoSignal(false);
    const QString clipUuid = button->clipUuid();
    // Nothing is sent when the choice equals the old length (picking "3 sec" for a 3 s clip), when
    // the pending length is zero or was cleared, or when the button has no clip.
    if (pending != initial && !pending.isZero() && !clipUuid.isEmpty())
        emit button->changeClipPropertyRequest(clipUuid, kDurationKey,
                                               QVariant::fromValue(pending));
}
