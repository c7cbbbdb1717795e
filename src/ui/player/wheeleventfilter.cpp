/*
 * Installed on the render container and on its bubble, so a wheel turn over either changes the
 * volume through the VolumeButton and shows the new level in the bubble. The filter is a child of
 * the button.
 */
#include "ui/player/wheeleventfilter.h"

#include "style.h"
#include "ui/player/volumebutton.h"
#include "ui/widgets/popupoverlay.h"
#include "vordesktopapp/widgets/vorslider.h"

#include <QCoreApplication>
#include <QWheelEvent>

WheelEventFilter::WheelEventFilter(VolumeButton *button, QWidget *renderContainer)
    : QObject(button), m_button(button), m_bubble(new PopupOverlay(renderContainer))
{
    if (Style *style = Style::instance())
        style->setupPopupOverlay(m_bubble, 1023);
    m_bubble->installEventFilter(this);
    renderContainer->installEventFilter(this);
}

WheelEventFilter::~WheelEventFilter() = default;

PopupOverlay *WheelEventFilter::bubble() const
{
    return m_bubble;
}

bool WheelEventFilter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    // Taken in every case: the wheel over the picture never scrolls the page behind it.
    if (!m_button->isEnabled() || m_button->isMuted())
        return true;
    // Each 120-unit notch becomes a step of 5. Integer division drops partial deltas, so a delta
    // of 60 gives 0 and a delta of −240 gives −10.
    const int step = static_cast<QWheelEvent *>(event)->angleDelta().y() / 120 * 5;
    m_button->changeVolume(step);
    // The level is read back from the slider after the change, so the bubble shows the clamped
    // value.
    m_bubble->setText(QCoreApplication::translate("MainWindow_Player", "Volume") +
                      QStringLiteral(": ") + QString::number(m_button->volumeSlider()->value()));
    m_bubble->raise();
    return true;
}
