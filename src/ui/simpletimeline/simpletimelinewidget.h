#pragma once

#include "ui/widgets/abstracttimelinewidget.h"

// The storyboard page of a Simple project. For now an empty page that answers the timeline
// operations as the base does.
class SimpleTimelineWidget : public AbstractTimelineWidget
{
    Q_OBJECT

public:
    explicit SimpleTimelineWidget(QWidget *parent = nullptr);
    ~SimpleTimelineWidget() override;

    void retranslate() override;
    void placeOnTimeline(const QObject *mimeData, int index) override;
    void onDocumentChanged(Document *document) override;
};
