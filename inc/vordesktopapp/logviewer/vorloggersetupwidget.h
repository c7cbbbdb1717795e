#pragma once

#include <QWidget>
#include <memory>

// A table of every logging category with a check box that switches it. While the widget exists
// the logging rules are not applied: every category is off except "stat.*" until checked.
class VorLoggerSetupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VorLoggerSetupWidget(QWidget *parent = nullptr);
    ~VorLoggerSetupWidget() override;

    // Every category but the "qt." and "vor." ones.
    void enableAll();
    void disableAll();

private:
    class Private;
    std::unique_ptr<Private> d;
};
