/*
 * Keeps guarded pointers to buttons that it makes checkable and auto-exclusive, and stores each
 * button's data in a dynamic property. A button turning checked reaches onToggled, which quietly
 * unchecks the rest and emits the group's toggled with that data; buttons turning unchecked emit
 * nothing. Entries of destroyed buttons are dropped from the list. setCheckedData either goes
 * through that path or, with the group's signals blocked, checks silently.
 */
#include "vordesktopapp/utils/vorexclusivebuttongroup.h"

#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QDebug>

namespace {
// One property name serves every group, so the static data accessors work on any button.
const char userDataProperty[] = "__vor_button_group_btn_user_data";
} // namespace

VorExclusiveButtonGroup::VorExclusiveButtonGroup(int buttonType, QObject *parent)
    : QObject(parent), m_buttonType(buttonType)
{}

VorExclusiveButtonGroup::VorExclusiveButtonGroup(QObject *parent)
    : VorExclusiveButtonGroup(-1, parent)
{}

VorButton *VorExclusiveButtonGroup::addButton(VorButton *button, const QVariant &userData)
{
    if (!button) {
        qCritical() << "Ignore trying to add nullptr button into" << this;
        return nullptr;
    }
    // A repeat add returns the button without connecting it again, so its toggles are not handled
    // twice.
    for (const QPointer<VorButton> &registered : qAsConst(m_buttons)) {
        if (registered == button) {
            qWarning() << "Ignore add button" << button << "into" << this
                       << "because it's already registered";
            return button;
        }
    }
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setProperty(userDataProperty, userData);
    m_buttons.append(button);
    // Removes the entry whether it already reads null or still points at the dying button, and
    // sweeps any other cleared entries too; --i keeps the index on the element that slid into
    // place.
    connect(button, &QObject::destroyed, this, [this, button]() {
        for (int i = 0; i < m_buttons.size(); ++i) {
            if (m_buttons.at(i).isNull() || m_buttons.at(i).data() == button) {
                m_buttons.removeAt(i);
                --i;
            }
        }
    });
    connect(button, &VorButton::toggled, this,
            [this, button](bool checked) { onToggled(button, checked); });
    return button;
}

VorButton *VorExclusiveButtonGroup::createButton(const QVariant &userData, const QString &iconName)
{
    return createButton(m_buttonType, userData, iconName);
}

VorButton *VorExclusiveButtonGroup::createButton(int buttonType, const QVariant &userData,
                                                 const QString &iconName)
{
    // name keeps the UTF-8 bytes alive through the call; a null iconName passes nullptr instead of
    // a pointer into name.
    const QByteArray name = iconName.toUtf8();
    VorButton *button = VorStyle::instance()->createButton(
        buttonType, iconName.isNull() ? nullptr : name.constData(), nullptr);
    return addButton(button, userData);
}

void VorExclusiveButtonGroup::createButtons(const QList<QVariant> &values,
                                            const QVariant &checkedValue)
{
    createButtons(m_buttonType, values, checkedValue);
}

void VorExclusiveButtonGroup::createButtons(int buttonType, const QList<QVariant> &values,
                                            const QVariant &checkedValue)
{
    for (const QVariant &value : values) {
        VorButton *button = createButton(buttonType, value, QString(""));
        // The preset button is checked without a signal, so creating buttons never emits toggled.
        if (value == checkedValue)
            button->setCheckedNoSignal(true);
    }
}

QList<VorButton *> VorExclusiveButtonGroup::buttons() const
{
    QList<VorButton *> result;
    for (const QPointer<VorButton> &button : m_buttons)
        if (button)
            result.append(button);
    return result;
}

VorButton *VorExclusiveButtonGroup::buttonByData(const QVariant &data) const
{
    // When several buttons share the data, the first live one wins.
    for (const QPointer<VorButton> &button : m_buttons)
        if (button && button->property(userDataProperty) == data)
            return button;
    return nullptr;
}

VorButton *VorExclusiveButtonGroup::checkedButton() const
{
    for (const QPointer<VorButton> &button : m_buttons)
        if (button && button->isChecked())
            return button;
    return nullptr;
}

QVariant VorExclusiveButtonGroup::checkedData() const
{
    VorButton *button = checkedButton();
    return button ? button->property(userDataProperty) : QVariant();
}

void VorExclusiveButtonGroup::checkOnly(VorButton *checked)
{
    // Every live button is set without signals, so one click yields one group toggled.
    for (const QPointer<VorButton> &button : qAsConst(m_buttons))
        if (button)
            button->setCheckedNoSignal(button == checked);
}

void VorExclusiveButtonGroup::onToggled(VorButton *button, bool checked)
{
    if (!checked)
        return;
    checkOnly(button);
    emit toggled(button, button->property(userDataProperty));
}

bool VorExclusiveButtonGroup::setCheckedData(const QVariant &data)
{
    VorButton *button = buttonByData(data);
    if (!button)
        return false;
    // When blocked, the button is checked through checkOnly so even its own toggled signal stays
    // quiet; otherwise setChecked takes the normal path through onToggled and emits.
    if (!signalsBlocked())
        button->setChecked(true);
    else
        checkOnly(button);
    return true;
}

bool VorExclusiveButtonGroup::setCheckedDataSilently(const QVariant &data)
{
    // The previous blocked state is restored, so calls can nest.
    const bool blocked = blockSignals(true);
    const bool result = setCheckedData(data);
    blockSignals(blocked);
    return result;
}

bool VorExclusiveButtonGroup::setButtonData(VorButton *button, const QVariant &data)
{
    return button ? button->setProperty(userDataProperty, data) : false;
}

QVariant VorExclusiveButtonGroup::buttonData(VorButton *button)
{
    return button ? button->property(userDataProperty) : QVariant();
}
