#include "ui/simpletimeline/simpletimelinewidget.h"

SimpleTimelineWidget::SimpleTimelineWidget(QWidget *parent)
    : AbstractTimelineWidget(IDocumentDependent::AllGroups, 0, parent)
{}

SimpleTimelineWidget::~SimpleTimelineWidget() = default;

void SimpleTimelineWidget::retranslate() {}

void SimpleTimelineWidget::placeOnTimeline(const QObject *, int) {}

void SimpleTimelineWidget::onDocumentChanged(Document *) {}
