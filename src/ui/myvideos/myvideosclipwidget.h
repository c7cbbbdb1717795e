#pragma once

#include "ui/widgets/abstractclipwidget.h"

#include <QDateTime>
#include <memory>

class Document;
class DocTitleLineEdit;
class VorButton;

// One project of the project list: its preview picture with the first caption over a dark band,
// its duration and its aspect ratio (with the frame size of the last export), its title edited
// in place, a menu button and, while a video exported from it is known, a button that shows
// that video in the file manager.
class MyVideosClipWidget : public AbstractClipWidget
{
    Q_OBJECT

public:
    MyVideosClipWidget(Document *document, QWidget *parent = nullptr);
    ~MyVideosClipWidget() override;

    // Null once the project is gone.
    Document *document() const;
    QDateTime modifiedTime() const;
    void focusTitle();

    // The aspect ratio, with " (W×H)" of the last export when there is one.
    QString infoText() const;
    // The caption as the band shows it: one line, tabs and line feeds as spaces.
    static QString captionText(const QString &title);
    // A path from a project file names a video this program exported only when it is a regular
    // file that exists and carries an export suffix; nothing else is shown, played or uploaded.
    static bool isExportedVideoFile(const QString &path);

    DocTitleLineEdit *titleEdit() const;
    VorButton *menuButton() const;
    // Null while the project has no last export.
    VorButton *openFolderButton() const;

    void applyStyle() override;
    void retranslate() override;

signals:
    // In card coordinates: a right click gives a 0 × 0 rectangle at the cursor.
    void contextMenuRequested(const QRect &triggerRect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateOpenFolderButton(const QString &path);
    void layoutOpenFolderButton();
    void openFolder();

    class Private;
    std::unique_ptr<Private> d;
};
