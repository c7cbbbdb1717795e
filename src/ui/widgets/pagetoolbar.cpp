/*
 * Builds one horizontal row whose fixed parts, in order, are the expand button, a gap, the title,
 * a spacer and the collapse button, each present only when its flag is set. Pages add their own
 * widgets through insertionIndex, which puts them just before the collapse button and after the
 * spacer, so that button stays last. Heights, spacings, fonts and buttons come from the shared
 * style by id.
 */
#include "ui/widgets/pagetoolbar.h"

#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

struct PageToolbar::Private
{
    // Where added widgets go: just before the collapse button, else at the end.
    int insertionIndex() const
    {
        // indexOf counts every layout item, spacings and the spacer included.
        return collapseButton ? layout->indexOf(collapseButton) : layout->count();
    }

    QHBoxLayout *layout = nullptr;
    QLabel *titleLabel = nullptr;
    VorButton *expandButton = nullptr;
    VorButton *collapseButton = nullptr;
};

PageToolbar::PageToolbar(int flags, QWidget *parent) : VorWidget(parent), d(new Private)
{
    setObjectName(QStringLiteral("PageToolbar"));
    const VorStyle *style = VorStyle::instance();
    const int edge = style->metric(1007);
    setFixedHeight(style->metric(1014));

    d->layout = new QHBoxLayout(this);
    d->layout->setSpacing(style->metric(1009));

    if (flags & Expand) {
        d->expandButton = style->createButton(1008, nullptr, this);
        d->layout->addWidget(d->expandButton);
    }
    if (flags & Title) {
        // The gap separates the expand button from the title only when both exist.
        if (d->expandButton)
            d->layout->addSpacing(edge);
        d->titleLabel = new QLabel(this);
        d->titleLabel->setObjectName(QStringLiteral("TitleLabel"));
        style->applyFontSize(d->titleLabel, 1010);
        VorWidget::setPaletteColor(d->titleLabel, QPalette::WindowText, style->textColor());
        d->layout->addWidget(d->titleLabel);
    }
    if (flags & Collapse) {
        d->layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Preferred));
        d->collapseButton = style->createButton(1009, nullptr, this);
        d->collapseButton->setObjectName(QStringLiteral("CollapseButton"));
        d->layout->addWidget(d->collapseButton);
    }

    // The button's own padding stands in for the margin on its side.
    if (d->expandButton)
        d->layout->setContentsMargins(0, 0, edge, 0);
    else if (d->collapseButton)
        d->layout->setContentsMargins(edge, 0, 0, 0);
    else
        d->layout->setContentsMargins(edge, 0, edge, 0);
}

PageToolbar::~PageToolbar() = default;

void PageToolbar::addWidget(QWidget *widget, int stretch, Qt::Alignment alignment)
{
    d->layout->insertWidget(d->insertionIndex(), widget, stretch, alignment);
}

void PageToolbar::addSpacing(int size)
{
    d->layout->insertSpacing(d->insertionIndex(), size);
}

void PageToolbar::addStretch()
{
    d->layout->insertStretch(d->insertionIndex(), 0);
}

void PageToolbar::insertWidget(int index, QWidget *widget, int stretch, Qt::Alignment alignment)
{
    // The index is used as is and counts every layout item, spacings and the spacer included.
    d->layout->insertWidget(index, widget, stretch, alignment);
}

void PageToolbar::setTitle(const QString &title)
{
    if (d->titleLabel)
        d->titleLabel->setText(title);
}

QLabel *PageToolbar::titleLabel() const
{
    return d->titleLabel;
}

VorButton *PageToolbar::collapseButton() const
{
    return d->collapseButton;
}

VorButton *PageToolbar::expandButton() const
{
    return d->expandButton;
}

void PageToolbar::retranslate()
{
    if (d->collapseButton)
        d->collapseButton->setToolTip(
            QCoreApplication::translate("MainWindow_MediaLibrary", "Collapse"));
    if (d->expandButton)
        d->expandButton->setToolTip(QCoreApplication::translate("MainWindow_Player", "Expand"));
}

int PageToolbar::visibleItemCount() const
{
    int count = 0;
    for (int i = 0; i < d->layout->count(); ++i) {
        QWidget *widget = d->layout->itemAt(i)->widget();
        // isVisibleTo also counts a widget that will show once the toolbar shows, so the count
        // holds while the toolbar itself is hidden.
        if (widget && widget->isVisibleTo(this))
            ++count;
    }
    return count;
}
