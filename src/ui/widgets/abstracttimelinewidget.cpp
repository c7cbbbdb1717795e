/*
 * Gives the timeline pages a common constructor, a factory keyed by document type and empty
 * defaults for the optional virtuals, so that a subclass overrides only what it supports; by
 * default no pages are allowed.
 */
#include "ui/widgets/abstracttimelinewidget.h"

#include "ui/protimeline/protimelinewidget.h"
#include "ui/simpletimeline/simpletimelinewidget.h"
#include "vordesktopapp/widgets/vorwindow.h"

// PageWithToolbar always gets 0, while signalGroups goes straight to IDocumentDependent; repeated
// registration returns the same id.
AbstractTimelineWidget::AbstractTimelineWidget(int signalGroups, int docType, QWidget *parent)
    : PageWithToolbar(0, parent), IDocumentDependent(signalGroups, this), m_docType(docType)
{
    // The selection may travel through queued connections.
    qRegisterMetaType<DocClipPtr>("DocClipPtr");
}

AbstractTimelineWidget::~AbstractTimelineWidget() = default;

// Callers must handle the null returned for any other document type.
AbstractTimelineWidget *AbstractTimelineWidget::create(int docType, VorWindow *parent)
{
    switch (docType) {
    case 0:
        return new SimpleTimelineWidget(parent);
    case 1:
        return new ProTimelineWidget(parent);
    default:
        return nullptr;
    }
}

void AbstractTimelineWidget::changeClipProperty(const QString &, const QString &, const QVariant &)
{}

void AbstractTimelineWidget::selectClip(const QString &) {}

void AbstractTimelineWidget::onCurrentPageChanged(UiEnums::Page) {}

void AbstractTimelineWidget::setLibraryEmpty(bool) {}

UiEnums::Pages AbstractTimelineWidget::allowedPages() const
{
    return UiEnums::Page::None;
}
