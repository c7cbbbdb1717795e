#pragma once

#include "vordesktopapp/widgets/vorwidget.h"

#include <memory>

class PageToolbar;
class QBoxLayout;

// The frame every page of the main window shares: its toolbar row on top, the content below it
// and, for pages that edit something, a footer with Reset, Cancel and Apply buttons.
class PageWithToolbar : public VorWidget
{
    Q_OBJECT

public:
    enum FooterButton {
        Reset = 1,
        Cancel = 2,
        Apply = 4,
    };
    Q_DECLARE_FLAGS(FooterButtons, FooterButton)
    Q_FLAG(FooterButtons)

    explicit PageWithToolbar(int toolbarFlags, QWidget *parent = nullptr);
    ~PageWithToolbar() override;

    PageToolbar *toolbar() const;
    // Null once the content widget or its layout is gone.
    QWidget *contentWidget() const;
    QBoxLayout *contentLayout() const;

    // Only the first call builds the footer; texts and connections of its buttons are the
    // page's business.
    void createFooter(int buttons);
    QWidget *footerButton(FooterButton button) const;
    QWidget *footerContainer() const;
    void setFooterVisible(bool visible);

    // Pages that override these call them.
    virtual void retranslate();
    virtual void applyStyle();

signals:
    // Pages emit it when the user is done with them; the frame itself never does.
    void finished();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PageWithToolbar::FooterButtons)
