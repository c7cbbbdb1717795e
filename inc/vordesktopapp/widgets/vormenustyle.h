#pragma once

#include <QProxyStyle>

// The style of the toolkit's action menus: only the small-icon size is its own.
class VorMenuStyle : public QProxyStyle
{
public:
    explicit VorMenuStyle(QObject *parent = nullptr);

    void setIconSize(int size) { m_iconSize = size; }
    int iconSize() const { return m_iconSize; }

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

private:
    int m_iconSize = 18;
};
