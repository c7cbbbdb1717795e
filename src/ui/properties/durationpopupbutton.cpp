#include "ui/properties/durationpopupbutton.h"

#include "vordesktopapp/vorstyle.h"

DurationPopupButton::DurationPopupButton(int styleButtonType, const char *iconName, QWidget *parent)
    : VorButton(parent)
{
    VorStyle::instance()->setupButton(this, styleButtonType, iconName);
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
