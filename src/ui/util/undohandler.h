#pragma once

#include "shared/idocumentdependent.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <memory>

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

// Binds the current project's undo stack to the main window's undo and redo buttons and keys:
// the buttons are enabled only where undoing makes sense, their tooltips say what a click would
// undo or redo (mirrored in the hint label while the pointer is over a button, flashed in the
// bubble when a key is used), and every command keeps the page and the clip it was made on, so
// that undo and redo bring the user back there.
//
// The window is reached through its meta-object: its invokable currentPage, selectedClipName,
// setSelectedClipName and requestPage and its signal currentPageChanged. currentPage and
// selectedClipName must be safe to call from any thread: a command pushed by a worker takes its
// snapshot on that worker.
class UndoHandler : public QObject, public IDocumentDependent
{
    Q_OBJECT

public:
    explicit UndoHandler(QObject *mainWindow);
    ~UndoHandler() override;

    void setUndoButton(VorButton *button);
    void setRedoButton(VorButton *button);
    void setHintLabel(QLabel *label);
    void setPopupOverlay(PopupOverlay *overlay);

    // Run again when the language changes.
    void refreshTooltips();

    bool isFullscreen() const;
    void onFullscreenToggled(bool isFullscreen);

    void onDocumentChanged(Document *document) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
