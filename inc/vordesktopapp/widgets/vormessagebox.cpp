#include "vordesktopapp/widgets/vormessagebox.h"

#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/voriconlabel.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

VorMessageBox::VorMessageBox(QWidget *parent) : VorDialog(0, parent)
{
    setObjectName(QStringLiteral("MsgBox"));
    const VorStyle *style = VorStyle::instance();
    m_contentLayout = new QVBoxLayout(contentWidget());
    m_iconLabel = new VorIconLabel;
    m_iconLabel->setObjectName(QStringLiteral("IconLabel"));
    m_textLabel = new VorLabel;
    // The message is the program's own markup (it may hold links); deciding by its look would
    // let a file name such as "<b>x</b>.mp4" turn into markup, and would show escaped names
    // as entities whenever the rest of the message has no tag.
    m_textLabel->setTextFormat(Qt::RichText);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_iconLabel);
    row->addSpacing(style->metric(7));
    row->addWidget(m_textLabel, 1);
    row->addStretch();
    m_contentLayout->setContentsMargins(style->margins(4));
    m_contentLayout->setSpacing(style->metric(5));
    m_contentLayout->addLayout(row);
    m_textLabel->setWordWrap(true);
    VorWidget::setPaletteColor(m_textLabel, QPalette::WindowText, style->textColor());
}

VorMessageBox::~VorMessageBox() = default;

void VorMessageBox::setIcon(const char *iconName)
{
    m_iconLabel->setIcon(iconName);
}

void VorMessageBox::setText(const QString &text)
{
    m_textLabel->setText(text);
}

QLabel *VorMessageBox::textLabel() const
{
    return m_textLabel;
}

VorIconLabel *VorMessageBox::iconLabel() const
{
    return m_iconLabel;
}

void VorMessageBox::addContentWidget(QWidget *widget, bool noAutoEnable)
{
    m_contentLayout->addWidget(widget);
    // Any line edit: the toolkit's edit is one.
    auto *edit = qobject_cast<QLineEdit *>(widget);
    if (edit && !noAutoEnable) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (VorButton *button = defaultButton())
                button->setEnabled(!text.isEmpty());
        });
    }
}
