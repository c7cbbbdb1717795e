#pragma once

#include "ui/widgets/pagetoolbar.h"

#include <QObject>
#include <QString>

// The floating row of clips linked to the selected clip. For now only the titled row.
class ClipSelectorToolbar : public PageToolbar
{
    Q_OBJECT

public:
    explicit ClipSelectorToolbar(QWidget *parent = nullptr);
    ~ClipSelectorToolbar() override;

signals:
    void addClicked();
    void removeClicked(const QString &id);
    void selectionChanged(const QString &id);
};
