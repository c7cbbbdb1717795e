#pragma once

#include "ui/widgets/abstracttimelinewidget.h"

#include <memory>

// The storyboard page of a Simple project. For now a page without rows that carries out the
// tiles' silence drags and the main window's split through the edit commands and reports a
// clip asked for as selected; every other operation is the base's.
class SimpleTimelineWidget : public AbstractTimelineWidget
{
    Q_OBJECT

public:
    explicit SimpleTimelineWidget(QWidget *parent = nullptr);
    ~SimpleTimelineWidget() override;

    void retranslate() override;
    void placeOnTimeline(const QObject *mimeData, int index) override;
    void onDocumentChanged(Document *document) override;
    void changeClipProperty(const QString &clipUuid, const QString &key,
                            const QVariant &value) override;
    void selectClip(const QString &clipUuid) override;

    // The storyboard time at x pixels along the graphic row, whose tiles stand one column each
    // for the clips in their order.
    Time timeAtGraphicX(int x) const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
