#pragma once

#include <QListView>

class QAbstractScrollArea;
class VorWheelAnimator;

// The toolkit's list view: no frame or focus, scrolled per pixel, smooth wheel scrolling and
// kinetic scrollTo, and optionally a size hint that follows its contents.
class VorListView : public QListView
{
public:
    explicit VorListView(QWidget *parent = nullptr);

    void setSizeToContents(bool on);
    bool sizeToContents() const { return m_sizeToContents; }
    void setSmoothScrolling(bool on);
    bool smoothScrolling() const { return m_smoothScrolling; }
    void setWheelStepRatio(double ratio);
    double wheelStepRatio() const;
    VorWheelAnimator *wheelAnimator() const { return m_wheelAnimator; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    static void setScrollBarsStyleSheet(QAbstractScrollArea *area, const QString &styleSheet);

protected:
    void updateGeometries() override;

private:
    bool m_sizeToContents = false;
    bool m_smoothScrolling = true;
    VorWheelAnimator *m_wheelAnimator = nullptr;
};
