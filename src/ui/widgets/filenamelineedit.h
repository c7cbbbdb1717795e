#pragma once

#include "vordesktopapp/widgets/vorlineedit.h"

// The name field of the export dialogs: marks invalid, without refusing the typing, a name that
// cannot be a file name inside the chosen folder, names what is wrong in its hint, and proposes a
// time-stamped default name.
class FileNameLineEdit : public VorLineEdit
{
    Q_OBJECT

public:
    // An empty name gives defaultName(); another gets a space and the current timestamp.
    explicit FileNameLineEdit(const QString &name = QString(), QWidget *parent = nullptr);

    // "Video_project_" followed by currentTimestamp(), translated.
    static QString defaultName();
    // The local date and time as "yyyy-MM-dd_hh-mm-ss".
    static QString currentTimestamp();

protected:
    bool isTextAcceptable(const QString &text) const override;

private:
    void onTextChanged();
};
