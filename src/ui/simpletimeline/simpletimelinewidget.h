#pragma once

#include "ui/widgets/abstracttimelinewidget.h"

#include <functional>
#include <memory>

class SimpleTimelineClipWidget;

// The storyboard page of a Simple project: the clips of the main video track as a row of
// equal tiles with the audio clips in a row beneath, over a strip of time stamps with the
// playhead. The page keeps its tiles in step with the document through the document's signals
// and never edits the document itself: requests by key, tile deletes and row moves go through
// the storyboard's edit commands, one undo step each.
class SimpleTimelineWidget : public AbstractTimelineWidget
{
    Q_OBJECT

public:
    explicit SimpleTimelineWidget(QWidget *parent = nullptr);
    ~SimpleTimelineWidget() override;

    void retranslate() override;
    void applyStyle() override;
    void placeOnTimeline(const QObject *mimeData, int index) override;
    void changeClipProperty(const QString &clipUuid, const QString &key,
                            const QVariant &value) override;
    void selectClip(const QString &clipUuid) override;
    void onCurrentPageChanged(UiEnums::Page page) override;
    void setLibraryEmpty(bool empty) override;
    UiEnums::Pages allowedPages() const override;

    void onDocumentChanged(Document *document) override;
    void onDocGraphicalDurationChanged(const Time &duration) override;
    void onDocClipAdded(const QString &clipUuid, const QString &trackUuid) override;
    void onDocClipDeleted(const QString &clipUuid, const QString &trackUuid) override;
    void onDocClipPropertyChanged(const QString &clipUuid, const QString &key,
                                  const QVariant &value) override;
    void onDocClipsShifted(const ClipShift &shift) override;

    // The tile of a clip of either row, the selected tile and the tile waiting to be selected;
    // null when there is none.
    SimpleTimelineClipWidget *clipWidget(const QString &clipUuid) const;
    SimpleTimelineClipWidget *selectedClipWidget() const;
    SimpleTimelineClipWidget *scheduledClipWidget() const;
    bool isPropertyPageMode() const;
    // True from the start of placing library items until the last of them is placed.
    bool isPlacing() const;

    // Runs on the placing worker after each item it has prepared, with the number prepared so
    // far; tests slow the worker or cancel through it. An empty function removes it.
    static void setPlacementStepHook(std::function<void(int processed)> hook);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    class Private;
    Private *d;
};
