/*
 * Stacks the toolbar, the content widget and, once createFooter is called, a footer in one
 * vertical layout with no margins or spacing. Pages fill contentLayout and wire the footer buttons
 * themselves. The frame keeps guarded pointers, so its getters return null rather than a deleted
 * widget. applyStyle sizes the footer, and retranslate passes on to the toolbar.
 */
#include "ui/widgets/pagewithtoolbar.h"

#include "ui/widgets/pagetoolbar.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

struct PageWithToolbar::Private
{
    QVBoxLayout *mainLayout = nullptr;
    PageToolbar *toolbar = nullptr;
    // Pages may replace or delete their content; the frame must not reach a dead one.
    QPointer<QWidget> content;
    QPointer<QVBoxLayout> contentLayout;
    QPointer<QWidget> footer;
    QHBoxLayout *footerLayout = nullptr;
    QPointer<VorButton> resetButton;
    QPointer<VorButton> cancelButton;
    QPointer<VorButton> applyButton;
};

PageWithToolbar::PageWithToolbar(int toolbarFlags, QWidget *parent)
    : VorWidget(parent), d(new Private)
{
    d->mainLayout = new QVBoxLayout(this);
    d->mainLayout->setContentsMargins(0, 0, 0, 0);
    d->mainLayout->setSpacing(0);

    d->toolbar = new PageToolbar(toolbarFlags, this);
    // The order of adding fixes the order from top to bottom: toolbar, content, and later the
    // footer.
    d->mainLayout->addWidget(d->toolbar);

    d->content = new QWidget(this);
    d->content->setObjectName(QStringLiteral("Content"));
    d->contentLayout = new QVBoxLayout(d->content);
    d->contentLayout->setContentsMargins(0, 0, 0, 0);
    d->contentLayout->setSpacing(0);
    d->mainLayout->addWidget(d->content);
}

PageWithToolbar::~PageWithToolbar() = default;

PageToolbar *PageWithToolbar::toolbar() const
{
    return d->toolbar;
}

QWidget *PageWithToolbar::contentWidget() const
{
    return d->content;
}

QBoxLayout *PageWithToolbar::contentLayout() const
{
    // Both pointers are guarded: the result is null if the content widget is gone, and the layout
    // pointer is itself null once that layout is deleted.
    return d->content ? d->contentLayout.data() : nullptr;
}

void PageWithToolbar::createFooter(int buttons)
{
    if (d->footer)
        return;
    const VorStyle *style = VorStyle::instance();
    d->footer = new QWidget(this);
    d->footer->setObjectName(QStringLiteral("FooterContainer"));
    // Added last, the footer sits below the content.
    d->mainLayout->addWidget(d->footer);
    d->footerLayout = new QHBoxLayout(d->footer);

    // Buttons are parented to the footer and laid out left to right in call order.
    const auto addButton = [this, style](int typeId, const char *name) {
        VorButton *button = style->createButton(typeId, nullptr, d->footer);
        button->setObjectName(QString::fromLatin1(name));
        d->footerLayout->addWidget(button);
        return button;
    };
    if (buttons & Reset)
        d->resetButton = addButton(1, "ResetButton");
    // Reset stays on the left; the stretch pushes Cancel and Apply to the right.
    d->footerLayout->addStretch();
    if (buttons & Cancel)
        d->cancelButton = addButton(1, "CancelButton");
    if (buttons & Apply)
        d->applyButton = addButton(3, "ApplyButton");
}

QWidget *PageWithToolbar::footerButton(FooterButton button) const
{
    switch (button) {
    case Reset:
        return d->resetButton;
    case Cancel:
        return d->cancelButton;
    case Apply:
        return d->applyButton;
    }
    // Reached only for values other than the three buttons; a button not asked for in createFooter
    // is null as well.
    return nullptr;
}

QWidget *PageWithToolbar::footerContainer() const
{
    return d->footer;
}

void PageWithToolbar::setFooterVisible(bool visible)
{
    if (d->footer)
        d->footer->setVisible(visible);
}

void PageWithToolbar::retranslate()
{
    d->toolbar->retranslate();
}

void PageWithToolbar::applyStyle()
{
    // Without a footer there is nothing to style; a footer created later keeps the layout defaults
    // until applyStyle runs again.
    if (!d->footer)
        return;
    const VorStyle *style = VorStyle::instance();
    d->footerLayout->setContentsMargins(style->margins(1012));
    d->footerLayout->setSpacing(style->metric(1037));
}
