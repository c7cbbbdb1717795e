#include "ui/properties/audiosilencepopupbutton.h"

#include "document/document.h"
#include "vordesktopapp/vorstyle.h"

AudioSilencePopupButton::AudioSilencePopupButton(int styleButtonType, const char *iconName,
                                                 QWidget *parent)
    : VorButton(parent)
{
    VorStyle::instance()->setupButton(this, styleButtonType, iconName);
}

AudioSilencePopupButton::~AudioSilencePopupButton() = default;

void AudioSilencePopupButton::setDocClip(Document *document, QSharedPointer<const DocClip> clip)
{
    m_document = document;
    m_clip = std::move(clip);
}

Document *AudioSilencePopupButton::document() const
{
    return m_document;
}

QSharedPointer<const DocClip> AudioSilencePopupButton::docClip() const
{
    return m_clip;
}
