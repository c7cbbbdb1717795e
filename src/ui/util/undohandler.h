#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

// The page and selected clip at the moment an undo command ran, kept by the command and handed
// back on undo and redo.
struct UiSnapshot
{
    int command = 7; // Enums::CommandType::Undefined
    int page = 0;    // UiEnums::Page
    QString selectedClip;

    bool operator==(const UiSnapshot &other) const
    {
        return command == other.command && page == other.page && selectedClip == other.selectedClip;
    }
};
Q_DECLARE_METATYPE(UiSnapshot)

// Registers "UiSnapshot" with the meta-type system; returns its id.
int registerUiSnapshotType();

class PopupOverlay;
class QLabel;
class VorButton;

// The main window's undo and redo buttons and their hint. For now it keeps the widgets it is
// given and leaves both buttons disabled.
class UndoHandler : public QObject
{
    Q_OBJECT

public:
    explicit UndoHandler(QObject *mainWindow);
    ~UndoHandler() override;

    void setUndoButton(VorButton *button);
    void setRedoButton(VorButton *button);
    void setHintLabel(QLabel *label);
    void setPopupOverlay(PopupOverlay *overlay);

    bool isFullscreen() const { return m_fullscreen; }
    void onFullscreenToggled(bool isFullscreen);

private:
    QPointer<VorButton> m_undoButton;
    QPointer<VorButton> m_redoButton;
    QPointer<QLabel> m_hintLabel;
    QPointer<PopupOverlay> m_popupOverlay;
    bool m_fullscreen = false;
};
