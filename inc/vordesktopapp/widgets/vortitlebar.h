#pragma once

#include <QWidget>
#include <memory>

class QHBoxLayout;
class QLabel;
class VorButton;
class VorIconLabel;

// The title bar of a frameless window: application icon, title, two containers for the
// owner's widgets and the window buttons. It keeps a centred title centred over the whole bar
// and handles no mouse input itself: the window moves and maximises itself.
class VorTitleBar : public QWidget
{
    Q_OBJECT

public:
    enum Button { Minimize = 1, Maximize = 2, Close = 4 };

    explicit VorTitleBar(QWidget *window);
    ~VorTitleBar() override;

    void setButtons(int flags);
    int buttons() const;

    QLabel *titleLabel() const;
    VorIconLabel *appIconLabel() const;
    QWidget *leftWidgetsContainer() const;
    QHBoxLayout *leftWidgetsLayout() const;
    QWidget *rightWidgetsContainer() const;
    QHBoxLayout *rightWidgetsLayout() const;
    QHBoxLayout *mainLayout() const;
    // 1 minimise, 2 maximise, 4 close; null for anything else.
    VorButton *button(int which) const;
    VorButton *restoreButton() const;
    QWidget *leftSpacer() const;
    QWidget *rightSpacer() const;

    // Width of the visible window buttons and the right container: where dragging ends.
    int rightPartWidth() const;
    void translateUi();

    // The window at the end of the chain of owners of the widget's window.
    static QWidget *topLevelAncestor(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateButtons();
    void balanceTitle();

    class Private;
    std::unique_ptr<Private> d;
};
