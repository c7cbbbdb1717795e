#pragma once

#include <QLabel>

// The toolkit's text label. It keeps the QLabel interface; for now QLabel lays the text out
// and paints it.
class VorLabel : public QLabel
{
public:
    explicit VorLabel(QWidget *parent = nullptr);
};
