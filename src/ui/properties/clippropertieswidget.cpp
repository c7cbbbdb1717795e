#include "ui/properties/clippropertieswidget.h"

#include "document/docclip.h"
#include "ui/widgets/clipselectortoolbar.h"
#include "ui/widgets/pagetoolbar.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QPointer>

class ClipPropertiesWidget::Private
{
public:
    QPointer<ClipSelectorToolbar> clipSelector;
    UiEnums::Page page = UiEnums::Page::None;
    QSharedPointer<const DocClip> clip;
};

ClipPropertiesWidget::ClipPropertiesWidget(ClipSelectorToolbar *clipSelector, QWidget *parent)
    : PageWithToolbar(PageToolbar::Title | PageToolbar::Collapse, parent), d(new Private)
{
    d->clipSelector = clipSelector;
    retranslate();
}

ClipPropertiesWidget::~ClipPropertiesWidget() = default;

void ClipPropertiesWidget::setPage(UiEnums::Page page)
{
    if (d->page == page)
        return;
    d->page = page;
    retranslate();
}

UiEnums::Page ClipPropertiesWidget::page() const
{
    return d->page;
}

void ClipPropertiesWidget::setDocClip(QSharedPointer<const DocClip> clip)
{
    d->clip = clip;
}

QSharedPointer<const DocClip> ClipPropertiesWidget::docClip() const
{
    return d->clip;
}

ClipSelectorToolbar *ClipPropertiesWidget::clipSelector() const
{
    return d->clipSelector;
}

bool ClipPropertiesWidget::acceptDroppedFiles(const QStringList &)
{
    return false;
}

void ClipPropertiesWidget::onPlayerPosChanged(const Time &) {}

void ClipPropertiesWidget::retranslate()
{
    PageWithToolbar::retranslate();
    const char *key = QMetaEnum::fromType<UiEnums::Page>().valueToKey(int(d->page));
    QString title = QString::fromLatin1(key ? key : "");
    if (title.startsWith(QLatin1String("Prop_")))
        title = title.mid(5);
    toolbar()->setTitle(title);
}
