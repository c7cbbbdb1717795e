#pragma once

#include "vordesktopapp/widgets/vorwidget.h"

#include <QMetaEnum>
#include <memory>

class QBoxLayout;
class VorButton;
class VorStackedWidget;

// A row (or column) of toggle tab buttons over a stack of pages. Every tab change can be
// refused by a listener of tabToggleRequest. A tab's key is also its page's position.
class VorTabWidget : public VorWidget
{
    Q_OBJECT

public:
    // tabPosition is a Qt::Edge value: 1 top, 2 left, 4 right, 8 bottom.
    VorTabWidget(int tabPosition, int buttonType, QWidget *parent = nullptr);
    VorTabWidget(int tabPosition, const QMetaEnum &tabs, int buttonType, QWidget *parent = nullptr);
    ~VorTabWidget() override;

    // False when the key already has a tab.
    bool insertTab(int key, QWidget *page, int buttonType, const char *iconName = nullptr);
    bool insertTab(int key, QWidget *page);
    // A new empty page, or null when the key already has a tab.
    QWidget *addTab(int key, int buttonType, const char *iconName = nullptr);
    QWidget *addTab(int key);

    void setCurrentIndex(int key);
    void setCurrentIndexSilently(int key);
    bool isTabEnabled(int key) const;
    void setTabEnabled(int key, bool enabled);
    void setTabText(int key, const QString &text);
    QString tabText(int key) const;

    VorButton *tabButton(int key) const;
    QWidget *widget(int position) const;
    int count() const;
    int indexOf(QWidget *page) const;
    int currentIndex() const;
    QWidget *currentWidget() const;
    VorStackedWidget *stackedWidget() const;
    QWidget *tabBar() const;
    QBoxLayout *tabBarLayout() const;

signals:
    void tabToggleRequest(int from, int to, bool &accept);
    void currentChanged(int index);

private:
    void onTabButtonToggled(bool on);
    void switchTo(int key, bool notify);

    class Private;
    std::unique_ptr<Private> d;
};
