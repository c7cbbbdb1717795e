#include "ui/util/undohandler.h"

#include "ui/widgets/popupoverlay.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QLabel>

int registerUiSnapshotType()
{
    return qRegisterMetaType<UiSnapshot>("UiSnapshot");
}

UndoHandler::UndoHandler(QObject *mainWindow) : QObject(mainWindow) {}

UndoHandler::~UndoHandler() = default;

void UndoHandler::setUndoButton(VorButton *button)
{
    m_undoButton = button;
    if (button)
        button->setEnabled(false);
}

void UndoHandler::setRedoButton(VorButton *button)
{
    m_redoButton = button;
    if (button)
        button->setEnabled(false);
}

void UndoHandler::setHintLabel(QLabel *label)
{
    m_hintLabel = label;
}

void UndoHandler::setPopupOverlay(PopupOverlay *overlay)
{
    m_popupOverlay = overlay;
}

void UndoHandler::onFullscreenToggled(bool isFullscreen)
{
    m_fullscreen = isFullscreen;
}
