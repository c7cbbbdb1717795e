/*
 * Declares the undo step that holds the project's old and new width-to-height ratios.
 */
#pragma once

#include "document/abstractundocommand.h"

// Change of a project's aspect ratio.
class DocAspectCommand : public AbstractUndoCommand
{
public:
    DocAspectCommand(Document *document, double aspectRatio);
    ~DocAspectCommand() override;

    void undo() override;
    void redo() override;

private:
    double m_oldAspectRatio = 0.0;
    double m_newAspectRatio;
};
