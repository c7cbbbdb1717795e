#include "ui/properties/pippage.h"

PipPage::PipPage(QWidget *parent) : PropertyPage(0, parent), IDocClipDependent(this) {}

PipPage::~PipPage() = default;

bool PipPage::acceptDroppedFiles(const QStringList &)
{
    return false;
}

void PipPage::onDocumentChanged(Document *) {}

void PipPage::onWatchedClipChanged(QSharedPointer<DocClip>) {}

void PipPage::onWatchedClipPropertyChanged(const QString &, const QVariant &) {}
