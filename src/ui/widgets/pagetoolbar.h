#pragma once

#include "vordesktopapp/widgets/vorwidget.h"

#include <memory>

class QLabel;
class VorButton;

// The toolbar row on top of every page: an optional expand button at the start, an optional
// title, the page's own widgets, and an optional collapse button at the end.
class PageToolbar : public VorWidget
{
public:
    enum Flag {
        Title = 1,
        Collapse = 2,
        Expand = 4,
    };

    explicit PageToolbar(int flags, QWidget *parent = nullptr);
    ~PageToolbar() override;

    // These keep the collapse button last.
    void addWidget(QWidget *widget, int stretch = 0, Qt::Alignment alignment = Qt::Alignment());
    void addSpacing(int size);
    void addStretch();
    void insertWidget(int index, QWidget *widget, int stretch = 0,
                      Qt::Alignment alignment = Qt::Alignment());

    void setTitle(const QString &title);

    QLabel *titleLabel() const;
    VorButton *collapseButton() const;
    VorButton *expandButton() const;

    void retranslate();

    // Row items with a widget visible to the toolbar; spacings, stretches and the spacer do not
    // count.
    int visibleItemCount() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
