/*
 * Holds the document and clip whose leading silence the shared popup edits. Checking the button
 * opens that popup for it, and the popup reads the clip back through these getters. silenceLength
 * walks the clip's track to the item directly before it.
 */
#include "ui/properties/audiosilencepopupbutton.h"

#include "document/docclip.h"
#include "document/document.h"
#include "repositories/basemediarepository.h"
#include "ui/properties/audiosilencepopup.h"
#include "vordesktopapp/vorstyle.h"

AudioSilencePopupButton::AudioSilencePopupButton(int styleButtonType, const char *iconName,
                                                 QWidget *parent)
    : VorButton(parent)
{
    VorStyle::instance()->setupButton(this, styleButtonType, iconName);
    // Only the checked edge opens the popup; unchecking does nothing here.
    connect(this, &VorButton::toggled, this, [this](bool checked) {
        if (checked)
            AudioSilencePopup::instance()->showFor(this);
    });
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

QString AudioSilencePopupButton::clipUuid() const
{
    return m_clip ? m_clip->uuid() : QString();
}

Time AudioSilencePopupButton::silenceLength() const
{
    if (!m_document || !m_clip || m_clip->type() != Enums::AudioClip)
        return Time();
    const QString uuid = m_clip->uuid();
    const QStringList order = m_document->sortedClipsOfTrack(m_document->trackOfClip(uuid));
    // For the order [s, a], clip a has index 1 and s is checked as the silence. An index of -1
    // (not on the track) or 0 (first on it) both give 0.
    const int index = order.indexOf(uuid);
    if (index < 1)
        return Time();
    const QSharedPointer<DocClip> previous = m_document->clip(order.at(index - 1));
    if (!previous || previous->libraryUuid() != SilenceItemUuid)
        return Time();
    return previous->duration();
}
