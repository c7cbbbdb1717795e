#pragma once

#include "ui/library/librarydragvisuals.h"

#include <QVector>

// Records what a library drag asks of the drag picture.
class RecordingDragVisuals : public LibraryDragVisuals
{
public:
    void setDragParams(const Params &p) override { params.append(p); }
    void resetDragParams() override { ++resets; }
    void setDragIconEnabled(bool enabled) override { iconEnabled.append(enabled); }

    QVector<Params> params;
    int resets = 0;
    QVector<bool> iconEnabled;
};
