/*
 * Builds the page's layout once, in the constructor: a horizontal row of column stacks when
 * columns is positive, otherwise one vertical stack, both with the style's outer margins. Callers
 * then add widgets through mainLayout or columnLayout. The title is only stored here, and the two
 * hooks do nothing until a subclass overrides them.
 */
#include "ui/properties/propertypage.h"

#include "vordesktopapp/vorstyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kPageOuterMargins = 1011;
constexpr int kPageColumnSpacing = 1031;
constexpr int kPageRowSpacing = 1032;

} // namespace

// m_contentWidget is set to this, so contentWidget returns the page itself and the layouts below
// are installed directly on it.
PropertyPage::PropertyPage(int columns, QWidget *parent) : VorWidget(parent), m_contentWidget(this)
{
    VorStyle *style = VorStyle::instance();
    const QMargins outer = style->margins(kPageOuterMargins);
    const int columnSpacing = style->metric(kPageColumnSpacing);
    const int rowSpacing = style->metric(kPageRowSpacing);
    // Zero or negative columns leave m_columns empty, so columnCount is 0 and every columnLayout
    // call returns null.
    if (columns > 0) {
        m_mainLayout = new QHBoxLayout(m_contentWidget);
        m_mainLayout->setSpacing(columnSpacing);
        for (int i = 0; i < columns; ++i) {
            auto *column = new QVBoxLayout;
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(rowSpacing);
            // Equal stretch: the columns share the width equally.
            m_mainLayout->addLayout(column, 1);
            m_columns.append(column);
        }
    } else {
        m_mainLayout = new QVBoxLayout(m_contentWidget);
        m_mainLayout->setSpacing(rowSpacing);
    }
    m_mainLayout->setContentsMargins(outer);
}

PropertyPage::~PropertyPage() = default;

QWidget *PropertyPage::contentWidget() const
{
    return m_contentWidget;
}

QBoxLayout *PropertyPage::mainLayout() const
{
    return m_mainLayout;
}

QVBoxLayout *PropertyPage::columnLayout(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns.at(index) : nullptr;
}

int PropertyPage::columnCount() const
{
    return m_columns.size();
}

void PropertyPage::setTitle(const QString &title)
{
    m_title = title;
}

QString PropertyPage::title() const
{
    return m_title;
}

void PropertyPage::retranslate() {}

void PropertyPage::applyStyle() {}
