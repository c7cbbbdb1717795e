#pragma once

#include "vordesktopapp/widgets/vordialog.h"

class QLabel;
class QVBoxLayout;
class VorIconLabel;
class VorLabel;

// The body of the program's message boxes: an icon left of a word-wrapped message, with room
// for extra widgets below. The message is always rich text written by the program (newlines
// become line breaks): names, paths, titles and any other outside text composed into it go
// through VorLabel::plainToHtml.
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
