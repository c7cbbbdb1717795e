#pragma once

#include "ui/widgets/pagewithtoolbar.h"

#include <QPointer>
#include <memory>

class MediaLibraryModel;
class QKeyEvent;

// The media library page: the current project's imported media and the built-in colours.
// For now it names the folder it shows and reports whether the library is empty.
class MediaLibraryWidget : public PageWithToolbar
{
    Q_OBJECT

public:
    MediaLibraryWidget(QWidget *parent = nullptr, MediaLibraryModel *model = nullptr);
    ~MediaLibraryWidget() override;

    void showMedia();
    void showColors();
    bool isShowingColors() const;

    // Null empties and disables the page.
    void setModel(MediaLibraryModel *model);
    MediaLibraryModel *model() const;
    bool isEmpty() const;

    // True when the page used the key.
    bool handleKeyPress(QKeyEvent *event);

    void retranslate() override;
    void applyStyle() override;

signals:
    void addColorClicked();
    void placeOnTimelineClicked(const QObject *mimeData, int index);
    void isEmptyChanged(bool empty);

private:
    void updateEmpty();

    class Private;
    std::unique_ptr<Private> d;
};
