#include "ui/widgets/clipselectortoolbar.h"

#include "style.h"
#include "vordesktopapp/utils/vorexclusivebuttongroup.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>

namespace {

constexpr int kAddButtonType = 1006;
constexpr int kItemButtonType = 1027;
constexpr int kCloseButtonType = 1028;
constexpr char kAddIcon[] = ":/svg/add-media-16.svg";
constexpr char kCrossIcon[] = ":/svg/cross-9.svg";

// One linked clip: its title, and a cross over the button's own icon that removes it.
class ItemButton : public VorButton
{
public:
    ItemButton(ClipSelectorToolbar *owner, const ClipSelectorToolbar::Item &item, QWidget *parent)
        : VorButton(parent), m_owner(owner), m_id(item.id)
    {
        const VorStyle *style = VorStyle::instance();
        style->setupButton(this, kItemButtonType, kCrossIcon);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 1, 5, 0);
        layout->setSpacing(0);
        layout->addStretch();
        VorButton *close = style->createButton(kCloseButtonType, kCrossIcon, this);
        layout->addWidget(close, 0, Qt::AlignRight | Qt::AlignVCenter);
        connect(close, &VorButton::clicked, this, [this] {
            if (m_owner)
                emit m_owner->removeClicked(m_id);
        });
    }

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }

private:
    QPointer<ClipSelectorToolbar> m_owner;
    QString m_id;
};

// Takes whatever width the toolbar leaves; a long row scrolls instead of widening the toolbar.
class ScrollArea : public QScrollArea
{
public:
    explicit ScrollArea(QWidget *parent) : QScrollArea(parent)
    {
        setFrameStyle(0);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
        // The thin dark bar of the program: it fits under the buttons inside the toolbar.
        if (const Style *style = Style::instance())
            style->setupScrollBar(horizontalScrollBar(), false, false);
    }

    QSize sizeHint() const override { return QSize(0, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
};

} // namespace

class ClipSelectorToolbar::Private
{
public:
    ItemButton *buttonAt(int index) const
    {
        QLayoutItem *item = layout->itemAt(index);
        return item ? dynamic_cast<ItemButton *>(item->widget()) : nullptr;
    }

    ItemButton *buttonOf(const QString &id) const
    {
        return group ? dynamic_cast<ItemButton *>(group->buttonByData(id)) : nullptr;
    }

    static void assign(ItemButton *button, const Item &item)
    {
        VorExclusiveButtonGroup::setButtonData(button, item.id);
        button->setId(item.id);
        button->setText(item.title);
    }

    ItemButton *createButton(ClipSelectorToolbar *owner, const Item &item)
    {
        auto *button = new ItemButton(owner, item, container);
        if (group)
            group->addButton(button, item.id);
        button->setText(item.title);
        return button;
    }

    VorButton *addButton = nullptr;
    ScrollArea *area = nullptr;
    QWidget *container = nullptr;
    QHBoxLayout *layout = nullptr;
    QPointer<VorExclusiveButtonGroup> group;
};

ClipSelectorToolbar::ClipSelectorToolbar(QWidget *parent)
    : PageToolbar(PageToolbar::Title, parent), d(std::make_unique<Private>())
{
    d->addButton = VorStyle::instance()->createButton(kAddButtonType, kAddIcon, this);
    d->area = new ScrollArea(this);
    d->container = new QWidget;
    d->layout = new QHBoxLayout(d->container);
    d->layout->setContentsMargins(0, 12, 0, 0);
    d->layout->setAlignment(Qt::AlignTop);
    d->area->setWidget(d->container);
    d->group = new VorExclusiveButtonGroup(-1, this);

    addWidget(d->addButton, 0);
    addWidget(d->area, 1);

    connect(d->addButton, &VorButton::clicked, this, &ClipSelectorToolbar::addClicked);
    connect(d->group.data(), &VorExclusiveButtonGroup::toggled, this,
            [this](VorButton *, const QVariant &userData) {
                emit selectionChanged(userData.toString());
            });
}

ClipSelectorToolbar::~ClipSelectorToolbar() = default;

void ClipSelectorToolbar::insertItem(int index, const Item &item)
{
    d->layout->insertWidget(index, d->createButton(this, item));
}

void ClipSelectorToolbar::updateItem(const QString &id, const Item &item)
{
    ItemButton *button = d->buttonOf(id);
    if (button)
        Private::assign(button, item);
}

void ClipSelectorToolbar::setItemTitle(const QString &id, const QString &title)
{
    if (VorButton *button = d->group ? d->group->buttonByData(id) : nullptr)
        button->setText(title);
}

void ClipSelectorToolbar::setItems(const QList<Item> &items)
{
    setUpdatesEnabled(false);
    while (d->layout->count() > items.size()) {
        QLayoutItem *last = d->layout->takeAt(d->layout->count() - 1);
        if (QWidget *widget = last->widget()) {
            // Later, not now: the request may come from this button's own cross. Until then
            // no id finds it.
            if (auto *button = dynamic_cast<VorButton *>(widget))
                VorExclusiveButtonGroup::setButtonData(button, QVariant());
            widget->hide();
            widget->deleteLater();
        }
        delete last;
    }
    for (int i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        if (ItemButton *button = d->buttonAt(i))
            Private::assign(button, item);
        else
            d->layout->addWidget(d->createButton(this, item));
    }
    setUpdatesEnabled(true);
}

void ClipSelectorToolbar::setCurrentItem(const QString &id)
{
    if (d->group)
        d->group->setCheckedData(id);
}

void ClipSelectorToolbar::setCurrentItemSilently(const QString &id)
{
    if (!d->group)
        return;
    const bool blocked = d->group->blockSignals(true);
    d->group->setCheckedData(id);
    d->group->blockSignals(blocked);
}

void ClipSelectorToolbar::setAddButtonText(const QString &text)
{
    d->addButton->setText(text);
}
