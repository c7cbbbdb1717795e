#pragma once

#include "core/time.h"
#include "ui/widgets/pagewithtoolbar.h"
#include "uienums.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <memory>

class ClipSelectorToolbar;
class DocClip;

// The clip properties panel: one page per property group of the selected clip. For now it
// keeps the page and clip it is given and edits nothing.
class ClipPropertiesWidget : public PageWithToolbar
{
    Q_OBJECT

public:
    ClipPropertiesWidget(ClipSelectorToolbar *clipSelector, QWidget *parent = nullptr);
    ~ClipPropertiesWidget() override;

    void setPage(UiEnums::Page page);
    UiEnums::Page page() const;
    void setDocClip(QSharedPointer<const DocClip> clip);
    QSharedPointer<const DocClip> docClip() const;
    ClipSelectorToolbar *clipSelector() const;

    // True when the shown page takes the dropped files itself.
    bool acceptDroppedFiles(const QStringList &files);
    void onPlayerPosChanged(const Time &position);

    void retranslate() override;

signals:
    void changeClipPropertyRequest(const QString &clipUuid, const QString &property,
                                   const QVariant &value);

private:
    class Private;
    std::unique_ptr<Private> d;
};
