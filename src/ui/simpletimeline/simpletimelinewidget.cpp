/*
 * Runs the simple storyboard page: a row of graphic tiles for the main video track and a row of
 * audio tiles, kept in step with a Document through the onDoc* hooks, with a position slider wired
 * to the player. The public widget forwards to a Private object that owns the rows, the tile
 * hashes keyed by clip uuid, the single-shot timers and the commands object through which every
 * edit goes back to the document. Document notifications create, reorder or remove tiles and mark
 * the time stamps stale; the timers then restack tiles, recompute audio widths and bring the
 * selection and the playhead together. Dropping library items starts a placement: a worker thread
 * prepares clips while a local event loop on the GUI thread makes them in short turns inside one
 * undo group, holding back other edits until it ends.
 */
#include "ui/simpletimeline/simpletimelinewidget.h"

#include "application.h"
#include "document/clipshift.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/mimedata.h"
#include "document/properties.h"
#include "repositories/medialibrarymodel.h"
#include "shared/logger.h"
#include "shared/settingsprovider.h"
#include "style.h"
#include "ui.h"
#include "ui/player/player.h"
#include "ui/progressdialog.h"
#include "ui/simpletimeline/playheadkeeper.h"
#include "ui/simpletimeline/simpletimelineanimationcontroller.h"
#include "ui/simpletimeline/simpletimelinebluroverlay.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "ui/simpletimeline/simpletimelinecommands.h"
#include "ui/simpletimeline/simpletimelinecontentcontainer.h"
#include "ui/simpletimeline/simpletimelinenavigator.h"
#include "ui/simpletimeline/simpletimelineposslider.h"
#include "ui/simpletimeline/simpletimelinetrackwidget.h"
#include "ui/widgets/clipsscrollarea.h"
#include "ui/widgets/clipwidgetsgroup.h"
#include "ui/widgets/clipwidgetsselectionpainter.h"
#include "ui/widgets/dndvisualizer.h"
#include "vordesktopapp/eventfilters/vortooltipeventfilter.h"
#include "vordesktopapp/tracelogger.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vorscrollbar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutex>
#include <QPointer>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Delays of the restack and time-stamp timers, in milliseconds. The integers after them are keys
// handed to VorStyle's metric, margins and size lookups, not sizes themselves.
constexpr int kPageRestackDelayMs = 10;
constexpr int kPageTimeStampsDelayMs = 10;
constexpr int kPageRowGapMetric = 34;
constexpr int kPageGraphicMargins = 1024;
constexpr int kPageAudioMargins = 1022;
constexpr int kPageAudioTileSize = 1007;
constexpr int kPageGraphicTileSize = 1008;
constexpr int kPageToolbarHeightMetric = 1055;
constexpr int kPageIndicatorMetric = 1011;
constexpr int kPagePreviewLeadMetric = 1046;
constexpr int kPagePreviewTailMetric = 1047;
// The model role setUsed reads and writes to mark a library item as used by the document.
constexpr int kPageUsedRole = MediaLibraryModel::IsUsedRole;
// Below this magnitude a blur or drag-activation progress counts as zero, so the overlay hides and
// the maintenance tooltip shows.
constexpr double kPageFuzz = 1e-12;

// Library uuid of silence clips; a tile made from it is never chosen for automatic selection in
// onDocClipAdded.
const QString kPageSilenceUuid = QStringLiteral("5f181365-5301-4242-bbef-cdbcc8b25da2");

// A placement expected to end sooner than this shows no progress.
constexpr qint64 kPlacementProgressMs = 500;
// Interval of the placing loop's tick timer. Its timeouts only wake the loop, so that the progress
// estimate is checked again even when the worker hands nothing over.
constexpr int kPlacementEstimateTickMs = 10;
// Passed to the dialog's finishProgress once all items are placed.
constexpr int kPlacementFinishDelayMs = 100;
// Time budget of one applyPrepared turn; after 4 ms the turn returns so the loop can serve
// painting and the dialog.
constexpr qint64 kPlacementTurnMs = 4;

// A process-wide hook kept in a function-local static. Each placement copies it into its run when
// it starts, and the worker calls that copy on its own thread after every item with the count
// processed so far.
std::function<void(int)> &placementStepHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// Translates in the "Dialog_Progress" context, shared with the progress dialog's other strings.
QString trPlacement(const char *text)
{
    return QCoreApplication::translate("Dialog_Progress", text);
}

// While items are placed only the progress dialog takes input: presses, keys and wheels
// meant for any other window are dropped, so that no edit starts in the middle of the drop.
class PlacementInputGuard : public QObject
{
public:
    // Installed on the application object, so it sees the events of every object in the process,
    // not just of this page.
    explicit PlacementInputGuard(ProgressDialog *dialog) : m_dialog(dialog)
    {
        qApp->installEventFilter(this);
    }
    // The guard lives in a block of placeItems, so input is blocked exactly while the placing loop
    // runs.
    ~PlacementInputGuard() override { qApp->removeEventFilter(this); }

protected:
    // Returns true to swallow an event. Only the listed input types are examined; every other
    // event passes. Input for a widget passes only when it belongs to the dialog's window and the
    // dialog is visible; input for a QWindow passes only when it is the dialog's own window. With
    // the dialog hidden or gone, every listed input is dropped.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
            break;
        default:
            return false;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        if (m_dialog && m_dialog->isVisible() && widget && widget->window() == m_dialog)
            return false;
        if (auto *window = qobject_cast<QWindow *>(watched)) {
            if (m_dialog && m_dialog->windowHandle() == window)
                return false;
        }
        return true;
    }

private:
    QPointer<ProgressDialog> m_dialog;
};

// Null when the UI singleton is not a Ui or has no player yet; every caller checks the result.
Player *pagePlayer()
{
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    return ui ? ui->player() : nullptr;
}

DndVisualizer *pageDndVisualizer()
{
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    return ui ? ui->dndVisualizer() : nullptr;
}

} // namespace

// Holds the page's state and does its work; the public methods forward here. Its QObject identity
// is the context of most connections, so they end with it, and it is the receiver of the worker's
// queued wake-ups.
class SimpleTimelineWidget::Private : public QObject
{
public:
    explicit Private(SimpleTimelineWidget *owner) : owner(owner) {}

    // The document the page shows: the one last given to onDocumentChanged.
    Document *document() const { return navigator.document(); }
    SimpleTimelineClipWidget *selectedClipWidget() const;
    SimpleTimelineClipWidget *clipWidget(const QString &uuid) const;
    // Whether the track's clips have tiles: the main video track and every audio track.
    int rowOf(const QString &trackUuid) const;
    SimpleTimelineTrackWidget *rowFor(const SimpleTimelineClipWidget *tile) const;

    void build();
    void relayout();
    void clearRows();
    void updateGraphicHint();
    void updateAudioHint();
    void restack();
    void invalidateTimeStamps();
    void computeTimestamps();
    void onUpdateTimestampsTimerTimeout();
    // The clip's visible part; a looped audio clip covers the whole film.
    Time contentStart(const SimpleTimelineClipWidget *tile) const;
    Time contentEnd(const SimpleTimelineClipWidget *tile) const;

    void select(SimpleTimelineClipWidget *tile, bool focus);
    void sheduleSelect(SimpleTimelineClipWidget *tile);
    void processSheduledSelection();
    void gotoSelectedClipStart();
    void ensureSelectionVisible();
    void onSelectionChanged(AbstractClipWidgetPtr widget);
    void onPlayerSliderPosChanged(const Time &position);
    void connectSliderToPlayer();
    void previewTransition(SimpleTimelineClipWidget *tile);

    void onDragParamsChanged(const DragParams &params);
    void onDropTargetGeometryChanged(const QRect &rect);
    void onDndActivateProgressChanged(double progress);
    void onBlurProgressChanged(double progress);
    void invalidateBlur();
    void onCaptionChanged(SimpleTimelineClipWidget *tile);
    void setMaintenanceMode(bool on);
    QString stateDump() const;

    // The "used" mark of library items follows every clip of the document.
    void countLibraryUse(const QString &clipUuid, int delta);
    void setUsed(const QString &libraryUuid, bool used);
    void resortRow(SimpleTimelineTrackWidget *row, const QString &trackUuid);

    void onClipDeleteClicked(SimpleTimelineClipWidget *tile);
    void onClipMoveRequested(SimpleTimelineClipWidget *tile, int oldIndex, int newIndex);
    void changeAudioSilence(const QString &clipUuid, const QVariant &value);

    void endDragVisuals();
    void placeItems(const QList<LibraryItemRef> &refs, int index);
    void beginPlacement(int count);
    void endPlacement(int count);
    // Makes the clips of the prepared items for one short turn, or all of them.
    void applyPrepared(bool all = false);
    bool hasPrepared() const;
    void showPlacementProgress(int count, qint64 elapsed);
    void abandonPlacement();
    // Requests that arrive while items are placed run after the placement, in their order.
    bool deferWhilePlacing(std::function<void()> action);
    struct PlacementRun;
    // The placing worker: prepares each item, hands it over and wakes the GUI thread.
    static bool placementTask(const std::shared_ptr<PlacementRun> &run, QObject *receiver,
                              const std::function<void()> &wake);

    SimpleTimelineWidget *owner;
    SimpleTimelineNavigator navigator;
    SimpleTimelineCommands commands;
    // True only while onDocumentChanged adds the loaded clips: no tile is scheduled for selection
    // and countLibraryUse keeps counts without writing the model.
    bool loading = false;
    // Set by onCurrentPageChanged; while true the storyboard is disabled and blurred and the
    // playhead no longer changes the selection.
    bool propertyPageMode = false;
    bool libraryEmpty = true;
    // True from beginPlacement until endPlacement or abandonPlacement; it hides the empty-row
    // hints, defers edits and stops the playhead and visibility timers from moving the selection.
    bool placing = false;
    // A guarded pointer, so a tile deleted before the selection timer fires reads as null and is
    // skipped.
    QPointer<SimpleTimelineClipWidget> clipToSelectLater;
    // The clip waiting to be selected is the first one of a project just shown.
    bool selectingShownProject = false;
    // Set by the first selection processed during a placement; after it, sheduleSelect refuses the
    // placement's later tiles so the first dropped clip stays selected.
    bool firstDroppedSelected = false;
    SimpleTimelineAnimationController *animation = nullptr;
    SimpleTimelineBlurOverlay *blurOverlay = nullptr;
    QStackedLayout *stack = nullptr;
    ClipsScrollArea *scrollArea = nullptr;
    SimpleTimelineContentContainer *container = nullptr;
    SimpleTimelinePosSlider *slider = nullptr;
    VorScrollBar *scrollBar = nullptr;
    QSpacerItem *rowSpacer = nullptr;
    SimpleTimelineTrackWidget *graphicRow = nullptr;
    // Tiles of the main video track by clip uuid. Hash order is arbitrary, so any loop over it
    // that needs time order sorts or uses the document's order.
    QHash<QString, SimpleTimelineClipWidget *> graphicTiles;
    SimpleTimelineTrackWidget *audioRow = nullptr;
    QHash<QString, SimpleTimelineClipWidget *> audioTiles;
    QTimer restackTimer;
    QTimer timeStampsTimer;
    QTimer visibilityTimer;
    QTimer selectionTimer;
    QTimer clipStartTimer;
    QPointer<VorTooltipEventFilter> tooltipFilter;
    bool timeStampsValid = false;
    QVector<Time> timeStamps;
    // Clip uuid -> library uuid of every clip of the document, and how many clips use an item.
    QHash<QString, QString> clipLibrary;
    QHash<QString, int> libraryUse;
    // Guards connectSliderToPlayer, which is called from build, the main window signal and every
    // document load.
    bool playerConnected = false;
    std::shared_ptr<PlacementRun> placement;
    // Insert index of the next clip a placement makes, or -1 to append; it advances by one after
    // each clip made so the dropped items keep their order.
    int placementIndex = -1;
    // Items the GUI thread has handled in the current placement, whether a clip was made or the
    // item was left out.
    int placementCreated = 0;
    // Actions queued by deferWhilePlacing, run in order on a later turn after the placement ends.
    QVector<std::function<void()>> afterPlacement;
};

// One placement of library items, shared with its worker. The worker reads only the item
// copies and writes only the prepared list (under the lock) and the counter; everything else
// is the GUI thread's.
struct SimpleTimelineWidget::Private::PlacementRun
{
    QList<LibraryItemRef> refs;
    QVector<MediaLibraryItem> items;
    // Read by the worker only after dialogShown is set, and only to check cancellation and to
    // report progress.
    ProgressDialog *dialog = nullptr;
    std::function<void(int)> hook;
    // Items prepared and handed over; written by the worker, read by showPlacementProgress on the
    // GUI thread.
    std::atomic<int> processed{0};
    // Set by the GUI thread once the dialog has started; until then the worker leaves the dialog
    // alone and cannot see a cancel.
    std::atomic<bool> dialogShown{false};
    std::atomic<bool> abandoned{false};
    // At most one wake-up of the placing loop waits in the GUI thread's queue, however far
    // the worker runs ahead.
    std::atomic<bool> applyPending{false};
    QMutex lock;
    QList<PreparedClip> ready;
};

// Runs on a pool thread. For each item it stops if abandoned or canceled, updates the dialog once
// shown, prepares the clip, appends it to the ready list under the lock, posts at most one
// wake-up, counts it and calls the hook. It returns true on every path; the loop tells an early
// end only from the counters.
bool SimpleTimelineWidget::Private::placementTask(const std::shared_ptr<PlacementRun> &run,
                                                  QObject *receiver,
                                                  const std::function<void()> &wake)
{
    TraceLogger trace(QStringLiteral("Drop on timeline future"),
                      "SimpleTimelineWidget::placeOnTimeline", lcSimpleTimeline(), QtInfoMsg);
    const int count = run->refs.size();
    for (int j = run->processed; j < count; ++j) {
        if (run->abandoned)
            return true;
        if (run->dialogShown && run->dialog) {
            if (run->dialog->wasCanceled()) {
                qCInfo(lcSimpleTimeline)
                    << "Drop on timeline future CANCELLED. Processed:" << run->processed.load()
                    << "of" << count;
                return true;
            }
            // The title counts the item being prepared (j + 1) while the bar's value counts the
            // items already finished (j).
            run->dialog->threadSafeSetWindowTitle(
                trPlacement("Placing files: %1 of %2 done...").arg(j + 1).arg(count));
            run->dialog->setValue(j);
        }
        const LibraryItemRef &ref = run->refs.at(j);
        const PreparedClip prepared = SimpleTimelineCommands::prepareClip(
            run->items.at(j), Enums::ClipType(ref.type), ref.duration);
        {
            QMutexLocker locker(&run->lock);
            run->ready.append(prepared);
        }
        // exchange returns the old flag, so only the step from false to true posts. applyPrepared
        // clears it before draining, so a hand-over after that posts again. Fifty items prepared
        // while the GUI thread is busy thus queue one call, not fifty.
        if (!run->applyPending.exchange(true))
            QMetaObject::invokeMethod(receiver, wake, Qt::QueuedConnection);
        const int processed = ++run->processed;
        if (run->hook)
            run->hook(processed);
    }
    qCInfo(lcSimpleTimeline) << "Drop on timeline future FINISHED. Processed:"
                             << run->processed.load() << "of" << count;
    return true;
}

// The metatypes are registered so these pointer types can travel through queued signals and
// variants. The transition and motion pickers give an empty uuid when no Application exists.
SimpleTimelineWidget::SimpleTimelineWidget(QWidget *parent)
    : AbstractTimelineWidget(IDocumentDependent::AllGroups, 0, parent), d(new Private(this))
{
    qRegisterMetaType<SimpleTimelineClipWidget *>("SimpleTimelineClipWidget*");
    qRegisterMetaType<const QObject *>("const QObject*");
    d->commands.setNavigator(&d->navigator);
    d->commands.setRandomTransitionPicker([] {
        Application *app = Application::instance();
        return app ? app->randomTransitionUuid() : QString();
    });
    d->commands.setRandomMotionPicker([] {
        Application *app = Application::instance();
        return app ? app->randomMotionEffectUuid() : QString();
    });
    d->build();
}

SimpleTimelineWidget::~SimpleTimelineWidget()
{
    // A silence drag still open is closed, so that no undo group outlives the page.
    d->commands.closeAudioSilenceChange();
    // d is deleted and cleared before disconnectAll; several methods test d for null and return
    // early if reached afterwards.
    delete d;
    d = nullptr;
    disconnectAll();
}

void SimpleTimelineWidget::Private::build()
{
    SimpleTimelineWidget *q = owner;
    // Whatever content widget the base page made is replaced by the stack built below.
    delete q->contentWidget();
    stack = new QStackedLayout;
    // StackAll keeps every widget of the stack shown at once, so the blur overlay lies over the
    // live scroll area instead of replacing it.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    if (auto *main = qobject_cast<QBoxLayout *>(q->layout()))
        main->addLayout(stack);

    container = new SimpleTimelineContentContainer;
    scrollArea = new ClipsScrollArea(container, q);
    stack->addWidget(scrollArea);
    // Native scroll bars are off; the wheel scrolls horizontally and the VorScrollBar made below
    // is the visible bar.
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWheelOrientation(Qt::Horizontal);

    auto *rows = new QVBoxLayout(container);
    // The container takes exactly its layout's size, so a longer storyboard widens it and the
    // scroll area can scroll across it.
    rows->setSizeConstraint(QLayout::SetMinAndMaxSize);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    graphicRow =
        new SimpleTimelineTrackWidget(SimpleTimelineTrackWidget::GraphicRow, scrollArea, container);
    rows->addWidget(graphicRow);
    rowSpacer = new QSpacerItem(0, VorStyle::instance()->metric(kPageRowGapMetric),
                                QSizePolicy::Fixed, QSizePolicy::Fixed);
    rows->addItem(rowSpacer);
    audioRow =
        new SimpleTimelineTrackWidget(SimpleTimelineTrackWidget::AudioRow, scrollArea, container);
    rows->addWidget(audioRow);

    slider = new SimpleTimelinePosSlider(container);
    // The player belongs to the main window; when that does not exist yet, the slider is wired
    // when it is created.
    if (VorUi *ui = VorUi::instance()) {
        if (ui->mainWindow())
            connectSliderToPlayer();
        else
            connect(ui, &VorUi::mainWindowCreated, this, [this] {
                connectSliderToPlayer();
                // A selection made while the window was still being built reached nobody.
                if (SimpleTimelineClipWidget *tile = selectedClipWidget())
                    onSelectionChanged(tile);
            });
    }

    // The bar is a child of the page outside every layout; relayout places it by hand on each
    // resize and style change.
    scrollBar = new VorScrollBar(scrollArea, Qt::Horizontal, 2, q);
    connect(q, &VorWidget::resized, this, [this] { relayout(); });

    blurOverlay = new SimpleTimelineBlurOverlay(scrollArea, scrollArea->selectionPainter(), q);
    stack->addWidget(blurOverlay);
    blurOverlay->hide();
    stack->setCurrentWidget(scrollArea);
    // A changed selection painting makes the overlay's captured picture stale.
    connect(scrollArea->selectionPainter(), &ClipWidgetsSelectionPainter::invalidated, this,
            [this] { invalidateBlur(); });

    // Single-shot timers restart on each start(), so a burst of requests runs the handler once,
    // after the last one.
    for (QTimer *timer :
         {&restackTimer, &timeStampsTimer, &visibilityTimer, &selectionTimer, &clipStartTimer})
        timer->setSingleShot(true);
    restackTimer.setInterval(kPageRestackDelayMs);
    timeStampsTimer.setInterval(kPageTimeStampsDelayMs);
    // Zero intervals run the handler on the next pass of the event loop, after the current
    // document change has finished.
    visibilityTimer.setInterval(0);
    selectionTimer.setInterval(0);
    clipStartTimer.setInterval(0);
    connect(&restackTimer, &QTimer::timeout, this, [this] { restack(); });
    connect(&timeStampsTimer, &QTimer::timeout, this, [this] { onUpdateTimestampsTimerTimeout(); });
    connect(&visibilityTimer, &QTimer::timeout, this, [this] { ensureSelectionVisible(); });
    connect(&selectionTimer, &QTimer::timeout, this, [this] { processSheduledSelection(); });
    connect(&clipStartTimer, &QTimer::timeout, this, [this] { gotoSelectedClipStart(); });

    animation = new SimpleTimelineAnimationController(q);
    connect(animation, &SimpleTimelineAnimationController::dndActivateProgressChanged, this,
            [this](double x) { onDndActivateProgressChanged(x); });
    connect(animation, &SimpleTimelineAnimationController::blurProgressChanged, this,
            [this](double x) { onBlurProgressChanged(x); });

    for (SimpleTimelineTrackWidget *row : {graphicRow, audioRow}) {
        connect(row, &SimpleTimelineTrackWidget::placeOnTimelineRequested, q,
                &SimpleTimelineWidget::placeOnTimeline);
        connect(row, &SimpleTimelineTrackWidget::clipMoveRequested, this,
                [this](SimpleTimelineClipWidget *tile, int from, int to) {
                    onClipMoveRequested(tile, from, to);
                });
        // A drop target shown in either row starts the drag activation animation; its progress
        // fades time stamps and blurs tiles.
        connect(row, &SimpleTimelineTrackWidget::dropTargetVisibilityChanged, animation,
                &SimpleTimelineAnimationController::setDndActive);
        connect(row, &SimpleTimelineTrackWidget::dropTargetGeometryChanged, this,
                [this](const QRect &rect) { onDropTargetGeometryChanged(rect); });
    }
    connect(graphicRow, &SimpleTimelineTrackWidget::dropTargetVisibilityChanged, this,
            [this] { updateGraphicHint(); });
    connect(audioRow, &SimpleTimelineTrackWidget::dropTargetVisibilityChanged, this,
            [this] { updateAudioHint(); });

    if (DndVisualizer *visualizer = pageDndVisualizer()) {
        connect(visualizer, &DndVisualizer::dragParamsChanged, this,
                [this](const DragParams &params) { onDragParamsChanged(params); });
        // The indicator's highlight follows whether the drag icon is enabled, but only while the
        // indicator is shown.
        connect(visualizer, &DndVisualizer::dragIconEnabledChanged, this, [](bool enabled) {
            DndVisualizer *v = pageDndVisualizer();
            if (v && v->isDropIndicatorVisible())
                v->setIndicatorHighlighted(enabled);
        });
    }

    // Keys stay with the selected tile when the focused widget goes away.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Acts only when focus went nowhere while this page's window is still the focused window,
        // that is when the focused widget vanished.
        if (now)
            return;
        QWidget *window = owner->window();
        if (!window || !window->windowHandle() ||
            window->windowHandle() != QGuiApplication::focusWindow())
            return;
        if (SimpleTimelineClipWidget *tile = selectedClipWidget())
            tile->setFocus();
    });

    connect(scrollArea->group(), &ClipWidgetsGroup::selectionChanged, this,
            [this](AbstractClipWidgetPtr widget) { onSelectionChanged(widget); });
    // A click on a tile moves the playhead to its start even when the selection did not change.
    connect(scrollArea->group(), &ClipWidgetsGroup::clicked, this,
            [this] { gotoSelectedClipStart(); });

    q->setObjectName(QStringLiteral("SimpleTimelineWidget"));
    slider->setObjectName(QStringLiteral("TimelinePosSlider"));
    slider->posHandle()->setObjectName(QStringLiteral("TimelinePosSliderHandle"));
    graphicRow->setObjectName(QStringLiteral("GraphicTrack"));
    audioRow->setObjectName(QStringLiteral("AudioTrack"));

    // Maintenance mode is read once now and then followed through the application's signal.
    if (Application *app = Application::instance()) {
        setMaintenanceMode(app->maintenanceMode());
        connect(app, &Application::maintenanceModeStateChanged, this,
                [this](bool on) { setMaintenanceMode(on); });
    }
    // The hints and the style are set last, once every widget they touch exists.
    updateGraphicHint();
    updateAudioHint();
    owner->applyStyle();
}

// Puts the scroll bar directly above the audio row. With a page 300 high, an audio row of 80 and a
// bar of 34, the bar spans y 186 to 220, in the gap the row spacer keeps.
void SimpleTimelineWidget::Private::relayout()
{
    const int y = owner->height() - audioRow->height() - scrollBar->height();
    scrollBar->setGeometry(0, y, owner->width(), scrollBar->height());
    scrollBar->raise();
    // While the overlay is shown the selected tile is kept in view, 10 pixels from the edge
    // horizontally, so it stays under its blur cutout.
    if (blurOverlay->isVisible()) {
        if (SimpleTimelineClipWidget *tile = selectedClipWidget())
            scrollArea->QScrollArea::ensureWidgetVisible(tile, 10, 0);
    }
}

SimpleTimelineClipWidget *SimpleTimelineWidget::Private::selectedClipWidget() const
{
    // Null when nothing is selected or the selection is not a simple timeline tile.
    return qobject_cast<SimpleTimelineClipWidget *>(scrollArea->group()->selection().data());
}

SimpleTimelineClipWidget *SimpleTimelineWidget::Private::clipWidget(const QString &uuid) const
{
    // Graphic tiles are looked up first; a uuid is never expected in both hashes.
    if (SimpleTimelineClipWidget *tile = graphicTiles.value(uuid))
        return tile;
    return audioTiles.value(uuid);
}

int SimpleTimelineWidget::Private::rowOf(const QString &trackUuid) const
{
    Document *doc = document();
    if (!doc)
        return -1;
    switch (doc->trackType(trackUuid)) {
    case Enums::VideoTrack:
        // Video tracks other than the main one give -1: their clips get no tile.
        return trackUuid == doc->mainVideoTrack(false) ? SimpleTimelineTrackWidget::GraphicRow : -1;
    case Enums::AudioTrack:
        return SimpleTimelineTrackWidget::AudioRow;
    default:
        return -1;
    }
}

SimpleTimelineTrackWidget *
SimpleTimelineWidget::Private::rowFor(const SimpleTimelineClipWidget *tile) const
{
    // A null tile falls to the graphic row.
    return tile && tile->isAudioTile() ? audioRow : graphicRow;
}

void SimpleTimelineWidget::Private::clearRows()
{
    // The row forgets its tiles before they are deleted, and the hash is emptied from a copy of
    // its values so no lookup during deletion finds a dying tile.
    for (auto *pair : {&graphicTiles, &audioTiles}) {
        SimpleTimelineTrackWidget *row = pair == &graphicTiles ? graphicRow : audioRow;
        row->clear();
        const QList<SimpleTimelineClipWidget *> tiles = pair->values();
        pair->clear();
        qDeleteAll(tiles);
    }
    updateGraphicHint();
    updateAudioHint();
    invalidateTimeStamps();
}

void SimpleTimelineWidget::Private::updateGraphicHint()
{
    container->setGraphicHintVisible(graphicTiles.isEmpty() && !graphicRow->isDropTargetVisible() &&
                                     !placing);
}

void SimpleTimelineWidget::Private::updateAudioHint()
{
    container->setAudioHintVisible(audioTiles.isEmpty() && !audioRow->isDropTargetVisible() &&
                                   !placing);
}

void SimpleTimelineWidget::Private::restack()
{
    // Each move in the stacking order marks only what is in view for painting, and all is
    // painted once afterwards. Switching the page's updates off and on instead would mark every
    // tile and button of the storyboard, and the painting walks each marked one past all its
    // siblings.
    for (SimpleTimelineClipWidget *tile : qAsConst(graphicTiles))
        tile->lower();
    // Order of the stack after this: all tiles lowest, the selection painter over them, each
    // tile's transition button over the painter.
    scrollArea->selectionPainter()->raise();
    for (SimpleTimelineClipWidget *tile : qAsConst(graphicTiles))
        tile->raiseTransitionButton();
}

void SimpleTimelineWidget::Private::invalidateTimeStamps()
{
    // Stale stamps are recomputed on the timer, once per burst of edits; computeTimestamps can
    // also be called directly when they are needed now.
    timeStampsValid = false;
    timeStampsTimer.start();
}

Time SimpleTimelineWidget::Private::contentStart(const SimpleTimelineClipWidget *tile) const
{
    if (tile->isAudioTile() && tile->isLoop())
        return Time();
    return tile->visibleStart();
}

Time SimpleTimelineWidget::Private::contentEnd(const SimpleTimelineClipWidget *tile) const
{
    if (tile->isAudioTile() && tile->isLoop())
        return document() ? document()->graphicalDuration() : Time();
    return tile->visibleEnd();
}

// Collects the visible start of every graphic tile plus the film's end and sorts them, since hash
// order is arbitrary: starts 9, 0 and 5 s with a 12 s film give [0, 5, 9, 12]. It also tells each
// tile whether a clip follows it, by comparing its end with the film's end. Returns at once while
// the stamps are valid.
void SimpleTimelineWidget::Private::computeTimestamps()
{
    if (timeStampsValid)
        return;
    const Time film = document() ? document()->graphicalDuration() : Time();
    timeStamps.clear();
    timeStamps.reserve(graphicTiles.size() + 1);
    for (SimpleTimelineClipWidget *tile : qAsConst(graphicTiles)) {
        timeStamps.append(tile->visibleStart());
        tile->setHasNextClip(tile->end() != film);
    }
    timeStamps.append(film);
    std::sort(timeStamps.begin(), timeStamps.end());
    timeStampsValid = true;
}

// Pushes the stamps to the container and the slider, then sizes the audio tiles to the graphic
// slots the slider draws, since the audio row is laid out in tile slots rather than in time.
void SimpleTimelineWidget::Private::onUpdateTimestampsTimerTimeout()
{
    computeTimestamps();
    container->setTimeStamps(timeStamps);
    slider->setTimeStamps(timeStamps, slider->timeSliderPosition());

    // The first looped tile met in hash order decides the layout; dragging in the audio row is off
    // while one exists.
    SimpleTimelineClipWidget *looped = nullptr;
    for (SimpleTimelineClipWidget *tile : qAsConst(audioTiles)) {
        if (tile->isLoop()) {
            looped = tile;
            break;
        }
    }
    audioRow->setDragEnabled(!looped);
    // One graphic slot is a tile plus its spacing; total is the width of all graphic slots.
    const int step = slider->tileWidth() + slider->tileSpacing();
    const int spacing = slider->tileSpacing();
    const int total = graphicTiles.size() * step;
    bool changed = false;
    // A looped clip hides every other audio tile and spans all graphic slots, at least one: four
    // tiles with a step of 110 give 440.
    if (looped) {
        for (SimpleTimelineClipWidget *tile : qAsConst(audioTiles)) {
            if (tile->isHidden() != (tile != looped)) {
                tile->setVisible(tile == looped);
                changed = true;
            }
        }
        const int width = std::max(total, step);
        if (looped->width() != width || looped->minimumWidth() != width) {
            looped->setFixedWidth(width);
            changed = true;
        }
    } else {
        for (SimpleTimelineClipWidget *tile : qAsConst(audioTiles)) {
            const int x0 = slider->xOfTime(tile->position());
            int x1 = slider->xOfTime(tile->end());
            int width = step;
            // A tile starting inside the graphic slots is cut at their end; one starting beyond
            // them gets one slot. With total 440, x0 100 and x1 600 the width is 340, then 330
            // after a spacing of 10; a tile at x 500 gets 110 - 10 = 100. Widths never go below
            // zero.
            if (x0 < total) {
                x1 = std::min(x1, total);
                width = x1 - x0;
            }
            width = std::max(0, width - spacing);
            if (tile->minimumWidth() != width || tile->maximumWidth() != width) {
                tile->setFixedWidth(width);
                changed = true;
            }
            if (tile->isHidden()) {
                tile->show();
                changed = true;
            }
        }
    }
    // The overlay is refreshed only when some tile changed size or visibility.
    if (!changed)
        return;
    if (blurOverlay->isVisible())
        invalidateBlur();
    qCDebug(lcSimpleTimeline) << "Audio widgets relayouted";
}

void SimpleTimelineWidget::Private::select(SimpleTimelineClipWidget *tile, bool focus)
{
    // The group is told only about a real change, so reselecting the same tile sends no second
    // selectionChanged.
    if (scrollArea->group()->selection() != tile)
        scrollArea->group()->setSelection(tile);
    if (tile && focus)
        tile->setFocus();
}

void SimpleTimelineWidget::Private::sheduleSelect(SimpleTimelineClipWidget *tile)
{
    // A null tile, or any tile once a placement has selected its first dropped clip, cancels
    // whatever was pending instead.
    if (!tile || (placing && firstDroppedSelected)) {
        selectionTimer.stop();
        clipStartTimer.stop();
        clipToSelectLater.clear();
        selectingShownProject = false;
        return;
    }
    // The same tile already pending does not restart the timer.
    if (tile == clipToSelectLater)
        return;
    // A pending jump to the old selection's start is dropped; processing the new one jumps to its
    // start anyway.
    clipStartTimer.stop();
    clipToSelectLater = tile;
    selectingShownProject = false;
    qCDebug(lcSimpleTimeline) << "Schedule select later:" << tile;
    selectionTimer.start();
}

void SimpleTimelineWidget::Private::processSheduledSelection()
{
    selectionTimer.stop();
    clipStartTimer.stop();
    if (!clipToSelectLater)
        return;
    // The first selection a placement processes fixes its choice; the document's durations are
    // brought up to date before the playhead is moved to that clip.
    if (placing && !firstDroppedSelected) {
        firstDroppedSelected = true;
        if (Document *doc = document())
            doc->updateDurations();
    }
    SimpleTimelineClipWidget *tile = clipToSelectLater;
    const bool shownProject = selectingShownProject;
    selectingShownProject = false;
    // A project just shown stands at its start. A position set since then, by a seek in the
    // player or a move of the playhead, is the user's: it stays, and so does the clip under it
    // that the move selected.
    if (shownProject && slider->timeSliderPosition() != Time()) {
        qCDebug(lcSimpleTimeline) << "Position moved since the project was shown, keep it:"
                                  << slider->timeSliderPosition();
        // Only an empty selection takes the first clip; the one picked by the user's move stays.
        if (!selectedClipWidget())
            select(tile, true);
        clipToSelectLater.clear();
        return;
    }
    qCDebug(lcSimpleTimeline) << "Process sheduled select. New selection:" << tile;
    select(tile, true);
    clipToSelectLater.clear();
    gotoSelectedClipStart();
}

void SimpleTimelineWidget::Private::gotoSelectedClipStart()
{
    // Both timers are stopped so a pending selection or jump cannot move the playhead again after
    // this.
    selectionTimer.stop();
    clipStartTimer.stop();
    SimpleTimelineClipWidget *tile = selectedClipWidget();
    if (!tile)
        return;
    // The stamps are refreshed now so the slider knows the latest clips before it is set; an
    // unchanged position is not set again, which spares the player a seek.
    onUpdateTimestampsTimerTimeout();
    const Time start = contentStart(tile);
    if (slider->timeSliderPosition() == start)
        return;
    qCDebug(lcSimpleTimeline) << "Sync player pos with clip start:" << tile;
    slider->setTimeValue(start);
}

void SimpleTimelineWidget::Private::ensureSelectionVisible()
{
    // Scrolling is held back during a placement; the first dropped clip is brought into view by
    // later calls.
    if (placing)
        return;
    SimpleTimelineClipWidget *tile = selectedClipWidget();
    if (!tile)
        return;
    // A new audio tile may still be zero wide until the stamps timer fires, so the timer is run
    // now and the row resized before visibility is measured.
    if (tile->isAudioTile() && timeStampsTimer.isActive()) {
        timeStampsTimer.stop();
        onUpdateTimestampsTimerTimeout();
        audioRow->resize(audioRow->sizeHint());
    }
    if (!scrollArea->isWidgetVisible(tile))
        scrollArea->ensureWidgetVisible(tile);
}

void SimpleTimelineWidget::Private::onSelectionChanged(AbstractClipWidgetPtr widget)
{
    DocClipPtr clip;
    if (auto *tile = qobject_cast<SimpleTimelineClipWidget *>(widget.data())) {
        qCDebug(lcSimpleTimeline) << "emit Timeline::selectionChanged(" << tile << ")";
        // The restack follows every new selection, so the selection painter and transition buttons
        // end up above the tiles again.
        restackTimer.start();
        clip = tile->docClip();
    } else {
        qCDebug(lcSimpleTimeline) << "emit Timeline::selectionChanged(nullptr)";
    }
    // A null clip is emitted when nothing, or no simple tile, is selected.
    emit owner->selectionChanged(clip);
}

void SimpleTimelineWidget::Private::connectSliderToPlayer()
{
    Player *player = pagePlayer();
    if (!player || playerConnected)
        return;
    playerConnected = true;
    connect(slider, &TimeSlider::timeSliderPressed, player, &Player::onSliderPressed);
    connect(slider, &TimeSlider::timeSliderReleased, player, &Player::onSliderReleased);
    connect(slider, &TimeSlider::timeSliderMoved, player, &Player::onSliderMoved);
    connect(slider, &TimeSlider::timeValueChanged, player, &Player::onSliderValueChanged);
    // The player's position is followed while a project is shown; the window (and so the
    // player) may come after the first project.
    connect(player, &Player::sliderPosChanged, this, [this](const Time &position) {
        if (document())
            onPlayerSliderPosChanged(position);
    });
}

void SimpleTimelineWidget::Private::onPlayerSliderPosChanged(const Time &position)
{
    // While the user holds the handle, the player's echo does not move it. Otherwise the handle
    // jumps without animation and the animation setting is restored afterwards.
    if (!slider->posHandle()->isDown()) {
        const bool animated = slider->isHandleAnimated();
        slider->setHandleAnimated(false);
        slider->setTimeValueSilently(position);
        slider->setHandleAnimated(animated);
    }
    // The position moves the handle only; the selection stays, in property page mode and during a
    // placement.
    if (propertyPageMode || placing)
        return;
    if (commands.isAudioSilenceChangeActive()) {
        // While the silence in front of an audio clip is being dragged, only the handle is kept in
        // view, with 50-pixel margins; the selection does not follow.
        scrollArea->QScrollArea::ensureWidgetVisible(slider->posHandle(), 50, 50);
        return;
    }
    // The graphic tile under the position, in position order; where a transition overlaps two
    // clips the later one wins, so that the choice is the same on every run.
    Document *doc = document();
    SimpleTimelineClipWidget *found = nullptr;
    if (doc) {
        const QStringList order = doc->sortedClipsOfTrack(doc->mainVideoTrack(false));
        for (auto it = order.crbegin(); it != order.crend() && !found; ++it) {
            SimpleTimelineClipWidget *tile = graphicTiles.value(*it);
            if (tile && tile->position() <= position && position < tile->end())
                found = tile;
        }
    }
    SimpleTimelineClipWidget *selected = selectedClipWidget();
    // A selected audio tile keeps the selection while the position is within its content: a clip
    // spanning 2 to 10 s holds it at 5 s even when a graphic tile lies under that point.
    const bool audioHolds = selected && selected->isAudioTile() &&
                            contentStart(selected) <= position && position < selected->end();
    if (selected && (selected == found || audioHolds)) {
        qCDebug(lcSimpleTimeline) << "Player pos changed" << position
                                  << ", clip is already selected:" << selected;
        return;
    }
    // With no graphic tile under the position, for example past the film's end, the current
    // selection stays.
    if (!found) {
        qCDebug(lcSimpleTimeline) << "Player pos changed" << position
                                  << ", no video clips was found. Current selection:" << selected;
        return;
    }
    qCDebug(lcSimpleTimeline) << "Player pos changed" << position << ", new selection:" << found;
    select(found, false);
}

// Plays the part of the film around the tile's right transition: from a lead before the transition
// starts to a tail after the clip ends, kept within the clip's visible start and the film's end. A
// clip ending at 10 s with a 1 s transition, a 2 s lead, a 1 s tail and a 20 s film plays 7 to 11
// s. Nothing plays without a transition that overlaps a clip.
void SimpleTimelineWidget::Private::previewTransition(SimpleTimelineClipWidget *tile)
{
    Document *doc = document();
    Player *player = pagePlayer();
    if (!tile || !doc || !player)
        return;
    const TransitionInfo info = SimpleTimelineNavigator::rightTransition(tile->docClip());
    if (info.duration <= Time() || info.overlappedClipUuid.isEmpty())
        return;
    const VorStyle *style = VorStyle::instance();
    const Time lead = Time::fromMsec(style->metric(kPagePreviewLeadMetric));
    const Time tail = Time::fromMsec(style->metric(kPagePreviewTailMetric));
    const Time from = std::max(tile->visibleStart(), tile->end() - info.duration - lead);
    const Time to = std::min(tile->end() + tail, doc->graphicalDuration());
    if (from < to)
        player->playRange(from, to);
}

void SimpleTimelineWidget::Private::onDragParamsChanged(const DragParams &params)
{
    DndVisualizer *visualizer = pageDndVisualizer();
    if (!visualizer)
        return;
    Player *player = pagePlayer();
    // Any drag pauses the player; a drag not coming from the library shows no drop indicator.
    if (params.dragType != DndVisualizer::DragFromLibrary) {
        if (player)
            player->setState(Player::Paused);
        visualizer->hideDropIndicator();
        return;
    }
    if (player)
        player->setState(Player::Paused);
    const int h = VorStyle::instance()->metric(kPageIndicatorMetric) / 2;
    SimpleTimelineTrackWidget *row = nullptr;
    QMargins margins;
    // The indicator frames an empty row only: the graphic row for a drag with graphic items, else
    // the audio row for one with audio. A row that already has tiles takes its drops through its
    // own drop target.
    if (params.hasGraphic && graphicTiles.isEmpty()) {
        row = graphicRow;
        margins =
            QMargins(h, VorStyle::instance()->margins(kPageGraphicMargins).top() - 4 * h, h, -h);
    } else if (params.hasAudio && audioTiles.isEmpty()) {
        row = audioRow;
        margins = QMargins(h, -h, h, h);
    }
    if (!row)
        return;
    // The row's visible part is mapped to screen coordinates; a row scrolled fully out of view
    // shows nothing.
    const QRect local = row->visibleRegion().boundingRect();
    if (local.isEmpty())
        return;
    DropIndicatorParams indicator;
    indicator.targetRect = QRect(row->mapToGlobal(local.topLeft()), local.size());
    indicator.margins = margins;
    indicator.shadeOutside = true;
    indicator.fillInside = false;
    visualizer->showDropIndicator(indicator);
}

void SimpleTimelineWidget::Private::onDropTargetGeometryChanged(const QRect &rect)
{
    // The container is resized first so a drop target that widened the row is part of the
    // scrollable area; a target wider than the viewport is not scrolled to.
    container->resize(container->sizeHint());
    if (rect.width() < scrollArea->viewport()->width())
        scrollArea->ensureRectVisible(rect);
}

void SimpleTimelineWidget::Private::onDndActivateProgressChanged(double progress)
{
    // The same progress fades the time stamps and blurs every graphic tile; onDocClipAdded gives
    // new tiles the current value.
    container->setTimeStampsFade(progress);
    for (SimpleTimelineClipWidget *tile : qAsConst(graphicTiles))
        tile->setBlurProgress(progress);
}

void SimpleTimelineWidget::Private::onBlurProgressChanged(double progress)
{
    // The overlay is shown when the progress leaves zero and hidden when it returns; on showing it
    // becomes the stack's current widget and the bar is raised over it.
    const bool visible = std::abs(progress) > kPageFuzz;
    if (visible != blurOverlay->isVisible()) {
        blurOverlay->setVisible(visible);
        if (visible) {
            stack->setCurrentWidget(blurOverlay);
            scrollBar->raise();
        }
    }
    if (!visible)
        return;
    // Adding one before comparing lets qFuzzyCompare work near zero, where it would treat any two
    // tiny values as different; equal opacities are not set again.
    if (!qFuzzyCompare(progress + 1.0, blurOverlay->opacity() + 1.0))
        blurOverlay->setOpacity(progress);
}

void SimpleTimelineWidget::Private::invalidateBlur()
{
    blurOverlay->invalidate();
}

void SimpleTimelineWidget::Private::onCaptionChanged(SimpleTimelineClipWidget *tile)
{
    tile->update();
    // The caption page is open over the blurred storyboard, whose pictures were taken before.
    if (blurOverlay->isVisible() && tile == selectedClipWidget())
        invalidateBlur();
}

void SimpleTimelineWidget::Private::setMaintenanceMode(bool on)
{
    // The filter's tooltip shows the state dump, but an empty text while a drag is active.
    if (on && !tooltipFilter) {
        tooltipFilter = new VorTooltipEventFilter(owner, [this](const QPoint &) {
            return std::abs(animation->dndActivateProgress()) <= kPageFuzz ? stateDump()
                                                                           : QString();
        });
        owner->installEventFilter(tooltipFilter);
    } else if (!on && tooltipFilter) {
        owner->removeEventFilter(tooltipFilter);
        // Deleting through the guarded pointer also nulls it, so a later switch on installs a new
        // filter.
        delete tooltipFilter.data();
    }
}

QString SimpleTimelineWidget::Private::stateDump() const
{
    Document *doc = document();
    if (!doc)
        return QStringLiteral("No document");
    QString text;
    QDebug dbg(&text);
    dbg.noquote().nospace();
    dbg << "Aspect:\t\t\t" << doc->aspectRatio() << "\nTotalDuration:\t\t"
        << doc->totalDuration().toDebugString() << "\nGraphicalDuration:\t"
        << doc->graphicalDuration().toDebugString() << "\n---"
        << "\nTracks:";
    const QStringList tracks = doc->trackUuidsByIndex();
    // Tracks are listed from the highest index down; uuids are cut to 12 characters, and a clip
    // listed for a track but missing from the document is flagged instead of dereferenced.
    for (int index = tracks.size() - 1; index >= 0; --index) {
        const QString &track = tracks.at(index);
        const QStringList clips = doc->sortedClipsOfTrack(track);
        dbg << "\n\t" << index << ". Type:" << doc->trackType(track)
            << ", clips count: " << clips.size();
        for (int i = 0; i < clips.size(); ++i) {
            const QSharedPointer<DocClip> clip = doc->clip(clips.at(i));
            if (!clip) {
                dbg << "\n\t" << i << ". INVALID STATE! DocClip not found in document!"
                    << clips.at(i);
                continue;
            }
            dbg << "\n\t\t" << i << ". uuid: " << clips.at(i).left(12) << "..."
                << ",\tpos: " << clip->position().toDebugString()
                << ",\tdur: " << clip->duration().toDebugString() << ",\ttype: " << clip->type();
        }
    }
    return text;
}

void SimpleTimelineWidget::Private::setUsed(const QString &libraryUuid, bool used)
{
    Document *doc = document();
    MediaLibraryModel *model = doc ? doc->mediaLibraryModel() : nullptr;
    if (!model || libraryUuid.isEmpty())
        return;
    const QModelIndex index = model->indexOfUuid(libraryUuid);
    // The model is written only when the mark actually changes.
    if (index.isValid() && index.data(kPageUsedRole).toBool() != used)
        model->setData(index, used, kPageUsedRole);
}

// Counts the clips per library item. A positive delta records the clip's item once, so a second
// add of the same clip is ignored; a negative delta acts only on a recorded clip. Two clips from
// one item give 2; deleting one leaves it used, deleting the other removes the count and clears
// the mark. While loading, counts are kept but the model is not written.
void SimpleTimelineWidget::Private::countLibraryUse(const QString &clipUuid, int delta)
{
    QString library;
    if (delta > 0) {
        Document *doc = document();
        const QSharedPointer<DocClip> clip = doc ? doc->clip(clipUuid) : nullptr;
        if (!clip || clipLibrary.contains(clipUuid))
            return;
        library = clip->libraryUuid();
        clipLibrary.insert(clipUuid, library);
    } else {
        if (!clipLibrary.contains(clipUuid))
            return;
        library = clipLibrary.take(clipUuid);
    }
    int &count = libraryUse[library];
    count += delta;
    if (count <= 0)
        libraryUse.remove(library);
    if (!loading)
        setUsed(library, count > 0);
}

void SimpleTimelineWidget::Private::resortRow(SimpleTimelineTrackWidget *row,
                                              const QString &trackUuid)
{
    Document *doc = document();
    const auto &tiles = row == graphicRow ? graphicTiles : audioTiles;
    QLayout *layout = row->layout();
    if (!doc || !layout)
        return;
    // The tiles as the row shows them, against the clips' order now; only tiles out of place
    // are moved, so that a shift that keeps the order costs one pass.
    QList<SimpleTimelineClipWidget *> shown;
    for (int i = 0; i < layout->count(); ++i) {
        if (auto *tile = qobject_cast<SimpleTimelineClipWidget *>(layout->itemAt(i)->widget())) {
            if (doc->trackOfClip(tile->clipUuid()) == trackUuid)
                shown.append(tile);
        }
    }
    QList<SimpleTimelineClipWidget *> wanted;
    for (const QString &uuid : doc->sortedClipsOfTrack(trackUuid)) {
        if (SimpleTimelineClipWidget *tile = tiles.value(uuid))
            wanted.append(tile);
    }
    if (shown == wanted)
        return;
    // Each wanted tile, in document order, is handed to the row's move handler, which places it by
    // the clip's current order.
    for (SimpleTimelineClipWidget *tile : qAsConst(wanted))
        row->onDocClipMoved(tile);
}

// ---------------------------------------------------------------------------------------------
// Document hooks

void SimpleTimelineWidget::onDocumentChanged(Document *document)
{
    qCInfo(lcSimpleTimeline) << "Timeline: document change";
    // A running placement is stopped first, so its macro is closed on the project it belongs to
    // and no more clips go into the wrong one.
    d->abandonPlacement();
    d->clearRows();
    d->clipLibrary.clear();
    d->libraryUse.clear();
    d->navigator.setDocument(document);
    d->commands.setDocument(document);
    if (!document) {
        d->sheduleSelect(nullptr);
        return;
    }
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    // For a document of another type or one failing its check, the page stays empty although the
    // navigator and commands already hold it.
    if (document->docType() != Enums::Simple) {
        qCWarning(lcSimpleTimeline) << "DocType != Simple";
        if (ui)
            ui->showInvalidDocumentMessage();
        return;
    }
    if (!document->checkIsValid()) {
        qCWarning(lcSimpleTimeline) << "document->checkIsValid() returned false";
        if (ui)
            ui->showInvalidDocumentMessage();
        return;
    }
    d->loading = true;
    SimpleTimelineClipWidget *first = nullptr;
    // Tracks are walked by index; first becomes the first tile found on a video track, which can
    // only be a main video track clip since other video tracks get no tile.
    for (const QString &track : document->trackUuidsByIndex()) {
        const bool video = document->trackType(track) == Enums::VideoTrack;
        for (const QString &uuid : document->sortedClipsOfTrack(track)) {
            if (!document->clip(uuid)) {
                qCCritical(lcSimpleTimeline)
                    << "Invalid document state: nullprt returned for clip:" << uuid
                    << "track:" << track;
                continue;
            }
            onDocClipAdded(uuid, track);
            if (!first && video)
                first = d->graphicTiles.value(uuid);
        }
    }
    d->loading = false;
    qCInfo(lcSimpleTimeline) << "Clips loaded";
    d->connectSliderToPlayer();
    // The order matters: sheduleSelect clears selectingShownProject, so the flag is set after it.
    d->sheduleSelect(first);
    d->selectingShownProject = first != nullptr;
}

void SimpleTimelineWidget::onDocGraphicalDurationChanged(const Time &)
{
    // A looped audio tile spans the whole film, so its length follows the graphical duration.
    for (SimpleTimelineClipWidget *tile : qAsConst(d->audioTiles))
        tile->onDocumentDurationChanged();
    d->invalidateTimeStamps();
}

void SimpleTimelineWidget::onDocClipAdded(const QString &clipUuid, const QString &trackUuid)
{
    // d is null once the destructor has run, and the document may be gone.
    Document *doc = d ? d->document() : nullptr;
    if (!doc)
        return;
    // Library use is counted for every clip, also those on tracks that get no tile.
    d->countLibraryUse(clipUuid, 1);
    const int kind = d->rowOf(trackUuid);
    if (kind < 0)
        return;
    // The row index is the clip's place in the track's time order.
    const int index = doc->sortedClipsOfTrack(trackUuid).indexOf(clipUuid);
    if (index < 0) {
        qCCritical(lcSimpleTimeline)
            << "Invalid document state: clip is not found in ordered clips list. Clip:" << clipUuid
            << "track:" << trackUuid;
        return;
    }
    const QSharedPointer<DocClip> clip = doc->clip(clipUuid);
    if (!clip) {
        qCCritical(lcSimpleTimeline)
            << "Invalid document state: nullptr returned for clip:" << clipUuid
            << "track:" << trackUuid;
        return;
    }
    qCDebug(lcSimpleTimeline) << "Insert" << clip->type() << "at" << index
                              << "isInsidePlaceOnTimeline:" << d->placing
                              << "groupStarted:" << d->commands.isGroupActive();
    SimpleTimelineClipWidget *tile = nullptr;
    if (kind == SimpleTimelineTrackWidget::GraphicRow) {
        tile = new SimpleTimelineClipWidget(doc, clip, d->graphicRow, d->container);
        // A tile already held for this uuid is deleted and replaced.
        delete d->graphicTiles.value(clipUuid);
        d->graphicTiles.insert(clipUuid, tile);
        d->graphicRow->onDocClipAdded(index, tile);
        // Connections use d as context, so they end with the Private object.
        connect(tile, &SimpleTimelineClipWidget::transitionPreviewClicked, d,
                [this, tile] { d->previewTransition(tile); });
        connect(tile, &SimpleTimelineClipWidget::thumbGeneratingDone, d, [this, tile] {
            if (d->blurOverlay->isVisible() && tile->isChecked())
                d->invalidateBlur();
        });
        // A tile added during a drag joins the current blur right away.
        tile->setBlurProgress(d->animation->dndActivateProgress());
        d->updateGraphicHint();
    } else {
        tile = new SimpleTimelineClipWidget(doc, clip, d->audioRow, nullptr);
        delete d->audioTiles.value(clipUuid);
        d->audioTiles.insert(clipUuid, tile);
        // Until the time stamps give it its width, the tile takes none of the row's room.
        tile->setFixedWidth(0);
        d->audioRow->onDocClipAdded(index, tile);
        d->updateAudioHint();
    }
    connect(tile, &AbstractClipWidget::closeClicked, d,
            [this, tile] { d->onClipDeleteClicked(tile); });
    connect(tile, &SimpleTimelineClipWidget::showPropertyPageRequest, this,
            &AbstractTimelineWidget::showPropertyPageRequest);
    connect(tile, &SimpleTimelineClipWidget::changeClipPropertyRequest, this,
            &SimpleTimelineWidget::changeClipProperty);
    d->scrollArea->group()->registerClipWidget(tile);
    d->restackTimer.start();
    d->invalidateTimeStamps();
    // No tile is picked during a load or for a silence clip. During a placement each new tile is
    // offered, and sheduleSelect keeps the first; otherwise a tile is offered only when none is
    // pending, so the first tile of a burst of adds wins.
    if (!d->loading && tile->libraryUuid() != kPageSilenceUuid &&
        (d->placing || !d->clipToSelectLater))
        d->sheduleSelect(tile);
}

void SimpleTimelineWidget::onDocClipDeleted(const QString &clipUuid, const QString &trackUuid)
{
    // The count is dropped before anything else, also for clips whose track has no tile.
    d->countLibraryUse(clipUuid, -1);
    const int kind = d->rowOf(trackUuid);
    if (kind < 0)
        return;
    qCDebug(lcSimpleTimeline) << "Remove clip";
    SimpleTimelineClipWidget *tile = nullptr;
    if (kind == SimpleTimelineTrackWidget::GraphicRow) {
        tile = d->graphicTiles.take(clipUuid);
        if (tile)
            d->graphicRow->removeClipWidget(tile);
        d->updateGraphicHint();
    } else {
        tile = d->audioTiles.take(clipUuid);
        if (tile)
            d->audioRow->removeClipWidget(tile);
        d->updateAudioHint();
    }
    if (tile) {
        // The tile may be the one whose close button or key asked for the delete, still inside
        // its own handler: it leaves the selection and the schedule now and is deleted later.
        if (d->scrollArea->group()->selection() == tile)
            d->scrollArea->group()->setSelection(nullptr);
        if (d->clipToSelectLater == tile)
            d->sheduleSelect(nullptr);
        tile->hide();
        tile->deleteLater();
        // Outside an undo group the current selection is scheduled again, so the playhead returns
        // to its start after the removal; with none selected anything pending is cancelled.
        if (!d->commands.isGroupActive())
            d->sheduleSelect(d->selectedClipWidget());
    }
    d->invalidateTimeStamps();
}

void SimpleTimelineWidget::onDocClipPropertyChanged(const QString &clipUuid, const QString &key,
                                                    const QVariant &value)
{
    SimpleTimelineClipWidget *tile = d->clipWidget(clipUuid);
    // Clips without a tile are only followed for captions.
    if (!tile) {
        // A caption is a clip of its own, shown on its owner's tile: the tile follows its text.
        if (key == ClipProperties::Html) {
            for (SimpleTimelineClipWidget *owner : qAsConst(d->graphicTiles)) {
                if (owner->captionClipUuid() == clipUuid)
                    d->onCaptionChanged(owner);
            }
        }
        return;
    }
    tile->onClipPropertyChanged(key, value);
    if (key == ClipProperties::TextEffects)
        d->onCaptionChanged(tile);
    const bool pos = key == ClipProperties::ClipPos;
    // Position, loop and timing changes move the tiles' starts or ends, so the stamps are stale.
    if (pos || key == ClipProperties::Loop || ClipProperties::isTimingProperty(key))
        d->invalidateTimeStamps();
    // Announcing the selection again lets the page list be rebuilt: allowedPages offers the audio
    // page only for a clip that is not reversed.
    if (key == ClipProperties::Reverse)
        d->onSelectionChanged(tile);
    // Speed and rotation change the selected tile's picture, which the overlay shows.
    if ((key == ClipProperties::Speed || key == ClipProperties::RotateFlip) &&
        tile == d->selectedClipWidget() && d->blurOverlay->isVisible())
        d->invalidateBlur();
    if (!pos)
        return;
    // The row keeps its order through every step of an edit, so that the tiles never stand in
    // an order the clips do not have.
    d->rowFor(tile)->onDocClipMoved(tile);
    // Inside an undo group the remaining steps wait until the whole edit is done.
    if (d->commands.isGroupActive())
        return;
    if (tile == d->selectedClipWidget())
        d->clipStartTimer.start();
    d->visibilityTimer.start();
}

void SimpleTimelineWidget::onDocClipsShifted(const ClipShift &shift)
{
    Document *doc = d ? d->document() : nullptr;
    if (!doc)
        return;
    // The set holds the shift's own track when it has tiles plus the track of every moved clip
    // that has a tile; each track is resorted once.
    QSet<QString> tracks;
    if (d->rowOf(shift.trackUuid) >= 0)
        tracks.insert(shift.trackUuid);
    for (const auto &moved : shift.along) {
        if (d->clipWidget(moved.first))
            tracks.insert(doc->trackOfClip(moved.first));
    }
    if (tracks.isEmpty())
        return;
    for (const QString &track : qAsConst(tracks)) {
        const int kind = d->rowOf(track);
        if (kind >= 0)
            d->resortRow(
                kind == SimpleTimelineTrackWidget::GraphicRow ? d->graphicRow : d->audioRow, track);
    }
    d->invalidateTimeStamps();
    // Inside an undo group the playhead and scrolling wait for the group's last step.
    if (d->commands.isGroupActive())
        return;
    if (d->selectedClipWidget())
        d->clipStartTimer.start();
    d->visibilityTimer.start();
}

// ---------------------------------------------------------------------------------------------
// Page hooks

void SimpleTimelineWidget::retranslate()
{
    d->container->retranslate();
    for (SimpleTimelineClipWidget *tile : qAsConst(d->graphicTiles))
        tile->retranslate();
    for (SimpleTimelineClipWidget *tile : qAsConst(d->audioTiles))
        tile->retranslate();
}

void SimpleTimelineWidget::applyStyle()
{
    PageWithToolbar::applyStyle();
    // Without d only the base page's style is applied.
    if (!d)
        return;
    const VorStyle *style = VorStyle::instance();
    d->scrollArea->applyStyle();
    d->animation->applyStyle();
    d->graphicRow->setContentsMargins(style->margins(kPageGraphicMargins));
    d->graphicRow->applyStyle();
    for (SimpleTimelineClipWidget *tile : qAsConst(d->graphicTiles))
        tile->applyStyle();
    const int gap = style->metric(kPageRowGapMetric);
    d->rowSpacer->changeSize(0, gap, QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (Style *programStyle = Style::instance())
        programStyle->setupScrollBar(d->scrollBar, true, false);
    // The bar is as high as the gap between the rows, so relayout can place it exactly in that
    // gap.
    d->scrollBar->setFixedHeight(gap);
    const QMargins audio = style->margins(kPageAudioMargins);
    d->audioRow->setContentsMargins(audio);
    // The audio row is one audio tile high plus its margins.
    d->audioRow->setFixedHeight(style->size(kPageAudioTileSize).height() + audio.top() +
                                audio.bottom());
    d->audioRow->applyStyle();
    for (SimpleTimelineClipWidget *tile : qAsConst(d->audioTiles))
        tile->applyStyle();
    d->container->applyStyle();
    d->relayout();
    const QMargins graphic = style->margins(kPageGraphicMargins);
    // The page fits the toolbar, the graphic margins, the bar and the audio row, plus a whole
    // graphic tile at most and half a tile at least: a base of 200 and a tile of 120 give 260 to
    // 320.
    const int base = style->metric(kPageToolbarHeightMetric) + graphic.top() + graphic.bottom() +
                     d->scrollBar->height() + d->audioRow->height();
    const int tile = style->size(kPageGraphicTileSize).height();
    setMaximumHeight(base + tile);
    setMinimumHeight(base + tile / 2);
}

// ---------------------------------------------------------------------------------------------
// Placing library items

void SimpleTimelineWidget::placeOnTimeline(const QObject *mimeData, int index)
{
    const auto *data = qobject_cast<const QMimeData *>(mimeData);
    // Data without a library item list, or with an empty one, only ends the drag's visuals.
    const QList<LibraryItemRef> refs = data && MimeData::hasFormat(data, MimeData::LibraryItemList)
                                           ? MimeData::decodeLibraryItems(data)
                                           : QList<LibraryItemRef>();
    if (refs.isEmpty()) {
        d->endDragVisuals();
        return;
    }
    // The drop's data lives only as long as the drop: a later placement keeps its items.
    if (d->deferWhilePlacing([this, refs, index] { d->placeItems(refs, index); }))
        return;
    d->placeItems(refs, index);
}

void SimpleTimelineWidget::Private::endDragVisuals()
{
    graphicRow->finishDrop();
    audioRow->finishDrop();
    if (DndVisualizer *visualizer = pageDndVisualizer())
        visualizer->resetDragParams();
}

bool SimpleTimelineWidget::Private::deferWhilePlacing(std::function<void()> action)
{
    // Returns false when nothing is placing, so the caller runs the action itself.
    if (!placing)
        return false;
    afterPlacement.append(std::move(action));
    return true;
}

void SimpleTimelineWidget::Private::placeItems(const QList<LibraryItemRef> &refs, int index)
{
    Document *doc = document();
    if (!doc) {
        endDragVisuals();
        return;
    }
    const int count = refs.size();
    // A negative index means after the selected tile in its own row: a selection at 3 gives 4.
    // With no selection it stays -1 and the items are appended.
    if (index < 0) {
        if (SimpleTimelineClipWidget *selected = selectedClipWidget()) {
            const int place = rowFor(selected)->indexOf(selected);
            if (place >= 0)
                index = place + 1;
        }
    }
    TraceLogger trace(
        QStringLiteral("Begin drop on timeline. Items: %1, drop at: %2").arg(count).arg(index),
        "SimpleTimelineWidget::placeOnTimeline", lcSimpleTimeline(), QtInfoMsg);
    // The drag is over once the drop is taken; its parameters are reset before the long work
    // starts.
    if (DndVisualizer *visualizer = pageDndVisualizer())
        visualizer->resetDragParams();

    // The items are read from the library here, on its own thread; the worker gets copies.
    auto run = std::make_shared<PlacementRun>();
    run->refs = refs;
    run->items.reserve(count);
    MediaLibraryModel *media = doc->mediaLibraryModel();
    for (const LibraryItemRef &ref : refs) {
        // Only visual and audio items are read from the model; any other type, and an item the
        // model no longer has, gets an empty item carrying the ref's uuid.
        MediaLibraryModel *model =
            Enums::isVisualClipType(Enums::ClipType(ref.type)) || ref.type == Enums::AudioClip
                ? media
                : nullptr;
        run->items.append(model ? model->itemByUuid(ref.uuid) : MediaLibraryItem());
        if (run->items.last().uuid.isEmpty())
            run->items.last().uuid = ref.uuid;
    }
    // The dialog and the current hook are taken into the run, so changing the hook mid-placement
    // does not affect it.
    run->dialog = progressDialog();
    run->hook = placementStepHook();

    Application *app = Application::instance();
    // The application is asked to hold document switches for the whole placement and is released
    // at the end.
    if (app)
        app->holdDocumentSwitch(true);
    beginPlacement(count);
    placement = run;
    placementIndex = index;
    placementCreated = 0;
    // The first item's type decides which row shows itself as being filled.
    const bool audio = refs.first().type == Enums::AudioClip;
    container->setAudioPlacing(audio);
    container->setGraphicPlacing(!audio);

    {
        // The guard, watcher and tick timer live only in this block, so input is free again before
        // the final clips are made.
        PlacementInputGuard guard(run->dialog);
        QFutureWatcher<bool> watcher;
        QTimer tick;
        tick.setInterval(kPlacementEstimateTickMs);
        bool shown = false;
        QElapsedTimer clock;
        clock.start();
        // The worker's queued wake-ups go to this Private object, and thus to the GUI thread.
        QObject *receiver = this;
        // The worker's hand-over only wakes this loop, which makes the clips.
        watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [run, receiver] {
            return placementTask(run, receiver, [] {});
        }));
        // One pass of the queue before the loop, without user input, lets pending painting and
        // layout run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        tick.start();
        // Each turn serves the events, then makes clips for a short while; with nothing
        // prepared it sleeps until the worker hands over, ends, or the estimate's tick comes.
        // User input waits until the progress dialog takes it.
        while (!watcher.future().isFinished() || hasPrepared()) {
            if (!shown) {
                showPlacementProgress(count, clock.elapsed());
                shown = run->dialogShown;
            }
            QEventLoop::ProcessEventsFlags flags =
                shown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
            // With nothing prepared the pass sleeps until an event comes: a wake-up, the tick, or
            // the worker's end through the watcher.
            if (!hasPrepared())
                flags |= QEventLoop::WaitForMoreEvents;
            QCoreApplication::processEvents(flags);
            // When placement no longer points at this run, another placement or a reset has taken
            // over and this one makes no more clips.
            if (placement != run)
                break;
            applyPrepared();
        }
        tick.stop();
        if (shown && run->dialog)
            run->dialog->finishProgress(kPlacementFinishDelayMs);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Only a run still current drains what is left in one go and closes its undo group.
    if (placement == run) {
        applyPrepared(true);
        endPlacement(count);
    }
    placement.reset();
    container->setAudioPlacing(false);
    container->setGraphicPlacing(false);
    updateGraphicHint();
    updateAudioHint();
    // What waited runs on later turns, the edits (asked for in this project) before a switch.
    if (!afterPlacement.isEmpty()) {
        // The queue is moved out and emptied before it is scheduled, and runs on a later turn once
        // this call has returned.
        const QVector<std::function<void()>> actions = std::move(afterPlacement);
        afterPlacement.clear();
        QTimer::singleShot(0, this, [actions] {
            for (const std::function<void()> &action : actions)
                action();
        });
    }
    if (app)
        app->holdDocumentSwitch(false);
}

void SimpleTimelineWidget::Private::showPlacementProgress(int count, qint64 elapsed)
{
    ProgressDialog *dialog = placement ? placement->dialog : nullptr;
    if (!dialog || placement->dialogShown)
        return;
    // Done are the items whose clips exist: the worker may run ahead of the GUI thread.
    const int n = std::min(int(placement->processed), placementCreated) + 1;
    // Nothing is shown once every item has a clip.
    if (n > count)
        return;
    // The total time is extrapolated from the items done so far: 120 ms for 3 of 30 items gives
    // 1200 ms, 1080 ms of which remain, enough to show the dialog. Right at the start elapsed is
    // near zero, so the estimate stays below the threshold.
    const qint64 estimate = qRound64(double(elapsed) / n * count);
    if (estimate - elapsed < kPlacementProgressMs)
        return;
    dialog->reset();
    dialog->setPauseButtonVisible(false);
    dialog->setMaximum(count);
    dialog->setTitle(trPlacement("Placing files..."));
    qCInfo(lcSimpleTimeline) << "Show progress for placeOnTimeline()";
    dialog->startProgress();
    placement->dialogShown = true;
}

void SimpleTimelineWidget::Private::beginPlacement(int count)
{
    // Nothing starts without a document or items, and endPlacement then finds placing false.
    if (!document() || count <= 0)
        return;
    placing = true;
    firstDroppedSelected = false;
    // Selections pending from before the drop are cancelled, so the placement's first new tile is
    // the one selected.
    selectionTimer.stop();
    clipStartTimer.stop();
    clipToSelectLater.clear();
    // Every clip of the drop goes into one undo group, named for one or more clips.
    commands.beginGroup(count == 1 ? QStringLiteral("Add clip") : QStringLiteral("Add clips"));
}

void SimpleTimelineWidget::Private::endPlacement(int count)
{
    // Also with the project gone meanwhile the placement ends, so that the page never stays in
    // it; the commands close the macro only on a project that still exists.
    if (count <= 0 || !placing)
        return;
    commands.endGroup();
    graphicRow->finishDrop();
    audioRow->finishDrop();
    selectionTimer.stop();
    clipStartTimer.stop();
    // When no new tile has been selected yet, the pending one is selected now, while placing is
    // still true so it counts as the drop's first.
    if (!firstDroppedSelected && document())
        processSheduledSelection();
    placing = false;
}

bool SimpleTimelineWidget::Private::hasPrepared() const
{
    // Nothing counts as prepared once the placement has ended or been abandoned.
    if (!placement || !placing)
        return false;
    QMutexLocker locker(&placement->lock);
    return !placement->ready.isEmpty();
}

void SimpleTimelineWidget::Private::applyPrepared(bool all)
{
    const std::shared_ptr<PlacementRun> run = placement;
    Document *doc = document();
    if (!run || !doc || !placing)
        return;
    // The flag is cleared before the list is drained, so a hand-over during this turn posts a
    // fresh wake-up rather than being lost.
    run->applyPending = false;
    Application *app = Application::instance();
    // A turn makes clips for a short while only, so that painting and the dialog keep up.
    QElapsedTimer turn;
    turn.start();
    for (;;) {
        PreparedClip prepared;
        {
            QMutexLocker locker(&run->lock);
            if (run->ready.isEmpty())
                return;
            prepared = run->ready.takeFirst();
        }
        QString track;
        // Visual clips go to the main video track and audio clips to the main audio track.
        if (Enums::isVisualClipType(prepared.type))
            track = doc->mainVideoTrack(true);
        else if (prepared.type == Enums::AudioClip)
            track = doc->mainAudioTrack(true);
        // An item gone from the library would fail the whole drop's step: it is left out.
        const MediaLibraryModel *model = app ? app->libraryModel(prepared.type) : nullptr;
        if (!track.isEmpty() &&
            (!model || model->itemByUuid(prepared.libraryUuid).type == Enums::UndefinedClip)) {
            qCWarning(lcSimpleTimeline)
                << "createClip() FAILED! Clip was not found in library" << prepared.libraryUuid;
        } else {
            // Any other kind gets no track, which the command refuses with its own line.
            commands.createClip(track, prepared, placementIndex);
            if (placementIndex >= 0)
                ++placementIndex;
        }
        // Items left out count as handled too, so the progress estimate still reaches the total.
        ++placementCreated;
        // The first new tile is the one selected, whatever else this turn adds after it.
        if (!firstDroppedSelected && clipToSelectLater)
            processSheduledSelection();
        // A normal turn stops once its time budget is spent, even with more prepared; with all set
        // it drains the list.
        if (!all && turn.elapsed() >= kPlacementTurnMs)
            return;
    }
}

void SimpleTimelineWidget::Private::abandonPlacement()
{
    if (!placing)
        return;
    qCWarning(lcSimpleTimeline) << "Placement abandoned: the project changed under it";
    if (placement) {
        // The worker sees the flag before its next item and stops; what it already handed over is
        // dropped.
        placement->abandoned = true;
        QMutexLocker locker(&placement->lock);
        placement->ready.clear();
    }
    // The macro belongs to the project being left and is closed there.
    commands.endGroup();
    // With placing false, hasPrepared and applyPrepared do nothing, and the placing loop merely
    // waits for the worker to end.
    placing = false;
}

void SimpleTimelineWidget::selectClip(const QString &clipUuid)
{
    SimpleTimelineClipWidget *selected = d->selectedClipWidget();
    // An empty uuid is the main window's way to clear the selection.
    if (clipUuid.isEmpty()) {
        if (selected)
            d->select(nullptr, false);
        return;
    }
    // The caller asks for a clip it does not know as selected: the selection is told again
    // instead of being left unannounced.
    if (selected && selected->clipUuid() == clipUuid) {
        d->onSelectionChanged(selected);
        return;
    }
    SimpleTimelineClipWidget *tile = d->clipWidget(clipUuid);
    if (!tile)
        return;
    d->select(tile, false);
    // A clip chosen from outside also brings the playhead to its start.
    d->gotoSelectedClipStart();
}

void SimpleTimelineWidget::onCurrentPageChanged(UiEnums::Page page)
{
    const int value = int(page);
    // The page is a property page when its value is non-zero and all its bits lie within
    // Prop_Mask; Page 0 and any value with other bits leave the mode.
    const bool mode = value != 0 && (value & ~int(UiEnums::Page::Prop_Mask)) == 0;
    if (mode == d->propertyPageMode)
        return;
    d->propertyPageMode = mode;
    // In property page mode the storyboard takes no input, the selection painter draws the
    // selection and the storyboard blurs; on leaving, focus goes back to the selected tile.
    d->container->setEnabled(!mode);
    d->scrollArea->setEnabled(!mode);
    d->scrollArea->selectionPainter()->setRenderSelection(mode);
    d->animation->setBlurred(mode);
    if (mode) {
        d->invalidateBlur();
    } else if (SimpleTimelineClipWidget *tile = d->selectedClipWidget()) {
        tile->setFocus();
    }
}

void SimpleTimelineWidget::setLibraryEmpty(bool empty)
{
    d->libraryEmpty = empty;
    d->container->setLibraryEmpty(empty);
}

UiEnums::Pages SimpleTimelineWidget::allowedPages() const
{
    using Page = UiEnums::Page;
    SimpleTimelineClipWidget *tile = d->selectedClipWidget();
    const QSharedPointer<DocClip> clip = tile ? tile->docClip() : nullptr;
    // No page is offered without a selected clip or when its file is missing.
    if (!clip || clip->isFileMissing())
        return Page::None;
    const UiEnums::Pages video = Page::Prop_General | Page::Prop_Trim | Page::Prop_Crop |
                                 Page::Prop_Text | Page::Prop_Filters | Page::Prop_Pip |
                                 Page::Prop_Stickers;
    switch (clip->type()) {
    case Enums::VideoClip:
        // The audio page is added for a video clip only when it has audio and is not reversed.
        return !clip->isReversed() && clip->hasAudio() ? video | Page::Prop_Audio : video;
    case Enums::AudioClip:
        // A looped audio clip has no silence page.
        return tile->isLoop() ? UiEnums::Pages(Page::Prop_Audio | Page::Prop_Trim)
                              : Page::Prop_Audio | Page::Prop_Trim | Page::Prop_AudioSilence;
    case Enums::PhotoClip:
        return Page::Prop_General | Page::Prop_Crop | Page::Prop_Text | Page::Prop_Filters |
               Page::Prop_Duration | Page::Prop_Motion | Page::Prop_Pip | Page::Prop_Stickers;
    case Enums::ColorClip:
        return Page::Prop_Text | Page::Prop_Filters | Page::Prop_Duration | Page::Prop_Pip |
               Page::Prop_Stickers;
    default:
        return Page::None;
    }
}

SimpleTimelineClipWidget *SimpleTimelineWidget::clipWidget(const QString &clipUuid) const
{
    return d->clipWidget(clipUuid);
}

SimpleTimelineClipWidget *SimpleTimelineWidget::selectedClipWidget() const
{
    return d->selectedClipWidget();
}

SimpleTimelineClipWidget *SimpleTimelineWidget::scheduledClipWidget() const
{
    // Null when no selection is pending.
    return d->clipToSelectLater;
}

bool SimpleTimelineWidget::isPropertyPageMode() const
{
    return d->propertyPageMode;
}

bool SimpleTimelineWidget::isPlacing() const
{
    return d->placing;
}

void SimpleTimelineWidget::setPlacementStepHook(std::function<void(int processed)> hook)
{
    // Takes effect from the next placement, which copies the hook; it is called on the worker
    // thread.
    placementStepHook() = std::move(hook);
}

void SimpleTimelineWidget::mousePressEvent(QMouseEvent *event)
{
    // The press is ignored by default so it reaches the parent. It is taken only in property page
    // mode, for a single press inside the overlay but outside the selected tile.
    event->ignore();
    if (!d->propertyPageMode || event->type() == QEvent::MouseButtonDblClick)
        return;
    SimpleTimelineClipWidget *selected = d->selectedClipWidget();
    if (!d->blurOverlay->isVisible() || !selected)
        return;
    const QRect overlay = d->blurOverlay->isVisible()
                              ? QRect(d->blurOverlay->mapToGlobal(QPoint()), d->blurOverlay->size())
                              : QRect();
    const QRect tileRect(selected->mapToGlobal(QPoint()), selected->size());
    if (overlay.isEmpty() || !overlay.contains(event->globalPos()) || tileRect.isEmpty() ||
        tileRect.contains(event->globalPos()))
        return;
    event->accept();
    QWidget *child = d->container->childAt(d->container->mapFromGlobal(event->globalPos()));
    // Walks up from the widget under the press until it finds a tile or reaches a direct child of
    // the container; a press between tiles selects nothing.
    while (child && !qobject_cast<SimpleTimelineClipWidget *>(child))
        child = child->parentWidget() == d->container ? nullptr : child->parentWidget();
    if (auto *tile = qobject_cast<SimpleTimelineClipWidget *>(child))
        d->select(tile, false);
}

// ---------------------------------------------------------------------------------------------
// Edit dispatch

namespace {

// Takes a Time as it is or converts the value to one; a value that does not convert gives a zero
// Time.
Time requestTime(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Time>())
        return value.value<Time>();
    QVariant copy = value;
    return copy.convert(qMetaTypeId<Time>()) ? copy.value<Time>() : Time();
}

} // namespace

void SimpleTimelineWidget::changeClipProperty(const QString &clipUuid, const QString &key,
                                              const QVariant &value)
{
    Document *doc = d ? d->document() : nullptr;
    if (!doc || !d)
        return;
    // A request arriving during a placement is re-issued, with its own arguments, after the
    // placement ends.
    if (d->deferWhilePlacing(
            [this, clipUuid, key, value] { changeClipProperty(clipUuid, key, value); }))
        return;
    // Makes a PlayheadKeeper for the selected tile, handing it the tile's content range. Each
    // timing branch holds it in a local for the rest of the branch, so it is alive both before and
    // after the command runs.
    auto keeper = [this] {
        return std::make_unique<PlayheadKeeper>(
            d->slider, d->selectedClipWidget(), [this](const SimpleTimelineClipWidget *tile) {
                return TimePair{d->contentStart(tile), d->contentEnd(tile)};
            });
    };
    SimpleTimelineCommands &commands = d->commands;
    if (key == ClipProperties::DuplicateHelper) {
        commands.duplicateClip(clipUuid);
    } else if (key == ClipProperties::SplitHelper) {
        commands.splitClip(clipUuid, requestTime(value));
    } else if (key == ClipProperties::ClipDuration) {
        Time duration = requestTime(value);
        // A zero or negative duration becomes 3000 ms.
        if (duration <= Time()) {
            qCWarning(lcSimpleTimeline)
                << "Trying to set null duration? Force use default photo duration instead of 0";
            duration = Time::fromMsec(3000);
        }
        // The duration asked for also becomes the stored default photo duration.
        if (SettingsProvider *settings = SettingsProvider::instance())
            settings->set_defPhotoDurationMsec(duration.toMsec());
        const auto kept = keeper();
        // An empty uuid applies the change to every clip of the main video track; motion and
        // transition follow the same rule.
        if (clipUuid.isEmpty())
            commands.applyDurationToAll(doc->mainVideoTrack(false), duration);
        else
            commands.applyDurationToClip(clipUuid, duration);
    } else if (key == ClipProperties::LeftRightTrimSize) {
        commands.applyTrim(clipUuid, qvariant_cast<TimePair>(value));
    } else if (key == ClipProperties::Speed) {
        const auto kept = keeper();
        commands.applySpeed(clipUuid, value.toReal());
    } else if (key == ClipProperties::Loop) {
        commands.applyLoop(clipUuid, value.toBool());
        // A loop changes where the audio clip's content starts, so the playhead is moved there.
        d->gotoSelectedClipStart();
    } else if (key == ClipProperties::MotionEffects) {
        if (clipUuid.isEmpty())
            commands.applyMotionToAll(doc->mainVideoTrack(false), value.toString());
        else
            commands.applyMotionToClip(clipUuid, value.toString());
    } else if (key == ClipProperties::RightTransition) {
        const auto kept = keeper();
        if (clipUuid.isEmpty())
            commands.applyTransitionToAll(doc->mainVideoTrack(false), value.toString());
        else
            commands.applyTransitionToClip(clipUuid, value.toString());
    } else if (key == ClipProperties::AudioSilenceDurationHelper) {
        d->changeAudioSilence(clipUuid, value);
    } else {
        qCWarning(lcSimpleTimeline) << "NOT IMPLEMENTED: Trying to change" << key << "for"
                                    << clipUuid << "newVal:" << value;
    }
}

void SimpleTimelineWidget::Private::changeAudioSilence(const QString &clipUuid,
                                                       const QVariant &value)
{
    // An invalid value ends the silence drag: the change is closed and the player is released at
    // the handle's position.
    if (!value.isValid()) {
        commands.closeAudioSilenceChange();
        if (Player *player = pagePlayer())
            player->onSliderReleased(slider->timeSliderPosition());
        return;
    }
    bool isInt = false;
    const int x = value.toInt(&isInt);
    const bool isTime =
        value.userType() == qMetaTypeId<Time>() || QVariant(value).convert(qMetaTypeId<Time>());
    // An integer that is not a Time is an x coordinate on the slider. The stamps are refreshed
    // first, so timeAtX maps it against the current layout.
    if (isInt && value.userType() != qMetaTypeId<Time>()) {
        computeTimestamps();
        container->setTimeStamps(timeStamps);
        slider->setTimeStamps(timeStamps, slider->timeSliderPosition());
        // The silence in front of the clip reaches from the end of the clip before it (or from
        // the start of the silence that is there already) to the place asked for.
        Time anchor;
        if (const QSharedPointer<DocClip> prev = navigator.prevClip(clipUuid))
            anchor = SimpleTimelineNavigator::isSilenceClip(prev) ? prev->position() : prev->end();
        const Time t = slider->timeAtX(x);
        // The silence reaches from the anchor to the time at x, never below zero: with the
        // previous clip ending at 4 s, a point at 6.5 s gives 2.5 s and a point at 3 s gives none.
        commands.changeAudioSilence(clipUuid, std::max(anchor, t) - anchor);
    } else if (isTime) {
        commands.changeAudioSilence(clipUuid, requestTime(value));
    } else {
        qCWarning(lcSimpleTimeline)
            << "AudioSilenceDurationHelper: invalid property value" << value;
    }
    // The player follows only while the silence change is still open.
    if (!commands.isAudioSilenceChangeActive())
        return;
    timeStampsTimer.stop();
    onUpdateTimestampsTimerTimeout();
    Player *player = pagePlayer();
    Document *doc = document();
    if (!player || !doc)
        return;
    // The player shows the clip's new position: an ongoing scrub is moved there, otherwise the
    // player is paused, set to it and put in scrub mode until the change is closed.
    const Time p = requestTime(doc->clipProperty(clipUuid, ClipProperties::ClipPos));
    if (player->isSliderPressed()) {
        player->onSliderMoved(p);
    } else {
        player->setState(Player::Paused);
        player->setCurrentTime(p);
        player->onSliderPressed(p);
    }
}

void SimpleTimelineWidget::Private::onClipDeleteClicked(SimpleTimelineClipWidget *tile)
{
    if (!tile) {
        qCWarning(lcSimpleTimeline) << "onClipDeleteClicked() FAILED! null clipWidget";
        return;
    }
    if (!document())
        return;
    // The deferred call holds a guarded pointer, so a tile deleted in the meantime is skipped.
    const QPointer<SimpleTimelineClipWidget> guarded(tile);
    if (deferWhilePlacing([this, guarded] {
            if (guarded)
                onClipDeleteClicked(guarded);
        }))
        return;
    if (Player *player = pagePlayer())
        player->setState(Player::Paused);
    const QString uuid = tile->clipUuid();
    // The selection moves before the delete to the first neighbour with a tile, skipping silence
    // clips, tried in the order next, second next, previous, second previous.
    for (int offset : {1, 2, -1, -2}) {
        const QSharedPointer<DocClip> clip = navigator.neighbourClip(uuid, offset);
        if (!clip || SimpleTimelineNavigator::isSilenceClip(clip))
            continue;
        if (SimpleTimelineClipWidget *next = clipWidget(clip->uuid())) {
            select(next, true);
            break;
        }
    }
    // The delete comes after the new selection, whose start the playhead then takes.
    commands.deleteClip(uuid);
    gotoSelectedClipStart();
}

void SimpleTimelineWidget::Private::onClipMoveRequested(SimpleTimelineClipWidget *tile,
                                                        int oldIndex, int newIndex)
{
    if (!tile) {
        qCWarning(lcSimpleTimeline) << "onClipMoveRequested() FAILED! null clipWidget";
        return;
    }
    if (!document())
        return;
    const QPointer<SimpleTimelineClipWidget> guarded(tile);
    if (deferWhilePlacing([this, guarded, oldIndex, newIndex] {
            if (guarded)
                onClipMoveRequested(guarded, oldIndex, newIndex);
        }))
        return;
    // The move goes through the commands; the document's notifications reorder the row, and the
    // playhead is then set to the selected tile's start.
    commands.moveClip(tile->clipUuid(), oldIndex, newIndex);
    gotoSelectedClipStart();
}
