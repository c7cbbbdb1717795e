#pragma once

#include "ui/widgets/abstracttimelinewidget.h"

class ProTimelineScene;
class ProTimelineView;
class QScrollArea;
class QTimer;
class VorSlider;

// The multi-track timeline page of a Pro project: a toolbar with the zoom controls over the
// column of track headers and the view of the scene. The play cursor follows the player by
// polling it, so that the page needs nothing from the player but its position.
class ProTimelineWidget : public AbstractTimelineWidget
{
    Q_OBJECT

public:
    static constexpr int CursorPollInterval = 40;

    explicit ProTimelineWidget(QWidget *parent = nullptr);
    ~ProTimelineWidget() override;

    ProTimelineView *view() const { return m_view; }
    ProTimelineScene *scene() const { return m_scene; }
    VorSlider *zoomSlider() const { return m_zoomSlider; }
    QScrollArea *trackHeadersArea() const { return m_trackHeadersArea; }

    void retranslate() override;
    // Adds one library item at the play cursor, 100 pixels long at the present zoom.
    void placeOnTimeline(const QObject *mimeData, int index) override;
    void onDocumentChanged(Document *document) override;
    void onDocTotalDurationChanged(const Time &duration) override;

public slots:
    void syncCursorWithPlayer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_trackHeadersAreaWidget = nullptr;
    ProTimelineScene *m_scene = nullptr;
    ProTimelineView *m_view = nullptr;
    VorSlider *m_zoomSlider = nullptr;
    QScrollArea *m_trackHeadersArea = nullptr;
    QTimer *m_cursorTimer = nullptr;
};
