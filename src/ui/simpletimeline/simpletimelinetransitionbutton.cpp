#include "ui/simpletimeline/simpletimelinetransitionbutton.h"

#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QtGlobal>

namespace {
constexpr int kButtonType = 1037;
constexpr const char *kAddIcon = ":/svg/transition-icon-add.svg";
} // namespace

SimpleTimelineTransitionButton::SimpleTimelineTransitionButton(QObject *owner, QWidget *parent)
    : QObject(owner)
{
    if (!parent)
        return;
    m_button = VorStyle::instance()->createButton(kButtonType, kAddIcon, parent);
    m_previewButton = VorStyle::instance()->createButton(kButtonType, nullptr, parent);
    m_button->hide();
    m_previewButton->hide();
    connect(m_button.data(), &VorButton::clicked, this,
            [this] { emit transitionClicked(m_transitionUuid); });
    connect(m_previewButton.data(), &VorButton::clicked, this,
            &SimpleTimelineTransitionButton::previewClicked);
}

SimpleTimelineTransitionButton::~SimpleTimelineTransitionButton()
{
    // The buttons live in the storyboard's layer, not in the owner: they go with this object.
    delete m_button.data();
    delete m_previewButton.data();
}

void SimpleTimelineTransitionButton::setTransitionUuid(const QString &libraryUuid)
{
    if (m_transitionUuid == libraryUuid)
        return;
    m_transitionUuid = libraryUuid;
    if (m_button)
        m_button->setIcon(libraryUuid.isEmpty() ? QString::fromLatin1(kAddIcon) : QString());
}

void SimpleTimelineTransitionButton::setOpacity(double opacity)
{
    if (qFuzzyCompare(m_opacity, opacity))
        return;
    m_opacity = opacity;
    const bool through = !qFuzzyCompare(opacity, 1.0);
    for (VorButton *b : {m_button.data(), m_previewButton.data()}) {
        if (!b)
            continue;
        b->setOpacity(opacity);
        b->setAttribute(Qt::WA_TransparentForMouseEvents, through);
    }
}

void SimpleTimelineTransitionButton::setHasNextClip(bool hasNextClip)
{
    if (m_hasNextClip == hasNextClip)
        return;
    m_hasNextClip = hasNextClip;
    updateVisibility();
}

void SimpleTimelineTransitionButton::raiseAll()
{
    if (m_previewButton)
        m_previewButton->raise();
    if (m_button)
        m_button->raise();
}

void SimpleTimelineTransitionButton::setToolTip(const QString &toolTip)
{
    m_toolTip = toolTip;
    if (m_button)
        m_button->setToolTip(toolTip);
}

QString SimpleTimelineTransitionButton::toolTip() const
{
    return m_toolTip;
}

void SimpleTimelineTransitionButton::setPreviewToolTip(const QString &toolTip)
{
    m_previewToolTip = toolTip;
    if (m_previewButton)
        m_previewButton->setToolTip(toolTip);
}

QString SimpleTimelineTransitionButton::previewToolTip() const
{
    return m_previewToolTip;
}

void SimpleTimelineTransitionButton::updateVisibility()
{
    if (m_button)
        m_button->setVisible(m_hasNextClip);
}

VorButton *SimpleTimelineTransitionButton::button() const
{
    return m_button.data();
}
