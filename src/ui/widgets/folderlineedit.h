#pragma once

#include "vordesktopapp/widgets/vorlineedit.h"

#include <memory>

class VorButton;

// A read-only path field with a folder button that shows the path in the file manager or
// chooses a folder or a file, by mode. In the choosing modes a click on the field chooses too:
// the field takes no typing, so it must not look like it waits for some.
class FolderLineEdit : public VorLineEdit
{
    Q_OBJECT

public:
    enum Mode { ShowFolder = 0, ChooseFolder = 1, ChooseFile = 2 };
    Q_ENUM(Mode)

    FolderLineEdit(int mode, const QString &path, QWidget *parent = nullptr);
    ~FolderLineEdit() override;

    // Other values than the three modes are stored and leave the background as it is.
    void setMode(int mode);
    int mode() const;

    // False, and nothing changes, when no file or folder exists at the path.
    bool setPath(const QString &path);
    // The text shown: for ShowFolder with a file, the file's folder.
    QString path() const;

    VorButton *folderButton() const;
    void setButtonToolTip(const QString &toolTip);
    void setDialogCaption(const QString &caption);
    void setFileFilter(const QString &filter);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void onBrowseClicked();

    class Private;
    std::unique_ptr<Private> d;
};
