#pragma once

#include "uienums.h"
#include "vordesktopapp/widgets/vordialog.h"

#include <QList>
#include <memory>

// The program's options: the interface language (applied on the click), autosave, the sound
// device, preview quality, decoder engine, update checks, usage statistics and hardware
// decoding and encoding (applied by Ok). Deletes itself when it closes.
class SettingsDialog : public VorDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget *parent = nullptr);
    ~SettingsDialog() override;

    void translateUi() override;
    void done(int index) override;

    // The decoder engines offered for the engine's capability flags; newerSystem stands for the
    // system version test of the engine that needs it.
    static QList<UiEnums::DecoderEngine> availableDecoderEngines(quint32 caps, bool newerSystem);

    // True until the first dialog of the run has been built.
    static bool firstOpening;

private:
    class Private;
    std::unique_ptr<Private> d;
};
