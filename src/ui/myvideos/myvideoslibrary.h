#pragma once

#include "ui/widgets/pagewithtoolbar.h"

// The project list page. For now a titled page without the list.
class MyVideosLibrary : public PageWithToolbar
{
    Q_OBJECT

public:
    explicit MyVideosLibrary(QWidget *parent = nullptr);
    ~MyVideosLibrary() override;

    void retranslate() override;
};
