#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class VorButton;

// The button between two graphic tiles that shows the transition towards the next clip, with
// a preview part beside it. This form keeps the state and the signals the tiles rely on and
// shows a plain button; the transition menu comes with the storyboard page.
class SimpleTimelineTransitionButton : public QObject
{
    Q_OBJECT

public:
    SimpleTimelineTransitionButton(QObject *owner, QWidget *parent);
    ~SimpleTimelineTransitionButton() override;

    QString transitionUuid() const { return m_transitionUuid; }
    void setTransitionUuid(const QString &libraryUuid);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    bool hasNextClip() const { return m_hasNextClip; }
    void setHasNextClip(bool hasNextClip);
    void raiseAll();
    void setToolTip(const QString &toolTip);
    QString toolTip() const;
    void setPreviewToolTip(const QString &toolTip);
    QString previewToolTip() const;
    // Null without a parent widget.
    VorButton *button() const;

signals:
    void transitionClicked(QString transitionUuid);
    void applyToAllClicked(QString transitionUuid);
    void previewClicked();

private:
    void updateVisibility();

    QPointer<VorButton> m_button;
    QPointer<VorButton> m_previewButton;
    QString m_transitionUuid;
    QString m_toolTip;
    QString m_previewToolTip;
    double m_opacity = 1.0;
    bool m_hasNextClip = false;
};
