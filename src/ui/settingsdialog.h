#pragma once

#include "vordesktopapp/widgets/vordialog.h"

class QLabel;
class VorButton;

// The application settings. For now the dialog itself with its Close button.
class SettingsDialog : public VorDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget *parent = nullptr);
    ~SettingsDialog() override;

    void translateUi() override;

private:
    VorButton *m_closeButton = nullptr;
};
