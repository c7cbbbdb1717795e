#pragma once

#include "vordesktopapp/widgets/vorwidget.h"

#include <QFont>
#include <QString>
#include <QTime>

// The ring of the export's progress, with the percentage and the estimated remaining time
// inside, or "Paused" and "Cancelling..." in their states. Feeds the taskbar's progress.
class ProgressIndicator : public VorWidget
{
    Q_OBJECT

public:
    explicit ProgressIndicator(QWidget *parent = nullptr);
    ~ProgressIndicator() override;

    // The length of the export in 100-ns ticks.
    void setTotal(quint64 ticks);
    quint64 total() const { return m_total; }
    // Ticks done so far.
    void setCurrentTime(qint64 ticks);
    double progress() const { return m_progress; }
    // Milliseconds still to go; a negative count or one of a day or more is no estimate.
    void setEstimate(qint64 remainingMs);
    QTime estimate() const { return m_estimate; }

    void setCancelling(bool cancelling);
    bool isCancelling() const { return m_cancelling; }
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }

    void setTexts(const QString &caption, const QString &calculating, const QString &paused,
                  const QString &cancelling);
    // The lines shown inside the ring now.
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont fitted(const QString &text) const;

    int m_ringWidth = 0;
    QColor m_ringColor;
    QColor m_restColor;
    QColor m_textColor;
    QFont m_percentFont;
    QFont m_captionFont;
    QFont m_estimateFont;
    QFont m_cancellingFont;
    QFont m_pausedFont;
    bool m_cancelling = false;
    bool m_paused = false;
    quint64 m_total = 0;
    double m_progress = 0.0;
    QTime m_estimate;
    QString m_caption;
    QString m_calculating;
    QString m_pausedText;
    QString m_cancellingText;
};
