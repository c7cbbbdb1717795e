/*
 * Runs the preview page: it builds the toolbar and the pipeline (a rendering context, a media
 * processor that renders frames, and an audio output whose time is the processor's clock), then
 * drives them from user input and document changes. A Paused, Playing or Scrubbing state lives in
 * Private; while playing, a clock timer polls the clock, moves the slider and stops at the range
 * end. The page and the selected clip set a mode and a clip in use, which decide the slider's
 * range, its trim handles and what the engine renders. Sound devices open on a worker thread when
 * the sound layer may wait, one open at a time.
 */
#include "ui/player/player.h"

#include "application.h"
#include "core/audio/audiomanager.h"
#include "core/audio/volumemanager.h"
#include "core/audioprocessor.h"
#include "core/audiorender.h"
#include "core/core.h"
#include "core/export/mediaencoder.h"
#include "core/import/mediaimporter.h"
#include "core/mediaprocessor.h"
#include "core/thumbgenerator.h"
#include "core/videoplayinfo.h"
#include "core/videoprocessor.h"
#include "core/videoprocessorcontext.h"
#include "core/videorender.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "metrics/metricsmessagehandler.h"
#include "platform/crash/crashhandler.h"
#include "platform/sysinfo/sysinfo.h"
#include "shared/logger.h"
#include "shared/settingsprovider.h"
#include "ui/player/fullscreencontainer.h"
#include "ui/player/playerpiplogic.h"
#include "ui/player/rendercontainer.h"
#include "ui/player/volumebutton.h"
#include "ui/player/wheeleventfilter.h"
#include "ui/progressdialog.h"
#include "ui/widgets/pagetoolbar.h"
#include "ui/widgets/timeslider.h"
#include "vordesktopapp/eventfilters/vortooltipeventfilter.h"
#include "vordesktopapp/tracelogger.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaEnum>
#include <QPointer>
#include <QTimer>
#include <thread>
#include <utility>

namespace {

// Frame durations: the clock timer's interval in ms is the value divided by 10000, so 333333 gives
// 33 ms and 666666 gives 66 ms.
constexpr int kNormalFrameDuration = 333333;
constexpr int kSlowFrameDuration = 666666;
// Pixel count of a 1920 by 1080 frame, 2073600, the base of every preview budget.
constexpr int kFullHdPixels = 1920 * 1080;
const QString kDefaultDevice = QStringLiteral("default");

// The setting readers below fall back to a default whenever no settings provider exists.
SettingsProvider *settings()
{
    return SettingsProvider::instance();
}

UiEnums::PreviewQuality previewQualitySetting()
{
    SettingsProvider *s = settings();
    return s ? s->get_previewQuality() : UiEnums::PreviewQuality::Normal;
}

QString audioDeviceSetting()
{
    SettingsProvider *s = settings();
    return s ? s->get_audioRenderDevice() : kDefaultDevice;
}

bool useSoftDecoderSetting()
{
    SettingsProvider *s = settings();
    return s && s->get_useSoftDecoder();
}

void metricLine(const QString &name, const QString &value, const QString &extra = QString())
{
    qCInfo(metricsCore).noquote() << QStringLiteral("\n%1\t%2\t%3\r").arg(name, value, extra);
}

// One budget rule for every road: a project switch must not drop the user's quality choice.
int previewPixelBudget(UiEnums::PreviewQuality quality)
{
    // Normal gets 518400 pixels (960 by 540 at 16:9), Low 345600, and Lowest or any other value
    // 230400 (640 by 360 at 16:9).
    switch (quality) {
    case UiEnums::PreviewQuality::Normal: return kFullHdPixels / 4;
    case UiEnums::PreviewQuality::Low: return kFullHdPixels / 6;
    case UiEnums::PreviewQuality::Lowest: break;
    }
    return kFullHdPixels / 9;
}

QString clipText(const QSharedPointer<const DocClip> &clip)
{
    return clip ? clip->toDebugString() : QStringLiteral("nullptr");
}

// The player's modes; the crop page's mode has no name of its own in the log.
enum Mode { NormalMode = 0, PicturePropsMode = 1, PipMode = 2, TrimMode = 3, CropMode = 4 };

int modeForPage(UiEnums::Page page)
{
    // The named property pages are checked before the mask test, so they win even when their value
    // lies inside Prop_Mask.
    switch (page) {
    case UiEnums::Page::Prop_Trim: return TrimMode;
    case UiEnums::Page::Prop_Crop: return CropMode;
    case UiEnums::Page::Prop_Pip:
    case UiEnums::Page::Prop_Stickers: return PipMode;
    default: break;
    }
    // Any other nonzero page whose bits all lie inside Prop_Mask is a picture property page; zero
    // and pages with bits outside the mask play the project.
    const int value = int(page);
    const int mask = int(UiEnums::Page::Prop_Mask);
    return value != 0 && (value & mask) == value ? PicturePropsMode : NormalMode;
}

QString modeName(int mode)
{
    switch (mode) {
    case NormalMode: return QStringLiteral("Normal");
    case PicturePropsMode: return QStringLiteral("PictureProps");
    case PipMode: return QStringLiteral("PiP");
    case TrimMode: return QStringLiteral("Trim");
    default: return QStringLiteral("unknown");
    }
}

// The clip mode the media processor renders in: 3 the clip alone under the overlay editor, 2 its
// whole media alone, 1 the clip alone for cropping, 0 the project.
int processorClipMode(int mode)
{
    switch (mode) {
    case PipMode: return 3;
    case TrimMode: return 2;
    case CropMode: return 1;
    default: return 0;
    }
}

// A speed of zero or below is never divided by: the clip counts as playing at speed 1.
double clipSpeed(const DocClip &clip)
{
    const QVariant value = clip.property(ClipProperties::Speed);
    if (!value.isValid())
        return 1.0;
    const double speed = value.toDouble();
    // NaN fails the comparison with zero, so it is caught together with zero, negative and
    // infinite speeds.
    if (!(speed > 0.0) || !qIsFinite(speed)) {
        qCWarning(lcPlayer) << "Invalid clip speed, using 1:" << value << clip.toDebugString();
        return 1.0;
    }
    return speed;
}

// The trim at the side where the clip starts playing: the right one for a reversed clip.
Time startSideTrim(const DocClip &clip)
{
    return clip.isReversed() ? clip.rightTrim() : clip.leftTrim();
}

} // namespace

// Kept at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initPlayerResources()
{
    Q_INIT_RESOURCE(playericons);
}

// Holds the page's widgets, pipeline objects and playback state; its methods run on the page's
// thread, except prepareAudioOpen, which may run on the opener thread.
class Player::Private
{
public:
    explicit Private(Player *owner) : q(owner) {}

    void buildToolbar();
    void buildPipeline();
    void connectPipeline();
    void logStage(const char *stage);
    void openInitialAudioDevice();
    void reportNoAudioDevice(int boxDelayMs);
    // One open of the sound device. The server's part (finding the device, agreeing a stream)
    // may wait for the server, so it runs on a thread of its own when the sound layer may wait;
    // the page takes the outcome on its own thread.
    struct AudioOpen
    {
        QString deviceId;
        bool reopen = false; // the position and play state carry over, read when it is taken
        bool resume = false; // play goes on from time, playing or not
        qint64 time = 0;
        bool playing = false;
        // Results of prepareAudioOpen, written on the opener thread when one is used and read by
        // finishAudioOpen only after the queued call has brought the open back to the page's
        // thread.
        plat::Result found = plat::kFail;
        plat::audio::DevicePtr device;
        plat::audio::StreamPtr stream;
        plat::Result opened = plat::kFail;
        audiorender::DeviceInitState reached = audiorender::Init;
    };
    void requestAudioOpen(const std::shared_ptr<AudioOpen> &open);
    void prepareAudioOpen(AudioOpen &open) const;
    void onAudioOpenPrepared(const std::shared_ptr<AudioOpen> &open);
    void finishAudioOpen(AudioOpen &open);
    void onPlay();
    void onPause();
    void onClockChange();
    void onCacheStateChanged(CacheState cacheState);
    void refreshFrame();
    void beginScrubbing(const Time &time);
    void endScrubbing(const Time &time);
    void onLongtermOperationBegin(const QString &text, int kind);
    void onLongtermOperationProgress(const QString &text, int value);
    void onLongtermOperationFinished(const QString &text);
    void onFullscreenToggled(bool on);
    void setMaintenanceMode(bool on);
    void updatePlayButtonToolTip();
    void repaintVideo();
    void recomputePreviewSize();
    void showSilentModeBox(int delayMs, const QString &text);
    void onDefaultAudioDeviceChanged();
    void onAudioDeviceAvailable(const QString &deviceId);
    void onAudioDeviceSettingChanged(const QString &deviceId);
    void onAudioSessionDisconnected(qint64 time, bool playing, int reason);
    void onDecoderEngineSettingChanged(UiEnums::DecoderEngine engine);
    void updateClipsState();
    void applyClipToUse();
    void applySliderSteps();
    void updateTitle();
    void maybeWriteTrim();
    void maybeWritePrivateTrim(const Time &time, bool lower);
    bool isTrimEditing() const { return mode == TrimMode && clipToUse; }
    qint64 clockTime() const;
    QString stateString() const;

    Player *q;
    // Set from the preview quality; it feeds the processor's frame duration and the clock timer's
    // interval.
    qint64 frameDuration = kNormalFrameDuration;
    QSize previewSize;
    bool sliderPressed = false;
    // Press position kept until a move passes 120 ms from it and starts scrubbing; -1 when no
    // press is pending.
    qint64 pressPositionMsec = -1;
    State state = Paused;
    // The state that endScrubbing restores.
    State stateBeforeScrubbing = Paused;
    QTimer *clockTimer = nullptr;
    // Last value sent with sliderPosChanged, so the signal fires only when the position really
    // changes.
    Time lastSliderPos = Time::invalid();
    mediaprocessor *processor = nullptr;
    audiomanager *audioManager = nullptr;
    volumemanager *volumeManager = nullptr;
    audiorender *audioRender = nullptr;
    // Set while a low frame cache holds the processor paused behind a Playing state; cleared when
    // the cache fills again or by onPause.
    bool pausedByCache = false;
    std::unique_ptr<VideoProcessorContext> context;
    // False when the rendering context failed; play is then refused and the play button and slider
    // are disabled.
    bool contextReady = false;
    RenderContainer *renderContainer = nullptr;
    FullscreenContainer *fullscreenContainer = nullptr;
    QWidget *bottomToolbar = nullptr;
    VorButton *playButton = nullptr;
    VorLabel *currentTimeLabel = nullptr;
    TimeSlider *positionSlider = nullptr;
    VorLabel *totalTimeLabel = nullptr;
    VolumeButton *volumeButton = nullptr;
    WheelEventFilter *wheelFilter = nullptr;
    VorButton *fullscreenButton = nullptr;
    VorButton *doneButton = nullptr;
    // One of the Mode values, derived from the page by modeForPage and reset to NormalMode by a
    // new document.
    int mode = 0;
    UiEnums::Page page = UiEnums::Page::None;
    QSharedPointer<const DocClip> selectedClip;
    // The clip the player follows: the selected clip in any mode but NormalMode, otherwise null;
    // see updateClipsState.
    QSharedPointer<const DocClip> clipToUse;
    PlayerPipLogic *pipLogic = nullptr;
    // The change of the start-side trim that the last trim write made, in timeline time: the
    // next slider update takes it off the old position once. 0 means none, invalid means used.
    Time sliderCorrection = Time(0);
    // Set while a trim request is out: the document changes it causes come back meanwhile.
    bool applyingTrim = false;
    // End of a playRange; invalid means play runs to the slider's upper bound.
    Time stopTime = Time::invalid();
    // Zero-interval single shot that clip property changes restart, so several changes in one
    // event loop pass cause one refresh.
    QTimer refreshTimer;
    QPointer<VorTooltipEventFilter> tooltipFilter;
    // Set while applyDecoderEngine writes its own fallback into the setting.
    bool writingDecoderEngine = false;
    // Set from a start on a sound server that has not answered yet until a device is opened.
    bool awaitingServer = false;
    // One open runs at a time; the latest asked meanwhile follows it.
    std::thread audioOpener;
    bool audioOpening = false;
    // Only the latest waiting request is kept; a newer one replaces it.
    std::shared_ptr<AudioOpen> nextAudioOpen;
    QElapsedTimer stageTimer;
};

// ---------------------------------------------------------------------------------------------
// Construction

void Player::Private::logStage(const char *stage)
{
    // Logs the milliseconds since the previous stage; restart also begins timing the next one.
    qCDebug(lcPlayer).noquote() << QStringLiteral(" - %1, elapsed time %2")
                                       .arg(QLatin1String(stage))
                                       .arg(stageTimer.restart());
}

void Player::Private::buildToolbar()
{
    VorStyle *style = VorStyle::instance();
    // The 16:9 ratio holds until the document reports its own through onDocAspectRatioChanged.
    renderContainer = new RenderContainer(q, 16.0 / 9.0);
    q->contentLayout()->addWidget(renderContainer, 0);
    logStage("Content layout init done");

    bottomToolbar = new QWidget(q);
    auto *layout = new QHBoxLayout(bottomToolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    playButton = style->createButton(1019, ":/svg/player-start.svg", bottomToolbar);
    currentTimeLabel = style->createLabel(1018, bottomToolbar);
    positionSlider = new TimeSlider(1020, bottomToolbar);
    totalTimeLabel = style->createLabel(1018, bottomToolbar);
    volumeButton = new VolumeButton(bottomToolbar);
    fullscreenButton = style->createButton(1016, ":/svg/fullscreen.svg", bottomToolbar);
    doneButton = style->createButton(3, nullptr, bottomToolbar);
    layout->addWidget(playButton);
    layout->addWidget(currentTimeLabel);
    layout->addSpacing(9);
    layout->addWidget(positionSlider, 1);
    layout->addSpacing(11);
    layout->addWidget(totalTimeLabel);
    layout->addSpacing(6);
    layout->addWidget(volumeButton);
    layout->addWidget(fullscreenButton);
    layout->addSpacing(14);
    layout->addWidget(doneButton);
    doneButton->hide();
    q->contentLayout()->addWidget(bottomToolbar);
    logStage("Player toolbar init done");

    // The trim handles can never be brought closer than half a second.
    positionSlider->setMinTrimDuration(Time::fromMsec(500));
    // Handles live on the page here and move to the full-screen window while it shows; see
    // onFullscreenToggled.
    positionSlider->setTrimHandlesParent(q);
    // Any quality but Normal doubles the frame duration, halving the preview frame rate.
    frameDuration = previewQualitySetting() == UiEnums::PreviewQuality::Normal
                        ? kNormalFrameDuration
                        : kSlowFrameDuration;
    logStage("Videorender init done");
}

void Player::Private::buildPipeline()
{
    context = std::make_unique<VideoProcessorContext>();
    const plat::Result initResult = context->init(QSize(960, 540), VideoProcessorContext::Play);
    // Both a successful init and isReady are needed; the context starts at 960 by 540.
    contextReady = plat::succeeded(initResult) && context->isReady();
    if (contextReady) {
        qCInfo(lcPlayer) << "Create mediaprocessor DX device: cpu";
    } else {
        // A context that did not come up is never used: playback stays off, the rest works.
        qCWarning(lcPlayer) << "Rendering context init failed, playback disabled:" << initResult;
        context.reset();
    }
    // Here the engine follows the stored setting; applyDecoderEngine in connectPipeline may
    // replace it with a fallback.
    const bool dx11 = settings() && settings()->get_decoderEngine() == UiEnums::DecoderEngine::Dx11;
    if (context) {
        context->setDecodingEngine(dx11 ? 11 : 9);
        qCInfo(lcPlayer) << (dx11 ? "Use DX11 decoding engine" : "Use DX9 decoding engine");
        context->softwareDecoding = useSoftDecoderSetting();
        qCInfo(lcPlayer) << "--- mediaprocessor context ---";
        context->dumpContextState();
    }

    // The processor is created even when the context failed, and then receives a null context
    // pointer.
    processor = new mediaprocessor(nullptr, 0);
    processor->init(context.get(), QSize(960, 540), 30, false);
    processor->setFrameDuration(frameDuration);
    // The output size is derived from the quality's pixel budget and the container's aspect ratio.
    previewSize = videoprocessor::sizeForPixelCount(previewPixelBudget(previewQualitySetting()),
                                                    renderContainer->aspectRatio());
    processor->setOutputSize(previewSize);
    renderContainer->videoRender()->setMediaProcessor(processor);
    logStage("Mediaprocessor init done");

    audioManager = new audiomanager;
    audioManager->init();
    volumeManager = new volumemanager;
    volumeButton->setVolumeManager(volumeManager);
    wheelFilter = new WheelEventFilter(volumeButton, renderContainer);

    audioRender = new audiorender(processor->audioProcessor());
    // The output's thread runs before it becomes the processor's clock; clockTime reads the play
    // position from that clock.
    audioRender->startThread();
    processor->setClock(audioRender);
}

void Player::Private::connectPipeline()
{
    // Device notices are queued, so their handlers run later from the page's event loop and never
    // inside the emitter's call.
    connect(audioManager, &audiomanager::defaultDeviceChanged, q,
            [this] { onDefaultAudioDeviceChanged(); }, Qt::QueuedConnection);
    connect(audioManager, &audiomanager::deviceAvailable, q,
            [this](const QString &id) { onAudioDeviceAvailable(id); }, Qt::QueuedConnection);
    if (SettingsProvider *s = settings())
        connect(s, &SettingsProvider::audioRenderDeviceChanged, q,
                [this](const QString &id) { onAudioDeviceSettingChanged(id); });
    connect(audioRender, &audiorender::sessionDisconnected, q,
            [this](qint64 time, bool playing, int reason) {
                onAudioSessionDisconnected(time, playing, reason);
            },
            Qt::QueuedConnection);

    // The stored engine is checked against the machine's capabilities before the first audio open
    // and before any play.
    q->applyDecoderEngine(settings() ? settings()->get_decoderEngine()
                                     : UiEnums::DecoderEngine::Dx9);
    if (SettingsProvider *s = settings()) {
        connect(s, &SettingsProvider::decoderEngineChanged, q,
                [this](UiEnums::DecoderEngine e) { onDecoderEngineSettingChanged(e); });
        // Soft decoding reaches the thumbnail generator and the importer at each change; the
        // rendering context reads it again at the next play, see onPlay.
        connect(s, &SettingsProvider::useSoftDecoderChanged, q, [](bool soft) {
            if (ThumbGenerator *generator = core::instance()->existingThumbGenerator())
                generator->setUseSoftDecoder(soft);
            if (mediaimporter *importer = core::instance()->mediaImporter())
                importer->setUseSoftDecoder(soft);
        });
    }
    // Applied once now, since the change signal only covers later edits.
    if (ThumbGenerator *generator = core::instance()->existingThumbGenerator())
        generator->setUseSoftDecoder(useSoftDecoderSetting());
    if (mediaimporter *importer = core::instance()->mediaImporter())
        importer->setUseSoftDecoder(useSoftDecoderSetting());

    // Opened after the decoder engine is settled; a sound server that has not answered leaves the
    // page silent for now.
    openInitialAudioDevice();
    logStage("Audiorender init done");

    connect(processor, &mediaprocessor::beginLongtermOperation, q,
            [this](const QString &text, int kind) { onLongtermOperationBegin(text, kind); },
            Qt::QueuedConnection);
    connect(processor, &mediaprocessor::longtermOperationProgress, q,
            [this](const QString &text, int value) { onLongtermOperationProgress(text, value); },
            Qt::QueuedConnection);
    connect(processor, &mediaprocessor::finishLongtermOperation, q,
            [this](const QString &text) { onLongtermOperationFinished(text); },
            Qt::QueuedConnection);
    // New frames and a ready cache only schedule a repaint of the render widget.
    connect(processor, &mediaprocessor::hasNewFrame, renderContainer->videoRender(),
            [this] { repaintVideo(); });
    connect(processor, &mediaprocessor::cacheReady, renderContainer->videoRender(),
            [this] { repaintVideo(); });
    connect(processor, &mediaprocessor::cacheStateChanged, q,
            [this](CacheState s) { onCacheStateChanged(s); }, Qt::QueuedConnection);
    if (SettingsProvider *s = settings())
        connect(s, &SettingsProvider::previewQualityChanged, q,
                [this](UiEnums::PreviewQuality quality) { q->onPreviewQualityChanged(quality); });

    refreshTimer.setSingleShot(true);
    refreshTimer.setInterval(0);
    connect(&refreshTimer, &QTimer::timeout, q, [this] { refreshFrame(); });

    // A click on the picture toggles between play and pause.
    connect(renderContainer, &RenderContainer::playerClicked, q, &Player::togglePlayPause);
    // The button's toggle has already changed its checked state; onPlay unchecks it again when
    // play is refused.
    connect(playButton, &VorButton::toggled, q, [this](bool on) {
        if (on)
            onPlay();
        else
            onPause();
    });
    // Keyboard focus given to the page goes to the position slider.
    q->setFocusProxy(positionSlider);
    // Fills the time labels and slider value before any document exists.
    q->updatePosSliderValue();
    connect(positionSlider, &TimeSlider::timeSliderPressed, q, &Player::onSliderPressed);
    connect(positionSlider, &TimeSlider::timeSliderReleased, q, &Player::onSliderReleased);
    connect(positionSlider, &TimeSlider::timeSliderMoved, q, &Player::onSliderMoved);
    connect(positionSlider, &TimeSlider::timeValueChanged, q, &Player::onSliderValueChanged);
    connect(positionSlider, &TimeSlider::timeLowerTrimChanged, q,
            [this](const Time &t) { maybeWritePrivateTrim(t, true); });
    connect(positionSlider, &TimeSlider::timeUpperTrimChanged, q,
            [this](const Time &t) { maybeWritePrivateTrim(t, false); });
    connect(fullscreenButton, &VorButton::clicked, q, &Player::toggleFullscreen);

    // Overlay editing on the picture: a drag pauses and scrubs, and a moved or resized overlay
    // clip moves the slider's handles.
    pipLogic = new PlayerPipLogic(q, positionSlider, renderContainer);
    pipLogic->setToolbarParent(q);
    connect(pipLogic, &PlayerPipLogic::resizerChangeStarted, q, [this] {
        q->setState(Paused);
        beginScrubbing(q->currentTime());
    });
    connect(pipLogic, &PlayerPipLogic::resizerChangeFinished, q,
            [this] { endScrubbing(q->currentTime()); });
    connect(pipLogic, &PlayerPipLogic::updateSliderNeeded, q,
            [this] { q->updateSlider(KeepPos, QStringLiteral("Requested from PipLogic")); });
    // Done ends the page through its finished signal.
    connect(doneButton, &VorButton::clicked, q, &PageWithToolbar::finished);

    // Parented to the page so it goes with it; onPlay starts it and onPause stops it.
    clockTimer = new QTimer(q);
    clockTimer->setObjectName(QStringLiteral("PlayerClockTimer"));
    clockTimer->setInterval(int(frameDuration / 10000));
    // A coarse timer of 33 ms fires every 32 ms, so one tick in 25 would show no new frame.
    clockTimer->setTimerType(Qt::PreciseTimer);
    connect(clockTimer, &QTimer::timeout, q, [this] { onClockChange(); });

    // An export that starts pauses playback.
    if (mediaencoder *encoder = mediaencoder::instance())
        connect(encoder, &mediaencoder::started, q, [this] { onPause(); });

    renderContainer->setObjectName(QStringLiteral("RenderContainer"));
    bottomToolbar->setObjectName(QStringLiteral("BottomToolbarContainer"));
    playButton->setObjectName(QStringLiteral("PlayButton"));
    currentTimeLabel->setObjectName(QStringLiteral("CurrentTimeLabel"));
    positionSlider->setObjectName(QStringLiteral("PlayerPosSlider"));
    if (positionSlider->posHandle())
        positionSlider->posHandle()->setObjectName(QStringLiteral("PlayerPosSliderHandle"));
    totalTimeLabel->setObjectName(QStringLiteral("TotalTimeLabel"));
    fullscreenButton->setObjectName(QStringLiteral("FullscreenButton"));
    doneButton->setObjectName(QStringLiteral("DoneButton"));
    logStage("Connections and some visual setup done");

    // The box is posted to the event loop, so it shows only after construction has returned.
    if (!contextReady) {
        playButton->setEnabled(false);
        positionSlider->setEnabled(false);
        QTimer::singleShot(0, q, [] {
            if (VorUi *ui = VorUi::instance())
                ui->messageBox(QCoreApplication::translate(
                                   "Errors", "The video preview could not be started. Playback "
                                             "is not available."),
                               QString(), VorUi::Alert);
        });
    }

    // The current maintenance state is applied now, and each later change as it comes.
    if (Application *app = Application::instance()) {
        setMaintenanceMode(app->maintenanceMode());
        connect(app, &Application::maintenanceModeStateChanged, q,
                [this](bool on) { setMaintenanceMode(on); });
    }
}

Player::Player(QWidget *parent)
    : PageWithToolbar(5, parent),
      IDocumentDependent(IDocumentDependent::Durations | IDocumentDependent::AspectRatio |
                             IDocumentDependent::ClipProperties,
                         this),
      d(new Private(this))
{
    TraceLogger trace(QStringLiteral("Create player"), "Player::Player", lcPlayer(), QtInfoMsg);
    initPlayerResources();
    d->stageTimer.start();
    // The build steps need this order: the pipeline uses the render container and volume button
    // made by buildToolbar, and the connections use the pipeline.
    d->buildToolbar();
    d->buildPipeline();
    d->connectPipeline();
    // Texts and style are applied once every widget exists.
    retranslate();
    applyStyle();
}

Player::~Player()
{
    TraceLogger trace(QStringLiteral("Delete player"), "Player::~Player", lcPlayer(), QtInfoMsg);
    disconnectAll();
    // An open on its way uses the output and the device list: it ends first.
    if (d->audioOpener.joinable())
        d->audioOpener.join();
    // Timers stop so no tick or refresh reaches a processor that is being torn down.
    d->refreshTimer.stop();
    if (d->clockTimer)
        d->clockTimer->stop();
    if (d->audioRender)
        d->audioRender->stop();
    // Threads first, then what they use, in the reverse of the construction order.
    if (d->processor) {
        disconnect(d->processor, nullptr, this, nullptr);
        d->renderContainer->videoRender()->setMediaProcessor(nullptr);
        d->processor->shutdown();
        delete d->processor;
        d->processor = nullptr;
    }
    delete d->audioManager;
    d->audioManager = nullptr;
    if (d->volumeButton)
        d->volumeButton->setVolumeManager(nullptr);
    delete d->volumeManager;
    d->volumeManager = nullptr;
    if (d->audioRender) {
        disconnect(d->audioRender, nullptr, this, nullptr);
        d->audioRender->shutdown();
        delete d->audioRender;
        d->audioRender = nullptr;
    }
    if (d->context)
        d->context->shutdown();
    d->context.reset();
}

// ---------------------------------------------------------------------------------------------
// State machine

Player::State Player::state() const
{
    return d->state;
}

// One-line snapshot of clock, slider, state and document for log lines.
QString Player::Private::stateString() const
{
    QString doc;
    QDebug(&doc).nospace() << q->document();
    return QStringLiteral("Clock: ") + Time(clockTime()).toDebugString() + QStringLiteral("Slider: ") +
           TimeSlider::stateLogString(positionSlider->state()) + QStringLiteral(", State: ") +
           QLatin1String(QMetaEnum::fromType<State>().valueToKey(state)) + QStringLiteral(", Doc: ") +
           doc;
}

qint64 Player::Private::clockTime() const
{
    // 0 until both the processor and its clock exist.
    return processor && processor->clock() ? processor->clock()->time() : 0;
}

void Player::setState(State state)
{
    if (state == d->state)
        return;
    qCDebug(lcPlayer) << "Change state to" << state << d->stateString();
    // Scrubbing is entered only through beginScrubbing, so asking for it here changes nothing.
    switch (state) {
    case Playing: d->onPlay(); break;
    case Paused: d->onPause(); break;
    case Scrubbing: break;
    }
}

void Player::togglePlayPause()
{
    // While scrubbing neither branch applies and the call does nothing.
    if (d->state == Playing)
        setState(Paused);
    else if (d->state == Paused)
        setState(Playing);
}

void Player::Private::updatePlayButtonToolTip()
{
    playButton->setToolTip(playButton->isChecked()
                               ? QCoreApplication::translate("MainWindow_Player", "Pause")
                               : QCoreApplication::translate("MainWindow_Player", "Play"));
}

void Player::Private::repaintVideo()
{
    renderContainer->videoRender()->update();
}

void Player::Private::onPlay()
{
    // Play is refused without a document, without a working context, or with an empty slider
    // range; the button is unchecked again since its own toggle already checked it.
    if (!q->hasDocument() || !contextReady ||
        !(positionSlider->timeLowerBound() < positionSlider->timeUpperBound())) {
        playButton->setCheckedNoSignal(false);
        updatePlayButtonToolTip();
        return;
    }
    // At or past the end, play restarts from the lower bound: a slider at 10 s with an upper bound
    // of 10 s jumps to the lower bound first.
    if (positionSlider->timeSliderPosition() >= positionSlider->timeUpperBound()) {
        qCInfo(lcPlayer).noquote() << "Play from start:" << stateString();
        q->setCurrentTime(positionSlider->timeLowerBound());
    } else {
        qCInfo(lcPlayer).noquote() << "Play:" << stateString();
    }
    clockTimer->start();
    // Soft decoding is read again at each play, so a setting changed meanwhile takes effect here.
    if (context)
        context->softwareDecoding = useSoftDecoderSetting();
    processor->play();
    state = Playing;
    emit q->stateChanged(Playing);
    playButton->setCheckedNoSignal(true);
    updatePlayButtonToolTip();
    // The handle may have been hidden in trim mode while it sat on the lower handle; see
    // updateSlider.
    if (positionSlider->posHandle())
        positionSlider->posHandle()->show();
}

void Player::Private::onPause()
{
    qCInfo(lcPlayer).noquote() << "Pause:" << stateString();
    // A pause ends any range play and any cache hold.
    stopTime = Time::invalid();
    pausedByCache = false;
    clockTimer->stop();
    processor->pause();
    state = Paused;
    emit q->stateChanged(Paused);
    // The slider is brought to where the clock stopped.
    q->updatePosSliderValue();
    playButton->setCheckedNoSignal(false);
    updatePlayButtonToolTip();
    repaintVideo();
}

void Player::Private::onClockChange()
{
    // A range from playRange ends at its own stop time; otherwise play ends at the slider's upper
    // bound.
    const Time end = stopTime.isValid() ? stopTime : positionSlider->timeUpperBound();
    if (clockTime() >= end.ticks()) {
        qCDebug(lcPlayer) << "Document end reached, pause playing";
        const bool ranged = stopTime.isValid();
        // The timer may have caught the clock just before the last frame came due: the end
        // shows the last frame of the range, from the frames made ahead, every time.
        if (!ranged && state == Playing)
            processor->presentFrame(end.ticks() - 1);
        // Reaching the end while scrubbing does not pause; the scrub keeps its state.
        if (state != Scrubbing)
            onPause();
        // Without a range the position is set to the end itself, e.g. a clock of 10.02 s past an
        // upper bound of 10 s leaves the player at 10 s; a ranged stop only pauses where the clock
        // is and repaints.
        if (!ranged) {
            q->setCurrentTime(end);
            return;
        }
    }
    repaintVideo();
    q->updatePosSliderValue();
}

void Player::Private::onCacheStateChanged(CacheState cacheState)
{
    qCDebug(lcPlayer) << "Frame cache state" << int(cacheState) << "while" << state;
    // Only a playing player reacts; state stays Playing while the processor waits, so the button
    // still shows play.
    if (state != Playing)
        return;
    // The flag stops a second Low from pausing again, and a Full from resuming a play the user
    // paused.
    if (cacheState == CacheState::Low && !pausedByCache) {
        pausedByCache = true;
        processor->pause();
    } else if (cacheState == CacheState::Full && pausedByCache) {
        pausedByCache = false;
        processor->play();
    }
}

void Player::Private::beginScrubbing(const Time &time)
{
    if (!q->hasDocument())
        return;
    qCDebug(lcPlayer) << "Begin scrubbing at" << time.toDebugString();
    // The earlier state returns at endScrubbing, so a drag during play resumes play.
    stateBeforeScrubbing = state;
    state = Scrubbing;
    emit q->stateChanged(Scrubbing);
    processor->beginScrubbing();
}

void Player::Private::endScrubbing(const Time &time)
{
    // Ignored unless a scrub is open, so a release after a plain click changes nothing.
    if (!q->hasDocument() || state != Scrubbing)
        return;
    qCDebug(lcPlayer) << "End scrubbing at" << time.toDebugString();
    processor->endScrubbing(time.ticks());
    state = stateBeforeScrubbing;
    emit q->stateChanged(state);
}

// ---------------------------------------------------------------------------------------------
// Seeking

void Player::setCurrentTime(const Time &time)
{
    if (!hasDocument()) {
        qCDebug(lcPlayer) << "Ignore setCurrentTime, no doc";
        return;
    }
    // A pending refresh is dropped since the seek renders the new position anyway; clearing
    // stopTime ends any range play.
    d->refreshTimer.stop();
    d->stopTime = Time::invalid();
    d->processor->setCurrentPosition(time.ticks());
    updatePosSliderValue();
    d->repaintVideo();
}

Time Player::currentTime() const
{
    const Time clock(hasDocument() ? d->clockTime() : 0);
    const Time lo = d->positionSlider->timeLowerBound();
    const Time hi = d->positionSlider->timeUpperBound();
    // The clock is clamped to the slider's bounds, e.g. bounds 2 s to 5 s and a clock of 7 s give
    // 5 s; std::max keeps qBound valid when hi lies below lo, and an invalid bound returns the
    // bare clock.
    if (!lo.isValid() || !hi.isValid())
        return clock;
    return qBound(lo, clock, std::max(lo, hi));
}

void Player::playRange(const Time &from, const Time &to)
{
    setCurrentTime(from);
    // Equal ends, or no document, leave just the seek.
    if (to == from || !hasDocument())
        return;
    // Set after the seek, because setCurrentTime clears stopTime.
    d->stopTime = to;
    if (d->state != Playing)
        d->onPlay();
}

void Player::Private::refreshFrame()
{
    qCDebug(lcPlayer) << "Refresh frame after clip changes";
    // The processor drops what it has made and the frame at the current clock is rendered again.
    processor->requestReset();
    q->setCurrentTime(Time(clockTime()));
}

mediaprocessor *Player::mediaProcessor() const
{
    return d->processor;
}

QSize Player::previewSize() const
{
    // Computed on first use with the Normal budget when no size was set; buildPipeline and quality
    // changes set it otherwise.
    if (d->previewSize.isNull())
        d->previewSize = videoprocessor::sizeForPixelCount(kFullHdPixels / 4,
                                                           d->renderContainer->aspectRatio());
    return d->previewSize;
}

qint64 Player::frameDuration() const
{
    return d->frameDuration;
}

// ---------------------------------------------------------------------------------------------
// Position slider

bool Player::isSliderPressed() const
{
    return d->sliderPressed;
}

bool Player::isSliderTrimFree() const
{
    // True when the slider shows no trim handles.
    return !d->positionSlider->isTrimEnabled();
}

void Player::onSliderPressed(const Time &time)
{
    d->sliderPressed = true;
    // The press point is the reference for the scrubbing threshold in onSliderMoved.
    d->pressPositionMsec = time.toMsec();
}

void Player::onSliderMoved(const Time &time)
{
    setCurrentTime(time);
    // Each move seeks at once; more than 120 ms from the press point starts scrubbing, e.g. press
    // at 1000 ms: a move to 1100 ms only seeks, one to 1130 ms starts scrubbing and clears the
    // press point, so a press starts it at most once.
    if (d->pressPositionMsec != -1 && std::abs(d->pressPositionMsec - time.toMsec()) > 120) {
        d->pressPositionMsec = -1;
        d->beginScrubbing(time);
    }
}

void Player::onSliderReleased(const Time &time)
{
    d->sliderPressed = false;
    d->pressPositionMsec = -1;
    if (d->state == Scrubbing)
        d->endScrubbing(time);
}

void Player::onSliderValueChanged(const Time &time)
{
    setCurrentTime(time);
}

void Player::updateSlider(KeepPosStrategy strategy, const QString &reason)
{
    // Slider updates caused by the document changes that a trim write brings back are dropped
    // while the request is out.
    if (d->applyingTrim) {
        qCInfo(lcPlayer).noquote() << "Inside apply trim, ignore slider update. Update reason:"
                                   << reason;
        return;
    }
    const TimeSlider::State cur = d->positionSlider->state();
    TimeSlider::State next;
    // Every field starts at zero, so without a clip or document the slider collapses to 0..0.
    next.minimum = next.maximum = next.value = Time(0);
    next.lowerTrim = next.upperTrim = next.maxTrimDuration = Time(0);
    const QSharedPointer<const DocClip> clip = d->clipToUse;
    const bool trimMode = clip && d->mode == TrimMode;
    // In trim editing the slider spans the clip's whole media; otherwise the clip's visible range,
    // or the whole document when no clip is in use.
    if (trimMode) {
        next.minimum = clip->mediaStartPosition();
        next.maximum = clip->mediaEndPosition();
    } else if (clip) {
        next.minimum = clip->visibleStart();
        next.maximum = clip->end();
    } else if (hasDocument()) {
        next.maximum = document()->graphicalDuration();
    }
    if (trimMode) {
        next.trimEnabled = true;
        // The lower handle sits where the start-side trim ends, in timeline time: media from 0
        // with a 4 s trim at speed 2 puts it at 2 s, and a 3 s clip puts the upper handle at 5 s.
        next.lowerTrim = next.minimum + startSideTrim(*clip) / clipSpeed(*clip);
        next.upperTrim = next.lowerTrim + clip->duration();
    } else if (clip && d->pipLogic->isLinkedTo(clip)) {
        next.trimEnabled = true;
        next.valueBoundToTrim = true;
        const TimePair trims = d->pipLogic->trimRange();
        next.lowerTrim = trims.first;
        next.upperTrim = trims.second;
        next.maxTrimDuration = d->pipLogic->maxTrimDuration();
    }
    // The handles bound the value when trimming, the full range otherwise.
    const Time lo = next.trimEnabled ? next.lowerTrim : next.minimum;
    const Time hi = next.trimEnabled ? next.upperTrim : next.maximum;
    // An empty range disables the page's content.
    if (QWidget *content = contentWidget())
        content->setEnabled(lo != hi);
    Time old = cur.value.isValid() ? cur.value : lo;
    // The trim write's start-side shift is taken off the old value once, e.g. an old 6 s with a 1
    // s correction gives 5 s; the correction is then marked used.
    if (d->sliderCorrection.isValid() && d->sliderCorrection != Time(0)) {
        old -= d->sliderCorrection;
        d->sliderCorrection = Time::invalid();
    }
    switch (strategy) {
    case KeepPos: next.value = qBound(lo, old, std::max(lo, hi)); break;
    case MoveToStart: next.value = lo; break;
    // The old value stays only inside the half-open range from lo to hi, else the value goes to
    // lo.
    case KeepIfInside: next.value = lo <= old && old < hi ? old : lo; break;
    case KeepInSelectedClip:
        if (d->selectedClip) {
            const Time start = d->selectedClip->visibleStart();
            // The selected clip's last millisecond, so a clip from 4 s to 8 s clamps 9 s to 7.999
            // s.
            const Time last = d->selectedClip->visibleEnd() - Time::fromMsec(1);
            next.value = qBound(start, old, std::max(start, last));
        } else {
            next.value = qBound(lo, old, std::max(lo, hi));
        }
        break;
    }
    // Nothing is applied when the new state equals the slider's.
    if (next == cur) {
        qCInfo(lcPlayer).noquote() << "Slider params are not changed"
                                   << TimeSlider::stateLogString(cur);
        return;
    }
    if (SliderButton *handle = d->positionSlider->posHandle())
        handle->setVisible(!(d->mode == TrimMode && next.value == lo));
    TraceLogger trace(QStringLiteral("Change slider params (%1)").arg(reason),
                      "Player::updateSlider", lcPlayer(), QtInfoMsg);
    const bool animated = d->positionSlider->isHandleAnimated();
    // Animation is off for this change when trimming turns on or off, and the earlier setting is
    // restored after it.
    d->positionSlider->setHandleAnimated(d->positionSlider->isTrimEnabled() == next.trimEnabled &&
                                         animated);
    qCInfo(lcPlayer).noquote() << "Current:  " << TimeSlider::stateLogString(cur);
    qCInfo(lcPlayer).noquote() << "Apply new:" << TimeSlider::stateLogString(next)
                               << "Animate:" << d->positionSlider->isHandleAnimated();
    d->positionSlider->setState(next);
    d->positionSlider->setHandleAnimated(animated);
    // When only the range moved and the value stayed, the engine is seeked to the value directly.
    if (next.value == cur.value && (next.minimum != cur.minimum || next.maximum != cur.maximum))
        setCurrentTime(next.value);
    updatePosSliderValue();
}

void Player::updatePosSliderValue()
{
    const Time t = currentTime();
    SliderButton *handle = d->positionSlider->posHandle();
    // The handle is not moved while the user holds it; the labels and the signal below still
    // follow the clock.
    if (!handle || !handle->isDown()) {
        const bool animated = d->positionSlider->isHandleAnimated();
        // The handle animates only while paused; during play it follows each tick without
        // animation.
        d->positionSlider->setHandleAnimated(animated && d->state == Paused);
        d->positionSlider->setTimeValueSilently(t);
        d->positionSlider->setHandleAnimated(animated);
        qCDebug(lcPlayer) << "Pos slider value changed to" << t.toDebugString();
    }
    const Time minimum =
        d->positionSlider->timeMinimum().isValid() ? d->positionSlider->timeMinimum() : Time(0);
    const Time maximum =
        d->positionSlider->timeMaximum().isValid() ? d->positionSlider->timeMaximum() : Time(0);
    // Times read relative to the slider's minimum, e.g. minimum 4 s and position 6.5 s show 2.5 s;
    // the current label is kept as wide as the total one.
    d->currentTimeLabel->setText((t - minimum).toHtml());
    d->totalTimeLabel->setText((maximum - minimum).toString());
    d->currentTimeLabel->setMinimumTextWidth(d->totalTimeLabel->sizeHint().width());
    if (t != d->lastSliderPos) {
        d->lastSliderPos = t;
        qCDebug(lcPlayer).noquote()
            << "Pos slider value changed, emit Player::sliderPosChanged(" + t.toDebugString() + ")";
        emit sliderPosChanged(t);
    }
}

// ---------------------------------------------------------------------------------------------
// Modes (the page and the clip the player follows)

void Player::onMainWindowPageChanged(UiEnums::Page page)
{
    // The page is stored even when it keeps the mode.
    d->page = page;
    const int mode = modeForPage(page);
    if (mode == d->mode)
        return;
    TraceLogger trace(QStringLiteral("Change player mode. New: %1, Prev: %2")
                          .arg(modeName(mode), modeName(d->mode)),
                      "Player::onMainWindowPageChanged", lcPlayer(), QtDebugMsg);
    // A trim made on the trim page is written before the page goes.
    d->maybeWriteTrim();
    d->mode = mode;
    d->updateClipsState();
}

UiEnums::Page Player::mainWindowPage() const
{
    return d->page;
}

void Player::setSelectedDocClip(QSharedPointer<const DocClip> clip)
{
    // The same clip again changes nothing.
    if (clip == d->selectedClip)
        return;
    TraceLogger trace(QStringLiteral("Change selected clip. New: %1, Prev: %2")
                          .arg(clipText(clip), clipText(d->selectedClip)),
                      "Player::setSelectedDocClip", lcPlayer(), QtDebugMsg);
    // The trim of the clip being left is written before the next one is taken.
    d->maybeWriteTrim();
    d->selectedClip = std::move(clip);
    d->updateClipsState();
}

QSharedPointer<const DocClip> Player::selectedDocClip() const
{
    return d->selectedClip;
}

QSharedPointer<const DocClip> Player::clipToUse() const
{
    return d->clipToUse;
}

void Player::Private::updateClipsState()
{
    TraceLogger trace(QStringLiteral("Update clips state"), "Player::updateClipsState",
                      lcPlayer(), QtInfoMsg);
    // Only a mode other than NormalMode follows the selected clip.
    const QSharedPointer<const DocClip> next = mode != NormalMode ? selectedClip : nullptr;
    KeepPosStrategy strategy = KeepPos;
    QString reason;
    // Entering a clip keeps the position if it lies inside, leaving one keeps it within the
    // selected clip, switching clips starts at the new one's start, and an unchanged clip keeps
    // the position.
    if (!clipToUse && !next) {
        reason = QStringLiteral("Null ClipToUse, not changed");
    } else if (!clipToUse) {
        strategy = KeepIfInside;
        reason = QStringLiteral("Apply ClipToUse");
    } else if (!next) {
        strategy = KeepInSelectedClip;
        reason = QStringLiteral("ClipToUse closed");
    } else if (next == clipToUse) {
        reason = QStringLiteral("Valid ClipToUse not changed");
    } else {
        strategy = MoveToStart;
        reason = QStringLiteral("Change ClipToUse");
    }
    clipToUse = next;
    applyClipToUse();
    // The clip mode is set on the engine before the slider moves, so a seek that follows renders
    // in the new mode.
    q->updateSlider(strategy, reason);
    updateTitle();
}

// What the clip in use decides besides the slider: what the engine renders, the page's
// buttons, steps and title, and whether the picture or an audio cover shows.
void Player::Private::applyClipToUse()
{
    if (processor)
        processor->setClipMode(clipToUse ? processorClipMode(mode) : 0,
                               clipToUse ? clipToUse->uuid() : QString());
    const bool trimEditing = isTrimEditing();
    // The Done button takes the full-screen button's place while trim editing.
    doneButton->setVisible(trimEditing);
    fullscreenButton->setVisible(!trimEditing);
    applySliderSteps();
    if (clipToUse && clipToUse->type() == Enums::AudioClip)
        renderContainer->showAudioCover(clipToUse->filePath());
    else
        renderContainer->showVideo();
}

void Player::Private::applySliderSteps()
{
    const VorStyle *style = VorStyle::instance();
    const bool trimEditing = isTrimEditing();
    // Trim editing takes its own step metrics from the style.
    positionSlider->setTimeSingleStep(Time::fromMsec(style->metric(trimEditing ? 1029 : 1027)));
    positionSlider->setTimePageStep(Time::fromMsec(style->metric(trimEditing ? 1028 : 1026)));
}

void Player::Private::updateTitle()
{
    q->toolbar()->setTitle(mode == TrimMode
                               ? QCoreApplication::translate("MainWindow_Properties", "Trim")
                               : QString());
}

void Player::Private::maybeWriteTrim()
{
    // Cleared first, so a return without a write leaves no correction behind.
    sliderCorrection = Time::invalid();
    if (!isTrimEditing() || !positionSlider->isTrimEnabled())
        return;
    const QSharedPointer<const DocClip> clip = clipToUse;
    const TimePair trims = positionSlider->timeTrim();
    Time lower = trims.first;
    Time upper = trims.second;
    const Time minimum = positionSlider->timeMinimum();
    const Time maximum = positionSlider->timeMaximum();
    // Handles left within a hair of an end mean that end.
    const Time snap = Time::fromMsec(10);
    // E.g. a lower handle 7 ms above the minimum becomes the minimum; one 12 ms above stays where
    // it is.
    if (std::abs((lower - minimum).ticks()) < snap.ticks())
        lower = minimum;
    if (std::abs((upper - maximum).ticks()) < snap.ticks())
        upper = maximum;
    // A trim matching the clip's current position and end writes nothing.
    if (lower == clip->position() && upper == clip->end())
        return;
    Time left = lower - minimum;
    Time right = maximum - upper;
    // A negative left trim moves its excess onto the right one before it is zeroed.
    if (left < Time(0)) {
        qCWarning(lcPlayer) << "Negative left trim!" << left;
        right += left;
        left = Time(0);
    }
    if (right < Time(0)) {
        qCWarning(lcPlayer) << "Negative right trim!" << right;
        right = Time(0);
    }
    const double speed = clipSpeed(*clip);
    // The start-side shift in timeline time, kept for the next slider update: an old trim of 4 s
    // at speed 2 is 2 s on the timeline, so a new left of 3 s gives 1 s.
    const Time correction = left - startSideTrim(*clip) / speed;
    // Timeline lengths become media lengths, e.g. 2 s at speed 2 trims 4 s of media; a reversed
    // clip's sides then swap.
    left = left * speed;
    right = right * speed;
    if (clip->isReversed())
        std::swap(left, right);
    const TimePair pair{left, right};
    // A pair that leaves nothing of the media is no trim at all.
    if (!(left + right < clip->mediaDuration())) {
        qCWarning(lcPlayer) << "Trim leaves no media, not written:" << pair << clip;
        return;
    }
    sliderCorrection = correction;
    qCInfo(lcPlayer) << "Request write trim changes into clip:" << pair << selectedClip;
    // The emit runs directly connected slots before it returns, so applyingTrim covers the
    // document changes they cause.
    applyingTrim = true;
    emit q->changeClipPropertyRequest(clip->uuid(), ClipProperties::LeftRightTrimSize,
                                      QVariant::fromValue(pair));
    applyingTrim = false;
}

// The engine builds the reversed copy of a clip from the media range under the handles, read
// from the clip's cache.
void Player::Private::maybeWritePrivateTrim(const Time &time, bool lower)
{
    // Only a reversed clip under trim editing gets these values.
    if (!isTrimEditing() || !clipToUse->property(ClipProperties::Reverse).toBool())
        return;
    // The handle's time counted back from the media's end and scaled to media time, e.g. minimum
    // 0, 10 s of media, handle at 3 s and speed 1 give 7 s.
    const Time value = (positionSlider->timeMinimum() + clipToUse->mediaDuration() - time) *
                       clipSpeed(*clipToUse);
    qCDebug(lcPlayer) << (lower ? "Write private data into trim clip: Lower trim:"
                                : "Write private data into trim clip: Upper trim:")
                      << value << selectedClip;
    clipToUse->setCachedValue(lower ? QStringLiteral("tempLeftTrimPoint")
                                    : QStringLiteral("tempRightTrimPoint"),
                              QVariant::fromValue(value));
}

// ---------------------------------------------------------------------------------------------
// Picture-in-picture clip

void Player::setPipClip(QSharedPointer<const DocClip> clip, bool showToolbar)
{
    const QSharedPointer<const DocClip> previous = d->pipLogic->pipClip();
    d->pipLogic->setPipClip(document(), clip, showToolbar);
    // The slider follows only when the overlay clip really changes and is either cleared or linked
    // to the clip in use.
    if (clip.data() != previous.data() && (!clip || d->pipLogic->isLinkedTo(d->clipToUse)))
        updateSlider(KeepIfInside, QStringLiteral("Selected PiP clip changed"));
}

// ---------------------------------------------------------------------------------------------
// Document hooks

void Player::onDocumentChanged(Document *document)
{
    // Without a processor nothing is done.
    if (!d->processor)
        return;
    QString text;
    QDebug(&text) << document;
    qCDebug(lcPlayer).noquote() << "Change doc to" << text;
    // Play stops before the processor switches documents.
    if (d->state != Paused)
        d->onPause();
    if (document != d->processor->document()) {
        qCInfo(lcPlayer).noquote() << "Player about to change mediaprocessor doc: " + text;
        d->processor->setDocument(document);
    }
    // The new project opens in NormalMode with no clip selected; the stored page stays as it was.
    d->mode = NormalMode;
    d->selectedClip.clear();
    // An overlay of the old project is not edited over the new one.
    d->pipLogic->setPipClip(nullptr, nullptr, false);
    // The clip in use belongs to the old project: the engine must not go on rendering it alone.
    if (d->clipToUse) {
        d->clipToUse.clear();
        d->applyClipToUse();
        d->updateTitle();
    }
    // The new document starts at the slider's start.
    updateSlider(MoveToStart, QStringLiteral("Document changed"));
}

void Player::onDocGraphicalDurationChanged(const Time &)
{
    updateSlider(KeepPos, QStringLiteral("Duration changed"));
}

void Player::onDocAspectRatioChanged(double aspectRatio)
{
    if (!d->processor)
        return;
    // The new ratio changes the preview size, and the processor is reset so the re-seek renders at
    // that size.
    d->renderContainer->setAspectRatio(aspectRatio);
    d->recomputePreviewSize();
    d->processor->requestReset();
    setCurrentTime(Time(d->clockTime()));
}

void Player::onDocClipPropertyChanged(const QString &, const QString &property, const QVariant &)
{
    // Timing, position, picture and audio properties schedule one refresh through the restartable
    // timer; other properties leave the frame as it is.
    if (ClipProperties::isTimingProperty(property) || property == QLatin1String("ClipPos") ||
        ClipProperties::isPictureProperty(property) || ClipProperties::isAudioProperty(property))
        d->refreshTimer.start();
}

// ---------------------------------------------------------------------------------------------
// Long operations

void Player::Private::onLongtermOperationBegin(const QString &text, int kind)
{
    qCInfo(lcPlayer).noquote() << text;
    // A long operation pauses playback for its whole length.
    onPause();
    ProgressDialog *dialog = progressDialog();
    if (!dialog)
        return;
    dialog->reset();
    dialog->setRange(0, 100);
    dialog->setCancelButtonEnabled(true);
    dialog->setPauseButtonVisible(false);
    // Only kind 0 has a title; any other kind logs a warning and gets none.
    if (kind == 0)
        dialog->threadSafeSetWindowTitle(
            QCoreApplication::translate("Dialog_Progress", "Applying reverse..."));
    else
        qCWarning(lcPlayer) << "No translation for long term operation progres dialog";
    // UniqueConnection keeps repeated operations from stacking cancel connections.
    connect(dialog, &ProgressDialog::cancelClicked, processor,
            &mediaprocessor::cancelLongtermOperation, Qt::UniqueConnection);
    dialog->startProgress();
}

void Player::Private::onLongtermOperationProgress(const QString &text, int value)
{
    qCInfo(lcPlayer).noquote() << text;
    if (ProgressDialog *dialog = progressDialog())
        dialog->setValue(value);
}

void Player::Private::onLongtermOperationFinished(const QString &text)
{
    qCInfo(lcPlayer).noquote() << text;
    ProgressDialog *dialog = progressDialog();
    bool canceled = false;
    if (dialog) {
        canceled = dialog->wasCanceled();
        dialog->finishProgress(0);
    }
    // Unless canceled, the frame at the current position is rendered again and play starts.
    if (!canceled) {
        q->setCurrentTime(q->currentTime());
        onPlay();
    }
}

// ---------------------------------------------------------------------------------------------
// Keys and full screen

bool Player::isFullscreenKey(QKeyEvent *event)
{
    if (!event)
        return false;
    if (event->matches(QKeySequence::FullScreen))
        return true;
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The keypad flag is not a modifier a user holds.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl or Alt alone with Return or Enter counts: Ctrl with the keypad Enter gives Ctrl and
    // Keypad, masked to Ctrl, so true; Ctrl and Alt together give false.
    return mods == Qt::ControlModifier || mods == Qt::AltModifier;
}

bool Player::isPlayPauseKey(QKeyEvent *event)
{
    // Space with no modifier but the keypad flag.
    return event && event->key() == Qt::Key_Space &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool Player::isFullscreen() const
{
    return d->fullscreenContainer && d->fullscreenContainer->isVisible();
}

void Player::toggleFullscreen()
{
    // The container is made on first use and takes the picture and toolbar; the toggle signal is
    // connected only once, with it.
    if (!d->fullscreenContainer) {
        d->fullscreenContainer = new FullscreenContainer(this);
        d->fullscreenContainer->setRenderWidget(d->renderContainer);
        d->fullscreenContainer->setToolbarWidget(d->bottomToolbar);
        connect(this, &Player::fullscreenToggled, this,
                [this](bool on) { d->onFullscreenToggled(on); });
    }
    d->fullscreenContainer->toggle();
}

void Player::Private::onFullscreenToggled(bool on)
{
    fullscreenButton->setIcon(on ? ":/svg/fullscreen-off.svg" : ":/svg/fullscreen.svg");
    // Trim handles and the overlay toolbar move to the window that shows the picture, so they stay
    // visible over it.
    QWidget *host = on ? static_cast<QWidget *>(fullscreenContainer) : q;
    positionSlider->setTrimHandlesParent(host);
    pipLogic->setToolbarParent(host);
}

// ---------------------------------------------------------------------------------------------
// Maintenance mode

void Player::Private::setMaintenanceMode(bool on)
{
    if (on && !tooltipFilter) {
        tooltipFilter = new VorTooltipEventFilter(
            q, [this](const QPoint &pos) { return q->toolTipText(pos); });
        q->installEventFilter(tooltipFilter);
    } else if (!on && tooltipFilter) {
        q->removeEventFilter(tooltipFilter);
        // QPointer clears itself when the filter is deleted, so a later switch on makes a new one.
        delete tooltipFilter.data();
    }
    renderContainer->videoRender()->setShowStatistics(on);
}

QString Player::toolTipText(const QPoint &pos) const
{
    QWidget *widget = childAt(pos);
    Document *doc = document();
    // Only the slider and the picture get text; anything else, or no document, gives an empty
    // tooltip.
    if (!widget || !doc)
        return QString();
    const QString clock = Time(d->clockTime()).toDebugString();
    const QString slider = TimeSlider::stateLogString(d->positionSlider->state());
    if (widget == d->positionSlider || widget->parentWidget() == d->positionSlider)
        return QStringLiteral("Clock:\t") + clock + QStringLiteral("\nSlider:\t") + slider;
    if (widget != d->renderContainer && !d->renderContainer->isAncestorOf(widget))
        return QString();
    QString text = QStringLiteral("Clock:\t\t") + clock + QStringLiteral("\nSlider:\t\t") + slider +
                   QStringLiteral("\n") + QStringLiteral("\nSelectedClip:\t") +
                   clipText(d->selectedClip) + QStringLiteral("\nClipToUseClip:\t") +
                   clipText(d->clipToUse) + QStringLiteral("\nPipClip:\t\t") +
                   clipText(d->pipLogic->pipClip()) + QStringLiteral("\n");
    VideoPlayInfo info;
    info.position = d->clockTime();
    // Play info is built for the clock's position in the current document.
    info.buildForVideo(doc, nullptr, false);
    auto orDash = [](const QString &s) { return s.isEmpty() ? QStringLiteral("-") : s; };
    text += QStringLiteral("\nVideoPlayInfo:") + QStringLiteral("\n\tPosition:\t") +
            Time(info.position).toDebugString() + QStringLiteral("\n\tMainUuid:\t") +
            orDash(info.mainUuid) + QStringLiteral("\n\tTransitionTo:\t") +
            orDash(info.transitionTo) + QStringLiteral("\n\tTransitionProgress: ") +
            QString::number(double(info.transitionProgress)) +
            QStringLiteral("\n\tTransitionInfo:\t") + info.transitionInfo.duration.toDebugString();
    auto list = [&](const QString &title, const QStringList &uuids) {
        text += title;
        int index = 0;
        for (const QString &uuid : uuids) {
            ++index;
            const QSharedPointer<DocClip> clip = doc->clip(uuid);
            // A uuid the document cannot resolve is listed as an invalid state instead of being
            // skipped.
            if (!clip) {
                text += QStringLiteral("\n\t%1. INVALID STATE! DocClip not found!").arg(index) +
                        uuid;
                continue;
            }
            QString type;
            QDebug(&type).noquote().nospace() << clip->type();
            text += QStringLiteral("\n\t\t%1. uuid: ").arg(index) + uuid.left(12) +
                    QStringLiteral("...,\tpos: ") + clip->position().toDebugString() +
                    QStringLiteral(",\tdur: ") + clip->duration().toDebugString() +
                    QStringLiteral(",\ttype: ") + type;
        }
    };
    list(QStringLiteral("\n\tEffects:"), QStringList(info.effects.begin(), info.effects.end()));
    list(QStringLiteral("\n\tTexts:"), QStringList(info.texts.begin(), info.texts.end()));
    list(QStringLiteral("\n\tAudio:"), QStringList(info.audio.begin(), info.audio.end()));
    return text;
}

// ---------------------------------------------------------------------------------------------
// Texts and style

void Player::retranslate()
{
    PageWithToolbar::retranslate();
    // Title and play tooltip depend on state, so they are rebuilt in the current language.
    d->updateTitle();
    d->updatePlayButtonToolTip();
    d->currentTimeLabel->setToolTip(QCoreApplication::translate("MainWindow_Player", "Current time"));
    d->totalTimeLabel->setToolTip(QCoreApplication::translate("MainWindow_Player", "Total time"));
    d->fullscreenButton->setToolTip(
        QCoreApplication::translate("MainWindow_Player", "Toggle fullscreen"));
    d->volumeButton->retranslate();
    d->doneButton->setText(QCoreApplication::translate("MainWindow_Properties", "Done"));
}

void Player::applyStyle()
{
    PageWithToolbar::applyStyle();
    const VorStyle *style = VorStyle::instance();
    d->currentTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->renderContainer->setContentsMargins(style->margins(1013));
    d->bottomToolbar->layout()->setContentsMargins(style->margins(1015));
    d->bottomToolbar->setFixedHeight(style->metric(1025));
    // The style sets the slider's everyday steps; the trim editor keeps its own.
    d->applySliderSteps();
    d->volumeButton->applyStyle();
    d->pipLogic->applyStyle();
}

// ---------------------------------------------------------------------------------------------
// Audio devices, decoding engine and preview size

volumemanager *Player::volumeManager() const
{
    return d->volumeManager;
}

void Player::Private::showSilentModeBox(int delayMs, const QString &text)
{
    // A page nobody sees (its window closed, or never shown) raises no box out of nowhere; the
    // silent mode and its log lines stand all the same.
    QTimer::singleShot(delayMs, q, [this, text] {
        // The output may have opened meanwhile (a chosen device the sound server announced a
        // moment after the page opened): the box would tell of a silent mode that is over.
        plat::audio::DevicePtr device;
        if (plat::succeeded(audioRender->currentDevice(&device)))
            return;
        VorUi *ui = VorUi::instance();
        if (ui && q->isVisible())
            ui->messageBox(text, QString(), VorUi::Info);
    });
}

void Player::openAudioDevice(const QString &deviceId)
{
    // A plain open restores no position and starts no play; reopenAudioDevice carries them over.
    auto open = std::make_shared<Private::AudioOpen>();
    open->deviceId = deviceId;
    d->requestAudioOpen(open);
}

void Player::reopenAudioDevice(const QString &deviceId)
{
    auto open = std::make_shared<Private::AudioOpen>();
    open->deviceId = deviceId;
    open->reopen = true;
    d->requestAudioOpen(open);
}

void Player::Private::requestAudioOpen(const std::shared_ptr<AudioOpen> &open)
{
    // A new request ends the wait for a sound server, so the one-second check reports nothing.
    awaitingServer = false;
    const plat::audio::BackendPtr backend = plat::audio::backend();
    // A sound layer that answers at once is opened on this thread, with no worker.
    if (backend && backend->answersAtOnce()) {
        prepareAudioOpen(*open);
        finishAudioOpen(*open);
        return;
    }
    // While a worker runs, the request waits and replaces any that was waiting.
    if (audioOpening) {
        nextAudioOpen = open;
        return;
    }
    audioOpening = true;
    // The previous worker has already posted its result; it is joined because replacing a joinable
    // std::thread would terminate the program.
    if (audioOpener.joinable())
        audioOpener.join();
    audioOpener = std::thread(plat::crash::prepared([this, open] {
        prepareAudioOpen(*open);
        // The page outlives the thread (its destructor joins it); a call still queued when the
        // page goes is dropped with it.
        QMetaObject::invokeMethod(q, [this, open] { onAudioOpenPrepared(open); },
                                  Qt::QueuedConnection);
    }));
}

void Player::Private::prepareAudioOpen(AudioOpen &open) const
{
    // The id equal to kDefaultDevice picks the system default device; any other id is looked up as
    // given.
    open.found = open.deviceId == kDefaultDevice
                     ? audioManager->createDefaultDevice(&open.device)
                     : audioManager->createDevice(open.deviceId, &open.device);
    // A stream is opened only when a device was found.
    if (plat::succeeded(open.found) && open.device)
        open.opened = audiorender::openStream(open.device, &open.stream, &open.reached);
}

void Player::Private::onAudioOpenPrepared(const std::shared_ptr<AudioOpen> &open)
{
    // Cleared before finishing, so the waiting request starts a worker of its own.
    audioOpening = false;
    finishAudioOpen(*open);
    if (std::shared_ptr<AudioOpen> next = std::exchange(nextAudioOpen, nullptr))
        requestAudioOpen(next);
}

void Player::Private::finishAudioOpen(AudioOpen &open)
{
    // For a reopen, time and play state are read now, on the page's thread, not when the open was
    // asked for.
    qint64 time = open.time;
    bool running = open.playing;
    if (open.reopen) {
        time = audioRender->time();
        // A lost session has already stopped the output's clock; the page still plays and the
        // new device must carry on.
        running = audioRender->isRunning() || (state == Playing && !pausedByCache);
        // The output pauses while its device is swapped.
        audioRender->pause();
    }
    bool opened = false;
    if (plat::failed(open.found) || !open.device) {
        // No device means no output: the old one must not go on playing behind the page's back.
        audioRender->releaseSink();
    } else {
        audiorender::DeviceInitState initState = audiorender::Ok;
        if (plat::succeeded(audioRender->applyStream(open.device, std::move(open.stream),
                                                     open.opened, open.reached, &initState))) {
            volumeManager->attach(open.device);
            opened = true;
        } else {
            // Nothing stays half open: the output is dropped and the clock runs on its own.
            audioRender->releaseSink();
            metricLine(QStringLiteral("serr"), QString());
            const QString text = QStringLiteral("Sound device error. Application will use silent mode.");
            qCWarning(lcApp).noquote() << text;
            qCWarning(lcApp).noquote()
                << "audio render init code:"
                << QMetaEnum::fromType<audiorender::DeviceInitState>().valueToKey(initState);
            showSilentModeBox(300, QCoreApplication::translate("Errors", qPrintable(text)));
        }
    }
    // The volume control works only while a device is attached.
    volumeButton->setEnabled(opened);
    processor->pause();
    // The processor is paused and takes the output's current audio format.
    processor->audioProcessor()->setAudioFormat(audioRender->audioFormat());
    // Only a reopen or a resume restores the position and restarts a play that was running.
    if (open.reopen || open.resume) {
        processor->setCurrentPosition(time);
        if (running)
            processor->play();
    }
}

void Player::Private::openInitialAudioDevice()
{
    const QString id = audioDeviceSetting();
    QHash<QString, QString> devices;
    if (audioManager->enumerateAudioRenderDevices(&devices) == plat::audio::kPending) {
        // A sound server is there but has not answered yet, and start-up does not wait for it:
        // the page starts silent on its own clock, and the server's devices, announced once it
        // answers, open the output as after a server that came back. Still nothing a second
        // later, the user is told as when no device is found.
        qCInfo(lcPlayer) << "Sound server not answering yet, starting silent";
        awaitingServer = true;
        QTimer::singleShot(1000, q, [this] {
            if (!awaitingServer)
                return;
            awaitingServer = false;
            reportNoAudioDevice(0);
        });
        return;
    }
    // Following the default needs any device at all; a chosen one must be in the list by its id.
    const bool usable = id == kDefaultDevice ? !devices.isEmpty() : devices.contains(id);
    if (!usable) {
        // The box waits a second after start-up.
        reportNoAudioDevice(1000);
        return;
    }
    // Opened as a reopen, so the output's current time and play state carry over.
    q->reopenAudioDevice(id);
}

void Player::Private::reportNoAudioDevice(int boxDelayMs)
{
    metricLine(QStringLiteral("silent"), QStringLiteral("1"));
    qCWarning(lcApp) << "Sound device error. Can't find previously selected sound device.";
    showSilentModeBox(boxDelayMs, QCoreApplication::translate(
                                      "Errors", "Can't find previously selected sound device. "
                                                "Application will use silent mode."));
}

void Player::Private::onDefaultAudioDeviceChanged()
{
    // Only a player set to follow the default device reopens when the default changes.
    if (audioDeviceSetting() != kDefaultDevice)
        return;
    qCInfo(lcPlayer) << "Default audio device changed. Play status: " << audioRender->isRunning();
    q->reopenAudioDevice(kDefaultDevice);
}

void Player::Private::onAudioDeviceAvailable(const QString &deviceId)
{
    // Only the device chosen in the settings is reopened when it appears.
    if (deviceId != audioDeviceSetting())
        return;
    qCInfo(lcPlayer) << "App selected audio device online";
    q->reopenAudioDevice(deviceId);
}

void Player::Private::onAudioDeviceSettingChanged(const QString &deviceId)
{
    // An empty id is ignored.
    if (deviceId.isEmpty())
        return;
    qCInfo(lcPlayer) << "App audio device settings changed";
    q->reopenAudioDevice(deviceId);
}

void Player::Private::onAudioSessionDisconnected(qint64 time, bool playing, int reason)
{
    using plat::audio::DisconnectReason;
    const QString id = audioDeviceSetting();
    // A stream killed while its device stays is reopened like a format change: the device is
    // still there, only the session went.
    if (reason == int(DisconnectReason::FormatChanged) ||
        reason == int(DisconnectReason::SessionDisconnected)) {
        qCInfo(lcPlayer) << "Audio device format changed";
        auto open = std::make_shared<AudioOpen>();
        open->deviceId = id;
        open->resume = true;
        open->time = time;
        open->playing = playing;
        requestAudioOpen(open);
        return;
    }
    // Following the default device, anything but a server shutdown is left to
    // onDefaultAudioDeviceChanged.
    if (id == kDefaultDevice && reason != int(DisconnectReason::ServerShutdown))
        return;
    // A sound server that went away sends no default-device notification: the default device
    // is gone with it. Play goes on silently until the server's devices come back.
    const bool serverLost = id == kDefaultDevice;
    plat::audio::DevicePtr current;
    if (serverLost && plat::succeeded(audioRender->currentDevice(&current)))
        return; // already reopened on the server that came back
    qCInfo(lcPlayer) << "Audio session disconnected";
    // The output is released and its clock set to the lost session's time and restarted when it
    // was playing, so play runs on silently.
    audioRender->releaseSink();
    audioRender->setTime(time);
    if (playing)
        audioRender->start();
    // A chosen device that went away is reopened once deviceAvailable announces it; only a lost
    // server tells the user.
    if (!serverLost)
        return;
    volumeButton->setEnabled(false);
    showSilentModeBox(300, QCoreApplication::translate(
                               "Errors", "Sound device error. Application will use silent mode."));
}

UiEnums::DecoderEngine Player::resolveDecoderEngine(UiEnums::DecoderEngine requested,
                                                    quint32 caps, bool newerSystem,
                                                    bool *fellBack)
{
    *fellBack = false;
    // Dx11 needs the DeviceManager capability, else Dx9; Dx9 needs InteropSelfTest, else Dx11 on a
    // newer system or Dx9 anyway, e.g. Dx9 without the self-test on an older system stays Dx9 but
    // still reports a fallback.
    switch (requested) {
    case UiEnums::DecoderEngine::Dx11:
        if (caps & core::DeviceManager)
            return requested;
        *fellBack = true;
        return UiEnums::DecoderEngine::Dx9;
    case UiEnums::DecoderEngine::Dx9:
        if (caps & core::InteropSelfTest)
            return requested;
        *fellBack = true;
        return newerSystem ? UiEnums::DecoderEngine::Dx11 : UiEnums::DecoderEngine::Dx9;
    }
    // A value outside both cases comes back unchanged, with no fallback reported.
    return requested;
}

void Player::applyDecoderEngine(UiEnums::DecoderEngine engine)
{
    bool fellBack = false;
    const bool known =
        engine == UiEnums::DecoderEngine::Dx9 || engine == UiEnums::DecoderEngine::Dx11;
    if (!known)
        qCWarning(lcPlayer) << "Unknown decoder engine!!!";
    const UiEnums::DecoderEngine result = resolveDecoderEngine(
        engine, core::instance()->caps(), plat::sysinfo::kNewestWindowsBehaviour, &fellBack);
    // A fallback is stored as the setting, guarded so the change signal it raises is ignored by
    // onDecoderEngineSettingChanged.
    if (fellBack) {
        metricLine(QStringLiteral("decfall"), QStringLiteral("1"));
        qCWarning(lcPlayer).noquote()
            << "Decoding engine not available. Trying next one: " +
                   QLatin1String(QMetaEnum::fromType<UiEnums::DecoderEngine>().valueToKey(int(result)));
        if (SettingsProvider *s = settings()) {
            d->writingDecoderEngine = true;
            s->set_decoderEngine(result);
            d->writingDecoderEngine = false;
        }
    }
    // The thumbnail generator and the rendering context both take the resolved engine.
    const int device = result == UiEnums::DecoderEngine::Dx11 ? 11 : 9;
    if (ThumbGenerator *generator = core::instance()->existingThumbGenerator())
        generator->setDecoderDevice(device);
    if (d->context)
        d->context->setDecodingEngine(device);
}

void Player::Private::onDecoderEngineSettingChanged(UiEnums::DecoderEngine engine)
{
    // The fallback's own write must not start another round.
    if (writingDecoderEngine)
        return;
    q->applyDecoderEngine(engine);
}

void Player::Private::recomputePreviewSize()
{
    previewSize = videoprocessor::sizeForPixelCount(previewPixelBudget(previewQualitySetting()),
                                                    renderContainer->aspectRatio());
    if (processor)
        processor->setOutputSize(previewSize);
}

void Player::onPreviewQualityChanged(UiEnums::PreviewQuality quality)
{
    // A quality change sets the frame duration, the timer interval and the pixel budget together.
    d->frameDuration =
        quality == UiEnums::PreviewQuality::Normal ? kNormalFrameDuration : kSlowFrameDuration;
    if (d->clockTimer)
        d->clockTimer->setInterval(int(d->frameDuration / 10000));
    if (!d->processor)
        return;
    d->processor->setFrameDuration(d->frameDuration);
    d->previewSize = videoprocessor::sizeForPixelCount(previewPixelBudget(quality),
                                                       d->renderContainer->aspectRatio());
    d->processor->setOutputSize(d->previewSize);
}
