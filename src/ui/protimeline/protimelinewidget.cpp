#include "ui/protimeline/protimelinewidget.h"

ProTimelineWidget::ProTimelineWidget(QWidget *parent)
    : AbstractTimelineWidget(IDocumentDependent::Durations, 1, parent)
{}

ProTimelineWidget::~ProTimelineWidget() = default;

void ProTimelineWidget::retranslate() {}

void ProTimelineWidget::placeOnTimeline(const QObject *, int) {}

void ProTimelineWidget::onDocumentChanged(Document *) {}
