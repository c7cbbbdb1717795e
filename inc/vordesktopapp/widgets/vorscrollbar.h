#pragma once

#include <QPointer>
#include <QScrollBar>

class QAbstractScrollArea;

// A scroll bar that can stand anywhere in a layout and drive a scroll area from outside: it
// mirrors the area's own bar of its orientation, hides that one and moves it on scrolling.
class VorScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    // 0: always shown and painted; 1: shown only while scrolling is possible; 2: painted only
    // while scrolling is possible (keeps its place in the layout).
    VorScrollBar(QAbstractScrollArea *area, Qt::Orientation orientation, int visibilityMode,
                 QWidget *parent = nullptr);
    VorScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    void attachToArea(QAbstractScrollArea *area, Qt::Orientation orientation);
    void syncFrom(QScrollBar *source);
    bool isScrollAvailable() const;
    int visibilityMode() const { return m_visibilityMode; }

signals:
    void scrollAvailableChanged(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void init();

    QPointer<QScrollBar> m_sourceBar;
    int m_visibilityMode = 1;
};
