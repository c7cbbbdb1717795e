#pragma once

#include "shared/idocumentdependent.h"
#include "ui/widgets/pagewithtoolbar.h"

#include <memory>

class ClipsScrollArea;
class Document;
class MyVideosClipWidget;
class MyVideosGroupWidget;
class VorButton;

// The "My projects" page: every project of the project storage as a card, grouped by the local
// day of its last change, newest first. Projects are created, imported, opened, duplicated,
// exported, renamed and deleted here; opening or creating one finishes the page.
class MyVideosLibrary : public PageWithToolbar, public IDocumentDependent
{
    Q_OBJECT

public:
    explicit MyVideosLibrary(QWidget *parent = nullptr);
    ~MyVideosLibrary() override;

    void retranslate() override;
    void applyStyle() override;

    // What the page shows, for the main window and tests.
    ClipsScrollArea *scrollArea() const;
    VorButton *createButton() const;
    VorButton *importButton() const;
    QList<MyVideosGroupWidget *> groupWidgets() const;
    MyVideosClipWidget *clipWidget(Document *document) const;

    // Where a package goes inside the folder chosen for an import: the folder itself when it is
    // empty, else the first of "name", "name_1", "name_2", ... (the package's base name) that
    // does not exist yet or is an empty folder. Nothing is created here.
    static QString importFolderCandidate(const QString &chosenFolder, const QString &packagePath);

protected:
    void onDocumentChanged(Document *document) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Private;
    Private *d;
};
