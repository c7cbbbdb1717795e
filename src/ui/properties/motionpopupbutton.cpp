/*
 * The badge opens the shared popup when it is checked, and the popup unchecks it on hide.
 * motionUuid reads the clip's MotionEffects list. A first entry that is empty or equal to the
 * no-motion uuid means no motion. Any other first entry is taken as the uuid of a document clip,
 * whose library uuid is the effect the popup knows.
 */
#include "ui/properties/motionpopupbutton.h"

#include "document/docclip.h"
#include "document/document.h"
#include "shared/logger.h"
#include "ui/properties/motionpopup.h"
#include "vordesktopapp/vorstyle.h"

MotionPopupButton::MotionPopupButton(int styleButtonType, const char *iconName, QWidget *parent)
    : VorButton(parent)
{
    VorStyle::instance()->setupButton(this, styleButtonType, iconName);
    setCheckable(true);
    // Only checking opens the popup; unchecking happens when the popup hides.
    connect(this, &VorButton::toggled, this, [this](bool checked) {
        if (checked)
            MotionPopup::instance()->showFor(this);
    });
}

MotionPopupButton::~MotionPopupButton() = default;

void MotionPopupButton::setDocClip(Document *document, QSharedPointer<const DocClip> clip)
{
    m_document = document;
    m_clip = std::move(clip);
}

Document *MotionPopupButton::document() const
{
    return m_document;
}

QSharedPointer<const DocClip> MotionPopupButton::docClip() const
{
    return m_clip;
}

QString MotionPopupButton::clipUuid() const
{
    return m_clip ? m_clip->uuid() : QString();
}

QString MotionPopupButton::motionUuid() const
{
    if (!m_document || !m_clip)
        return QString();
    // The same property name as the popup's change requests.
    const QVariant value = m_clip->property(QStringLiteral("MotionEffects"));
    if (!value.isValid() || !value.canConvert<QStringList>())
        return QString();
    const QStringList effects = value.toStringList();
    if (effects.isEmpty())
        return QString();
    const QString first = effects.first();
    // Only the first entry counts, even when the list has more.
    if (first.isEmpty() || first == MotionPopup::noMotionUuid())
        return MotionPopup::noMotionUuid();
    const QSharedPointer<DocClip> effectClip = m_document->clip(first);
    if (!effectClip) {
        qCWarning(lcProperties).noquote()
            << "Private motion clip inconsistence found! Photo clip" << m_clip->uuid()
            << "has \"MotionEffects\" =" << effects << "but there is no private effect clip found!";
        // A missing effect clip is logged and read as no motion, so the popup still has an item to
        // check.
        return MotionPopup::noMotionUuid();
    }
    return effectClip->libraryUuid();
}
