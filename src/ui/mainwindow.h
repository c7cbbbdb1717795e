#pragma once

#include "core/time.h"
#include "shared/idocumentdependent.h"
#include "uienums.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QString>
#include <memory>

class Player;
class QCloseEvent;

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

    UiEnums::Page currentPage() const;
    // Pauses the player, then shows the page unless it is the current one.
    void requestPage(UiEnums::Page page);
    // The uuid of the clip selected on the timeline; empty when none is.
    QString selectedClipName() const;
    void setSelectedClipName(const QString &clipUuid);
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
    void closeEvent(QCloseEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
