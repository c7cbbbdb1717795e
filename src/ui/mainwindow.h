#pragma once

#include "shared/idocumentdependent.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <memory>

class QCloseEvent;

// The program's editor window. It follows the current project for its title and tells the UI
// root when the user has closed it.
class MainWindow : public VorWindow, public IDocumentDependent
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void translateUi() override;
    void resizeToDefaultSize() override;

    void onDocumentChanged(Document *doc) override;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
