#include "ui/properties/stickerspage.h"

#include "ui/properties/editors/propertystyle.h"
#include "ui/widgets/clipselectortoolbar.h"

StickersPage::StickersPage(ClipSelectorToolbar *clipSelector, QWidget *parent)
    : PropertyPage(0, parent), IDocClipDependent(this), m_clipSelector(clipSelector)
{
    retranslate();
}

StickersPage::~StickersPage() = default;

ClipSelectorToolbar *StickersPage::clipSelector() const
{
    return m_clipSelector;
}

void StickersPage::retranslate()
{
    setTitle(PropertyStyle::tr("Stickers"));
}

void StickersPage::onDocumentChanged(Document *) {}

void StickersPage::onWatchedClipChanged(QSharedPointer<DocClip>) {}

void StickersPage::onWatchedClipPropertyChanged(const QString &, const QVariant &) {}
