#pragma once

#include "shared/idocumentdependent.h"
#include "ui/properties/propertypage.h"

#include <QPointer>

class ClipSelectorToolbar;

// The stickers page of the properties panel. For now it follows the clip whose stickers it will
// edit and keeps the clip selector row it will fill.
class StickersPage : public PropertyPage, public IDocClipDependent
{
    Q_OBJECT

public:
    StickersPage(ClipSelectorToolbar *clipSelector, QWidget *parent = nullptr);
    ~StickersPage() override;

    ClipSelectorToolbar *clipSelector() const;

    void retranslate() override;

    void onDocumentChanged(Document *document) override;
    void onWatchedClipChanged(QSharedPointer<DocClip> clip) override;
    void onWatchedClipPropertyChanged(const QString &property, const QVariant &value) override;

private:
    QPointer<ClipSelectorToolbar> m_clipSelector;
};
