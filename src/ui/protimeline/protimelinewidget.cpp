/*
 * Builds the multi-track timeline page: a toolbar with zoom buttons and a 0 to 100 slider sits
 * over a row holding a fixed-width track-header column and the timeline view, and the scene is
 * created on that view and the header widget. The slider and the view keep the zoom in step both
 * ways, and the view's and the header area's vertical scroll bars mirror each other. A timer polls
 * the player and moves the scene's cursor. A document change resets the scroll and fits the zoom,
 * and each paint of the header widget is handed to the scene through an event filter.
 */
#include "ui/protimeline/protimelinewidget.h"

#include "document/mimedata.h"
#include "style.h"
#include "ui.h"
#include "ui/player/player.h"
#include "ui/protimeline/protimelineframes.h"
#include "ui/protimeline/protimelineruler.h"
#include "ui/protimeline/protimelinescene.h"
#include "ui/protimeline/protimelineview.h"
#include "ui/widgets/pagetoolbar.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorslider.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMimeData>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int ToolbarButtonType = 1;
constexpr int ZoomSliderType = 30;
// On-screen length of a clip added by placeOnTimeline, turned into frames by dividing by pixels
// per frame: at 4 pixels per frame a placed clip spans 25 frames.
constexpr double PlacedClipPixels = 100.0;

// Returns null when there is no UI instance or it is not a Ui, so callers must check the result.
Player *currentPlayer()
{
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    return ui ? ui->player() : nullptr;
}

// The button is created with no parent and is placed only when it is added to the toolbar.
VorButton *toolbarButton(const QString &text)
{
    VorButton *button = VorStyle::instance()->createButton(ToolbarButtonType, nullptr, nullptr);
    button->setText(text);
    return button;
}

} // namespace

ProTimelineWidget::ProTimelineWidget(QWidget *parent)
    : AbstractTimelineWidget(IDocumentDependent::Durations, 1, parent)
{
    setObjectName(QStringLiteral("ProTimelineWidget"));

    VorButton *zoomOut = toolbarButton(QStringLiteral("Zoom out"));
    VorButton *zoomIn = toolbarButton(QStringLiteral("Zoom in"));
    VorButton *zoomToFit = toolbarButton(QStringLiteral("Zoom to fit"));
    zoomOut->setObjectName(QStringLiteral("ZoomOutButton"));
    zoomIn->setObjectName(QStringLiteral("ZoomInButton"));
    zoomToFit->setObjectName(QStringLiteral("ZoomToFitButton"));
    m_zoomSlider = new VorSlider(ZoomSliderType, Qt::Horizontal, this);
    m_zoomSlider->setObjectName(QStringLiteral("ZoomSlider"));
    toolbar()->addWidget(zoomOut);
    toolbar()->addWidget(m_zoomSlider);
    toolbar()->addWidget(zoomIn);
    toolbar()->addWidget(zoomToFit);

    m_trackHeadersArea = new QScrollArea(this);
    m_trackHeadersArea->setObjectName(QStringLiteral("TrackHeadersArea"));
    // This width must equal the corner's width below, or the column's two parts would not line up.
    m_trackHeadersArea->setFixedWidth(70);
    m_trackHeadersArea->setWidgetResizable(true);
    m_trackHeadersArea->setFrameShape(QFrame::NoFrame);
    // The header area keeps a horizontal bar as the view does, so both viewports lose height at
    // the bottom and their vertical ranges can match.
    m_trackHeadersArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_trackHeadersArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_trackHeadersAreaWidget = new QWidget(this);
    m_trackHeadersAreaWidget->setObjectName(QStringLiteral("m_trackHeadersAreaWidget"));
    m_trackHeadersArea->setWidget(m_trackHeadersAreaWidget);
    // The filter lets eventFilter pass each paint of this widget to the scene.
    m_trackHeadersAreaWidget->installEventFilter(this);

    m_view = new ProTimelineView(this);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scene = new ProTimelineScene(m_view, m_trackHeadersAreaWidget);

    // The headers stand beside their rows, which start below the ruler band: the column leaves
    // the ruler's height free above it, so that both scroll over the same range.
    auto *corner = new QWidget(this);
    corner->setObjectName(QStringLiteral("TrackHeadersCorner"));
    corner->setFixedSize(70, ProTimelineRuler::RulerHeight);
    corner->setAutoFillBackground(true);
    QPalette cornerPalette = corner->palette();
    cornerPalette.setColor(QPalette::Window, QColor(0x29, 0x29, 0x29));
    corner->setPalette(cornerPalette);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(corner);
    column->addWidget(m_trackHeadersArea);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(column);
    row->addWidget(m_view);
    contentLayout()->addLayout(row);

    // The 0 to 100 range is the view's zoom scale, so slider values go to setZoom unchanged.
    m_zoomSlider->setRange(0, 100);
    m_zoomSlider->setSingleStep(1);
    m_zoomSlider->setPageStep(10);
    m_zoomSlider->setOrientation(Qt::Horizontal);

    // The buttons only step the slider, and the slider's valueChanged carries the new zoom on to
    // the view.
    connect(zoomIn, &VorButton::clicked, m_zoomSlider,
            [this] { m_zoomSlider->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    connect(zoomOut, &VorButton::clicked, m_zoomSlider,
            [this] { m_zoomSlider->triggerAction(QAbstractSlider::SliderSingleStepSub); });
    connect(zoomToFit, &VorButton::clicked, this, [this] {
        // The fit zoom is applied through the slider, and the scroll then returns to the start so
        // the whole content shows from frame 0.
        m_zoomSlider->setValue(m_view->fitZoom());
        m_view->horizontalScrollBar()->setValue(0);
    });
    connect(m_zoomSlider, &QAbstractSlider::valueChanged, m_view, &ProTimelineView::setZoom);
    // The slider's signals are blocked while it echoes the view's zoom, so setZoom is not called
    // again with a value the view already holds.
    connect(m_view, &ProTimelineView::zoomChanged, m_zoomSlider, [this](int zoom) {
        const QSignalBlocker blocker(m_zoomSlider);
        m_zoomSlider->setValue(zoom);
    });
    QScrollBar *viewBar = m_view->verticalScrollBar();
    QScrollBar *headerBar = m_trackHeadersArea->verticalScrollBar();
    // Each bar drives the other; a setValue that does not change the value emits nothing, so the
    // pair does not loop.
    connect(viewBar, &QScrollBar::valueChanged, headerBar, &QScrollBar::setValue);
    connect(headerBar, &QScrollBar::valueChanged, viewBar, &QScrollBar::setValue);

    m_cursorTimer = new QTimer(this);
    connect(m_cursorTimer, &QTimer::timeout, this, &ProTimelineWidget::syncCursorWithPlayer);
    // Polling starts here and runs whether or not a document is open.
    m_cursorTimer->start(CursorPollInterval);
}

ProTimelineWidget::~ProTimelineWidget() = default;

void ProTimelineWidget::retranslate() {}

// Only data holding exactly one library item is placed; the index is ignored. The clip length is
// 100 divided by the pixels per frame.
void ProTimelineWidget::placeOnTimeline(const QObject *data, int)
{
    const auto *mime = qobject_cast<const QMimeData *>(data);
    if (!mime || !MimeData::hasFormat(mime, MimeData::LibraryItemList))
        return;
    const QList<LibraryItemRef> items = MimeData::decodeLibraryItems(mime);
    if (items.size() != 1)
        return;
    m_scene->placeOnTimeline(Enums::ClipType(items.first().type), items.first().uuid,
                             PlacedClipPixels / m_view->horizontalScale());
}

void ProTimelineWidget::onDocumentChanged(Document *document)
{
    // The scroll resets and the page enables only with a document; the zoom is fitted only when
    // there is one, and the selection is refreshed in both cases.
    m_view->horizontalScrollBar()->setValue(0);
    setEnabled(document != nullptr);
    if (document)
        m_zoomSlider->setValue(m_view->fitZoom());
    m_scene->onSelectionChanged();
}

void ProTimelineWidget::onDocTotalDurationChanged(const Time &)
{
    // A new total duration moves the minimum scale, which is the content in half the visible
    // width, so the zoom's lower bound is worked out again.
    m_view->updateMinimumZoom();
}

void ProTimelineWidget::syncCursorWithPlayer()
{
    // Without a player the cursor stays where it is until a later poll finds one.
    if (Player *player = currentPlayer())
        m_scene->setCursorX(ProTimelineFrames::timeToFrames(player->currentTime()));
}

bool ProTimelineWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The scene paints the headers first, and the base filter's result still decides whether the
    // event goes on.
    if (watched == m_trackHeadersAreaWidget && event->type() == QEvent::Paint)
        m_scene->paintTrackHeaders();
    return AbstractTimelineWidget::eventFilter(watched, event);
}
