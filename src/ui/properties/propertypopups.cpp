/*
 * Free helpers a clip popup calls after it is created: the parent lookup, the menu setup,
 * placement beside the button that opened it, and pausing the player.
 */
#include "ui/properties/propertypopups.h"

#include "ui.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"

namespace PropertyPopups {

QWidget *popupParent()
{
    VorUi *ui = VorUi::instance();
    return ui ? ui->mainWindow() : nullptr;
}

void setupMenu(VorPopupMenu *popup)
{
    popup->setMinimumWidth(0);
    popup->setBorderWidth(0);
}

void placeNear(VorPopupMenu *popup, QWidget *button, Qt::Edge edge, Qt::AlignmentFlag alignment,
               int gap)
{
    popup->placeNearRect(button->window(), VorWidget::globalRect(button), edge, alignment, true,
                         QPoint(gap, 0), 1);
}

void pausePlayerOnShow(VorWidget *popup, Qt::ConnectionType type)
{
    // The pause is connected only when the application's VorUi is a Ui; with ui as context object,
    // the connection ends when ui is destroyed.
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    if (!ui)
        return;
    QObject::connect(
        popup, &VorWidget::showed, ui, [ui] { ui->pausePlayer(); }, type);
}

} // namespace PropertyPopups
