#pragma once

#include "ui/widgets/abstracttimelinewidget.h"

// The multi-track timeline page of a Pro project. For now an empty page that answers the timeline
// operations as the base does.
class ProTimelineWidget : public AbstractTimelineWidget
{
    Q_OBJECT

public:
    explicit ProTimelineWidget(QWidget *parent = nullptr);
    ~ProTimelineWidget() override;

    void retranslate() override;
    void placeOnTimeline(const QObject *mimeData, int index) override;
    void onDocumentChanged(Document *document) override;
};
