#pragma once

#include "ui/library/listviewhovermanager.h"

#include <QPoint>
#include <QPointer>

class VorButton;

// The play/pause button over the chosen caption preset: it sits in the top-left corner of the
// view's current item while the mouse is over that item, and stays hidden while disabled.
class PresetPreviewManager : public ListViewHoverManager
{
public:
    PresetPreviewManager(QAbstractScrollArea *view, QObject *parent);
    ~PresetPreviewManager() override;

    // The first button stays: a second one is refused with a critical line.
    void setPreviewButton(VorButton *button);
    VorButton *previewButton() const { return m_button; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    void setHoveredIndex(const QModelIndex &viewIndex) override;
    void updatePreviewButton();

private:
    bool m_enabled = false;
    QPointer<VorButton> m_button;
    QPoint m_offset;
};
