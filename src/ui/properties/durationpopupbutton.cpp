/*
 * A checkable button that holds a clip; when checked, it opens the shared duration popup for
 * itself, and the popup later unchecks it and sends its request through it.
 */
#include "ui/properties/durationpopupbutton.h"

#include "document/docclip.h"
#include "ui/properties/durationpopup.h"
#include "vordesktopapp/vorstyle.h"

DurationPopupButton::DurationPopupButton(int styleButtonType, const char *iconName, QWidget *parent)
    : VorButton(parent)
{
    VorStyle::instance()->setupButton(this, styleButtonType, iconName);
    connect(this, &VorButton::toggled, this, [this](bool checked) {
        // Only the check opens the popup, and the popup unchecks the button without a signal when
        // it hides.
        if (checked)
            DurationPopup::instance()->showFor(this);
    });
}

DurationPopupButton::~DurationPopupButton() = default;

void DurationPopupButton::setDocClip(QSharedPointer<const DocClip> clip)
{
    if (m_clip != clip)
        m_clip = std::move(clip);
}

QSharedPointer<const DocClip> DurationPopupButton::docClip() const
{
    return m_clip;
}

QString DurationPopupButton::clipUuid() const
{
    return m_clip ? m_clip->uuid() : QString();
}
