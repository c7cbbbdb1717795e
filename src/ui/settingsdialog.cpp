#include "ui/settingsdialog.h"

#include "ui.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QCoreApplication>

SettingsDialog::SettingsDialog(QWidget *parent) : VorDialog(0, parent)
{
    setObjectName(QStringLiteral("Dialog_Settings"));
    m_closeButton = addButton(0, VorStyle::instance()->createButton(1), true);
    translateUi();
    if (auto *ui = qobject_cast<Ui *>(VorUi::instance()))
        ui->polishDialog(this);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::translateUi()
{
    VorDialog::translateUi();
    setTitle(QCoreApplication::translate("Dialog_Settings", "Settings"));
    m_closeButton->setText(QCoreApplication::translate("Dialog_Settings", "CLOSE"));
}
