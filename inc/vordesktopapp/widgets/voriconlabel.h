/*
 * Declares a label widget holding one icon value with its alignment, tint and optional size; the
 * inline accessors return these members by value.
 */
#pragma once

#include "vordesktopapp/painting/voricon.h"
#include "vordesktopapp/widgets/vorwidget.h"

// Shows one toolkit icon with an alignment, an optional size and an optional tint.
class VorIconLabel : public VorWidget
{
public:
    explicit VorIconLabel(QWidget *parent = nullptr);
    VorIconLabel(const QString &iconName, QWidget *parent = nullptr);
    VorIconLabel(const char *iconName, QWidget *parent = nullptr);

    void setIcon(const QString &iconName);
    void setIcon(const char *iconName);
    VorIcon icon() const { return m_icon; }
    void setAlignment(int alignment);
    int alignment() const { return m_alignment; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setIconSize(const QSize &size);
    QSize iconSize() const { return m_iconSize; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VorIcon m_icon;
    // Alignment flags handed to VorIcon::paint; centred by default.
    int m_alignment = Qt::AlignCenter;
    QColor m_color;
    // Invalid until setIconSize is called; once set, it overrides the icon's own size for hints
    // and painting.
    QSize m_iconSize;
};
