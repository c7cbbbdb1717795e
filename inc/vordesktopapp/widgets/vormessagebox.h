#pragma once

#include "vordesktopapp/widgets/vordialog.h"

class QLabel;
class QVBoxLayout;
class VorIconLabel;
class VorLabel;

// The body of the program's message boxes: an icon left of a word-wrapped message, with room
// for extra widgets below. Plain text with line breaks is escaped before it becomes rich text;
// names and paths composed into a rich message go through VorLabel::plainToHtml.
class VorMessageBox : public VorDialog
{
public:
    explicit VorMessageBox(QWidget *parent = nullptr);
    ~VorMessageBox() override;

    void setIcon(const char *iconName);
    void setText(const QString &text);
    QLabel *textLabel() const;
    VorIconLabel *iconLabel() const;
    // Unless noAutoEnable, a line edit enables the default button exactly while it has text.
    void addContentWidget(QWidget *widget, bool noAutoEnable = false);

private:
    QVBoxLayout *m_contentLayout = nullptr;
    VorIconLabel *m_iconLabel = nullptr;
    VorLabel *m_textLabel = nullptr;
};
