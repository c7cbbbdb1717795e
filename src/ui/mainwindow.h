#pragma once

#include "core/time.h"
#include "shared/idocumentdependent.h"
#include "uienums.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QString>
#include <memory>

class Player;
class QCloseEvent;
class QKeyEvent;

// The program's editor window: the pages stack on the left, the player on the right and the
// storyboard with its toolbar across the bottom, under the title bar. It follows the current
// project and tells the UI root when the user has closed it.
class MainWindow : public VorWindow, public IDocumentDependent
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    Player *player() const;

    // Safe from any thread, as is selectedClipName: undo commands pushed by a worker read them
    // for their snapshots.
    Q_INVOKABLE UiEnums::Page currentPage() const;
    // Pauses the player, then shows the page unless it is the current one.
    Q_INVOKABLE void requestPage(UiEnums::Page page);
    // The uuid of the clip selected on the timeline; empty when none is.
    Q_INVOKABLE QString selectedClipName() const;
    // Asks the timeline to select the clip unless it is the selected one.
    Q_INVOKABLE void setSelectedClipName(const QString &clipUuid);
    void showPropertyPage(const QString &clipUuid, UiEnums::Page page);

    void translateUi() override;
    void resizeToDefaultSize() override;

    void onDocumentChanged(Document *doc) override;
    void onDocGraphicalDurationChanged(const Time &duration) override;
    void onDocTotalDurationChanged(const Time &duration) override;
    void onDocAspectRatioChanged(double aspectRatio) override;

    // The look of the window's parts; run at construction and when the style changes.
    void applyStyle();

signals:
    void closed();
    void currentPageChanged(UiEnums::Page page);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
