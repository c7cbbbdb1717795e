/*
 * Shows the editable properties of one clip on stacked pages and keeps them in step with the
 * document. Private builds the pages and one PropertyEditor per property key; setDocClip loads the
 * clip's values silently and listens to the document's clipEdited. An editor change goes through
 * onEditorPropertyChanged and write to the document's undoable setter, except speed, which leaves
 * as a request. The document's report comes back through onDocClipPropertyChanged, which the
 * writing flag mutes. Crop refreshes are put off by a single-shot timer checked against a
 * replaceable clock, and a zero-interval timer recomputes the reset button after each change.
 */
#include "ui/properties/clippropertieswidget.h"

#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "repositories/basemediarepository.h"
#include "shared/logger.h"
#include "ui.h"
#include "ui/player/player.h"
#include "ui/properties/cropeditor.h"
#include "ui/properties/editors/durationeditor.h"
#include "ui/properties/editors/propertystyle.h"
#include "ui/properties/pippage.h"
#include "ui/properties/privateeffectspage.h"
#include "ui/properties/privatetextpage.h"
#include "ui/properties/propertyeditor.h"
#include "ui/properties/stickerspage.h"
#include "ui/widgets/clipselectortoolbar.h"
#include "ui/widgets/pagetoolbar.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QBoxLayout>
#include <QElapsedTimer>
#include <QMap>
#include <QMetaEnum>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTimer>
#include <memory>

namespace {

// All but the last are ids handed to VorStyle::metric or createLabel, not sizes; kCropTimerMsec is
// a real delay in milliseconds.
constexpr int kTwoColumnPageMaxWidth = 1036;
constexpr int kEditorSpacing = 1032;
constexpr int kCropBlockSpacing = 1009;
constexpr int kMaxFadeMsec = 1038;
constexpr int kMiscLabelType = 1025;
constexpr int kCropTimerMsec = 100;

using Page = UiEnums::Page;

// Reads the name from the enum's meta object; a value it doesn't know is logged as None.
QString pageName(Page page)
{
    const char *key = QMetaEnum::fromType<Page>().valueToKey(int(page));
    return QString::fromLatin1(key ? key : "None");
}

QString clipName(const QSharedPointer<const DocClip> &clip)
{
    return clip ? clip->toDebugString() : QStringLiteral("null");
}

// Null when the application's VorUi isn't a Ui; the constructor's player functions then fall back
// to paused at time 0.
Player *mainPlayer()
{
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    return ui ? ui->player() : nullptr;
}

struct PageTitle
{
    Page page;
    const char *title;
};

// QT_TRANSLATE_NOOP only marks the strings; retranslate passes them through PropertyStyle::tr and
// sets them on the pages that pageWidget finds.
const PageTitle kPageTitles[] = {
    {Page::Prop_General, QT_TRANSLATE_NOOP("MainWindow_Properties", "General")},
    {Page::Prop_Audio, QT_TRANSLATE_NOOP("MainWindow_Properties", "General Audio")},
    {Page::Prop_Crop, QT_TRANSLATE_NOOP("MainWindow_Properties", "Crop")},
    {Page::Prop_Text, QT_TRANSLATE_NOOP("MainWindow_Properties", "Text")},
    {Page::Prop_Filters, QT_TRANSLATE_NOOP("MainWindow_Properties", "Filters")},
    {Page::Prop_Pip, QT_TRANSLATE_NOOP("MainWindow_Properties", "Picture in Picture")},
};

// The keys whose editors only mean something while the clip keeps its own audio.
const QLatin1String kAudioKeys[] = {ClipProperties::Volume,         ClipProperties::FadeIn,
                                    ClipProperties::FadeOut,        ClipProperties::AudioEffect,
                                    ClipProperties::SmartAudioFade, ClipProperties::Loop};

} // namespace

// A QObject child of the widget, so it, and the timers parented to it, are deleted with the
// widget.
class ClipPropertiesWidget::Private : public QObject
{
public:
    explicit Private(ClipPropertiesWidget *owner) : QObject(owner), q(owner) {}

    void buildPages();
    void buildGeneralPage();
    void buildAudioPage();
    void buildCropPage();
    void addPage(Page page, PropertyPage *widget, const char *objectName);
    PropertyEditor *addEditor(PropertyEditor::Type type, QLatin1String key, QBoxLayout *layout);

    Page currentPage() const;
    // The editors that lie on a page and are shown there.
    QList<PropertyEditor *> shownEditorsOf(QWidget *page) const;
    bool hasDefault(const PropertyEditor *editor) const;

    void updateDependentEditors(const QString &key);
    void updateFadeLimits();
    void updateAudioEditorsEnabled();
    void updateBlurEnabled();
    void refreshCropEditor(const Time &position);
    // Restarting puts the refresh off again; otherwise a refresh already due stays due.
    void scheduleCropRefresh(bool restart);
    void onCropRefreshTimeout();
    void updateCropRepaintTimer();

    // The one write path of the editors: the editor's value becomes the clip's.
    void write(PropertyEditor *editor, bool insideChanging);
    void onResetClicked();
    void onResetButtonVisibilityTimerTimeout();

    ClipPropertiesWidget *q;
    QPointer<ClipSelectorToolbar> clipSelector;
    QStackedWidget *pagesStack = nullptr;
    QMap<int, QWidget *> pages;
    PropertyPage *generalPage = nullptr;
    PropertyPage *audioPage = nullptr;
    PropertyPage *cropPage = nullptr;
    PrivateTextPage *textPage = nullptr;
    PrivateEffectsPage *filtersPage = nullptr;
    PipPage *pipPage = nullptr;
    StickersPage *stickersPage = nullptr;
    QMap<QString, PropertyEditor *> editors;
    VorLabel *miscLabel = nullptr;
    CropEditor *cropEditor = nullptr;
    // Media time, in Time ticks, of the frame the crop editor last got; -1 forces the next refresh
    // to run even when the frame is the same.
    qint64 lastCropMediaTime = -1;
    QTimer *cropRefreshTimer = nullptr;
    QTimer *cropRepaintTimer = nullptr;
    QMetaObject::Connection clipConnection;
    // True while write runs; onDocClipPropertyChanged ignores every document report meanwhile.
    bool writing = false;
    QSharedPointer<const DocClip> clip;
    QTimer *resetButtonVisibilityTimer = nullptr;

    // When the pending crop refresh is due, by the clock.
    qint64 cropRefreshDue = 0;
    // Replaceable through setClock and setPlayerSource; the constructor installs a real clock and
    // the main player.
    std::function<qint64()> clock;
    std::function<int()> playerState;
    std::function<Time()> playerTime;
};

// Registers the page under its enum value for setPage and currentPage, and adds it to the stack in
// call order.
void ClipPropertiesWidget::Private::addPage(Page page, PropertyPage *widget, const char *objectName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    pages.insert(int(page), widget);
    pagesStack->addWidget(widget);
}

// Registers the editor under its property key, which setDocClip, onDocClipPropertyChanged and the
// update helpers look up. Only Integer editors take the key's range, default and steps from
// ClipProperties::valueRange.
PropertyEditor *ClipPropertiesWidget::Private::addEditor(PropertyEditor::Type type,
                                                         QLatin1String key, QBoxLayout *layout)
{
    auto *editor = new PropertyEditor(type, key, q);
    editors.insert(key, editor);
    layout->addWidget(editor);
    connect(editor, &PropertyEditor::valueChanged, q,
            &ClipPropertiesWidget::onEditorPropertyChanged);
    const ClipProperties::ValueRange range = ClipProperties::valueRange(key);
    if (type == PropertyEditor::Integer)
        editor->setSliderParams(range.minimum, range.maximum, range.defaultValue, range.singleStep,
                                range.pageStep);
    return editor;
}

void ClipPropertiesWidget::Private::buildPages()
{
    // The general and audio pages are built with 2 and filled through columnLayout(0) and (1); the
    // crop page, built with 0, uses only mainLayout.
    generalPage = new PropertyPage(2, q);
    addPage(Page::Prop_General, generalPage, "GeneralPage");
    audioPage = new PropertyPage(2, q);
    addPage(Page::Prop_Audio, audioPage, "GeneralAudioPage");
    cropPage = new PropertyPage(0, q);
    addPage(Page::Prop_Crop, cropPage, "CropPage");
    textPage = new PrivateTextPage(q);
    addPage(Page::Prop_Text, textPage, "TextPage");
    filtersPage = new PrivateEffectsPage(q);
    addPage(Page::Prop_Filters, filtersPage, "FiltersPage");
    pipPage = new PipPage(q);
    addPage(Page::Prop_Pip, pipPage, "PipPage");
    // clipSelector must already be set, which the constructor does before calling buildPages.
    stickersPage = new StickersPage(clipSelector, q);
    addPage(Page::Prop_Stickers, stickersPage, "StickersPage");

    const int maxWidth = VorStyle::instance()->metric(kTwoColumnPageMaxWidth);
    generalPage->setMaximumWidth(maxWidth);
    audioPage->setMaximumWidth(maxWidth);

    buildGeneralPage();
    buildAudioPage();
    buildCropPage();
}

void ClipPropertiesWidget::Private::buildGeneralPage()
{
    using namespace ClipProperties;
    QVBoxLayout *left = generalPage->columnLayout(0);
    for (QLatin1String key : {Brightness, Contrast, Saturation, Hue})
        addEditor(PropertyEditor::Integer, key, left);
    left->addStretch();

    const int spacing = VorStyle::instance()->metric(kEditorSpacing);
    QVBoxLayout *right = generalPage->columnLayout(1);
    addEditor(PropertyEditor::SpeedSlider, Speed, right);
    right->addSpacing(spacing);
    addEditor(PropertyEditor::RotateFlip, RotateFlip, right)
        ->setDefaultValue(QVariant::fromValue(RotateFlipStruct()));
    right->addSpacing(spacing);
    addEditor(PropertyEditor::Check, Reverse, right)->setDefaultValue(false);
    right->addSpacing(spacing);
    addEditor(PropertyEditor::Check, Autolevels, right)->setDefaultValue(false);
    right->addStretch();
}

void ClipPropertiesWidget::Private::buildAudioPage()
{
    using namespace ClipProperties;
    QVBoxLayout *left = audioPage->columnLayout(0);
    addEditor(PropertyEditor::Integer, Volume, left);
    addEditor(PropertyEditor::Duration, FadeIn, left)
        ->setDefaultValue(QVariant::fromValue(Time(0)));
    addEditor(PropertyEditor::Duration, FadeOut, left)
        ->setDefaultValue(QVariant::fromValue(Time(0)));
    addEditor(PropertyEditor::Combo, AudioEffect, left)
        ->setDefaultValue(QStringLiteral("{4c41366f-e263-4a74-acf6-ee049f0b7cce}"));
    left->addStretch();

    QVBoxLayout *right = audioPage->columnLayout(1);
    // updateAudioEditorsEnabled reads this editor's underlying button's checked state rather than
    // the editor's value.
    addEditor(PropertyEditor::InvertedCheck, DetachedAudio, right)->setDefaultValue(false);
    addEditor(PropertyEditor::Check, SmartAudioFade, right)->setDefaultValue(false);
    addEditor(PropertyEditor::Check, Loop, right)->setDefaultValue(false);
    right->addStretch();
}

void ClipPropertiesWidget::Private::buildCropPage()
{
    using namespace ClipProperties;
    VorStyle *style = VorStyle::instance();
    auto *block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(style->metric(kCropBlockSpacing));
    miscLabel = style->createLabel(kMiscLabelType, cropPage);
    block->addWidget(miscLabel);
    addEditor(PropertyEditor::Check, BlurBackground, block);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    addEditor(PropertyEditor::FrameScaleStrategy, FrameScaleStrategy, row);
    row->addLayout(block);

    // The crop rectangle takes all spare height of the page; the row of choices is inserted above
    // it at the end.
    PropertyEditor *crop = addEditor(PropertyEditor::CropRect, CropRect, cropPage->mainLayout());
    cropPage->mainLayout()->setStretchFactor(crop, 1);
    // Null when the editor's widget isn't a CropEditor; the crop code below checks for that.
    cropEditor = qobject_cast<CropEditor *>(crop->editor());
    // The crop editor leaves its toggle to the page, which shows it beside the other choices.
    if (VorButton *keepAspect = cropEditor ? cropEditor->keepAspectCheckBox() : nullptr) {
        block->addWidget(keepAspect);
        connect(keepAspect, &VorButton::toggled, this, [this]() { updateBlurEnabled(); });
    }
    block->addStretch();
    cropPage->mainLayout()->insertLayout(0, row);
}

// Maps the stack's current widget back to its enum by a linear scan; with no current widget or an
// unregistered one the result is None.
Page ClipPropertiesWidget::Private::currentPage() const
{
    QWidget *current = pagesStack->currentWidget();
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        if (current && it.value() == current)
            return Page(it.key());
    }
    return Page::None;
}

// isVisibleTo judges against the page, so the result is the same whether or not the page is on
// screen; editors that setDocClip hid because the clip lacks their property are left out.
QList<PropertyEditor *> ClipPropertiesWidget::Private::shownEditorsOf(QWidget *page) const
{
    QList<PropertyEditor *> shown;
    for (PropertyEditor *editor :
         page->findChildren<PropertyEditor *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (editor->isVisibleTo(page))
            shown.append(editor);
    }
    return shown;
}

// Warns on every call, so an editor with no default logs each time the reset button is recomputed
// on its page.
bool ClipPropertiesWidget::Private::hasDefault(const PropertyEditor *editor) const
{
    if (editor->defaultValue().isValid())
        return true;
    qCWarning(lcProperties) << "There is no default value for property:" << editor->property();
    return false;
}

// Runs after the panel writes a property or the document reports one. Fades and timing properties
// can change the allowed fade lengths, and detaching audio changes which audio editors may be
// used.
void ClipPropertiesWidget::Private::updateDependentEditors(const QString &key)
{
    using namespace ClipProperties;
    if (key == FadeIn || key == FadeOut || isTimingProperty(key))
        updateFadeLimits();
    if (key == DetachedAudio)
        updateAudioEditorsEnabled();
    // The crop the panel writes came from the crop editor, which shows it already.
    if (isCropProperty(key) && !(key == CropRect && writing)) {
        // A crop property changed elsewhere must redraw even on the same frame, so the remembered
        // media time is dropped.
        lastCropMediaTime = -1;
        scheduleCropRefresh(true);
    }
}

// Both fades may run up to the style's limit or half the clip, whichever is shorter: with a 2 s
// limit, a 3 s clip allows 1.5 s and a 10 s clip 2 s. A clip without both fade properties leaves
// the ranges as they were.
void ClipPropertiesWidget::Private::updateFadeLimits()
{
    using namespace ClipProperties;
    if (!clip || !clip->property(FadeIn).isValid() || !clip->property(FadeOut).isValid())
        return;
    const Time longest = Time::fromMsec(VorStyle::instance()->metric(kMaxFadeMsec));
    const Time half(clip->duration().ticks() / 2);
    const Time maximum = qMin(longest, half);
    for (QLatin1String key : {FadeIn, FadeOut}) {
        PropertyEditor *editor = editors.value(key);
        if (auto *duration = editor ? qobject_cast<DurationEditor *>(editor->editor()) : nullptr)
            duration->setTimeRange(Time(0), maximum);
    }
}

// Without a clip, or for a clip lacking the detached-audio property, every audio editor is
// enabled; otherwise they follow the detached-audio button's checked state.
void ClipPropertiesWidget::Private::updateAudioEditorsEnabled()
{
    bool enabled = true;
    if (clip && clip->property(ClipProperties::DetachedAudio).isValid()) {
        PropertyEditor *detached = editors.value(ClipProperties::DetachedAudio);
        auto *button = detached ? qobject_cast<VorButton *>(detached->editor()) : nullptr;
        enabled = button && button->isChecked();
    }
    for (QLatin1String key : kAudioKeys) {
        if (PropertyEditor *editor = editors.value(key))
            editor->setEnabled(enabled);
    }
}

// Fit always allows the blurred background, and Crop only while keep-aspect is off. Any other
// strategy, or a value not convertible to int (read as -1), disables it.
void ClipPropertiesWidget::Private::updateBlurEnabled()
{
    PropertyEditor *blur = editors.value(ClipProperties::BlurBackground);
    PropertyEditor *strategy = editors.value(ClipProperties::FrameScaleStrategy);
    if (!blur || !strategy)
        return;
    const QVariant value = strategy->value();
    const int number = value.canConvert<int>() ? value.toInt() : -1;
    bool enabled = false;
    if (number == Enums::Fit)
        enabled = true;
    else if (number == Enums::Crop)
        enabled = cropEditor && !cropEditor->keepAspectCheckBox()->isChecked();
    blur->setEnabled(enabled);
}

void ClipPropertiesWidget::Private::refreshCropEditor(const Time &position)
{
    // Stops a pending timed refresh, since this one takes its place.
    cropRefreshTimer->stop();
    if (!clip)
        return;
    // An invalid position means the player's current time.
    const Time at = position.isValid() ? position : playerTime();
    const qint64 mediaTime = clip->mediaTimeAt(at.ticks());
    // Two positions that map to one media frame redraw once; callers that need a redraw set
    // lastCropMediaTime to -1 first.
    if (mediaTime == lastCropMediaTime)
        return;
    lastCropMediaTime = mediaTime;
    qCDebug(lcProperties) << "Refresh the crop frame at media time" << mediaTime;

    using namespace ClipProperties;
    const QVariant strategy = clip->property(FrameScaleStrategy);
    // Only the Crop strategy shows the crop editor and its keep-aspect box; any other strategy
    // hides both.
    const bool cropping = strategy.canConvert<int>() && strategy.toInt() == Enums::Crop;
    VorButton *keepAspect = cropEditor ? cropEditor->keepAspectCheckBox() : nullptr;
    if (cropEditor && cropping) {
        CropEditor::Params params;
        params.clipUuid = clip->uuid();
        params.sourcePath = clip->filePath();
        params.sourceSize = clip->imageSize();
        params.sourceRotation = clip->rotation();
        params.mediaTime = Time(mediaTime);
        params.clipType = clip->type();
        params.clipCrop = clip->property(CropRect).toRectF();
        params.rotateFlip = clip->property(RotateFlip).value<RotateFlipStruct>();
        if (Document *document = q->document())
            params.docAspect = document->aspectRatio();
        cropEditor->show();
        // Only a shown page may take the focus from the storyboard.
        if (currentPage() == Page::Prop_Crop)
            cropEditor->setFocus();
        cropEditor->setParams(params);
        keepAspect->show();
    } else if (cropEditor) {
        cropEditor->hide();
        keepAspect->hide();
    }
    // Both follow the editor's shown state and the keep-aspect box as just set.
    updateCropRepaintTimer();
    updateBlurEnabled();
}

// Scrubbing restarts, so the frame is fetched only after positions stop coming for 100 ms. Playing
// keeps the first due time, so a refresh still happens about every 100 ms while positions keep
// coming.
void ClipPropertiesWidget::Private::scheduleCropRefresh(bool restart)
{
    if (!restart && cropRefreshTimer->isActive())
        return;
    cropRefreshDue = clock() + kCropTimerMsec;
    cropRefreshTimer->start(kCropTimerMsec);
}

void ClipPropertiesWidget::Private::onCropRefreshTimeout()
{
    // A timer may fire a little early; the clock says when the refresh is really due.
    const qint64 wait = cropRefreshDue - clock();
    // Due at 1100 and fired at 1095, the timer is started again for 5 ms; a wait longer than 100
    // ms is capped at 100 and checked again.
    if (wait > 0) {
        cropRefreshTimer->start(int(qMin<qint64>(wait, kCropTimerMsec)));
        return;
    }
    refreshCropEditor(Time::invalid());
}

// The repaint timer repeats every 100 ms and runs only while a clip is loaded and the crop page
// shows a visible crop editor.
void ClipPropertiesWidget::Private::updateCropRepaintTimer()
{
    // Repainting pulls the player's frame: only worth it while that frame is on screen.
    const bool needed =
        clip && cropEditor && currentPage() == Page::Prop_Crop && !cropEditor->isHidden();
    if (!needed)
        cropRepaintTimer->stop();
    else if (!cropRepaintTimer->isActive())
        cropRepaintTimer->start();
}

// Drops the change when there is no clip, or when the editor's value already equals the clip's;
// that second case is also what turns a check button's late report after a reset into nothing.
void ClipPropertiesWidget::Private::write(PropertyEditor *editor, bool insideChanging)
{
    if (!clip)
        return;
    const QString property = editor->property();
    const QVariant oldValue = clip->property(property);
    const QVariant newValue = editor->value();
    if (oldValue == newValue)
        return;
    Document *doc = q->document();
    // A write may make the crop editor write too (a fresh crop): keep the outer guard.
    const QScopedValueRollback<bool> guard(writing, true);

    // Speed isn't written here: it goes out as changeClipPropertyRequest for the storyboard to
    // apply.
    if (property == ClipProperties::Speed) {
        emit q->changeClipPropertyRequest(clip->uuid(), property, newValue);
        // The storyboard may refuse the speed: show what the clip holds now, never a wish.
        const QVariant held = clip->property(property);
        if (held.isValid())
            editor->setValueSilently(held);
        updateDependentEditors(property);
        resetButtonVisibilityTimer->start();
        return;
    }

    qCDebug(lcProperties) << "Write" << property << "=" << newValue << ", prev value is" << oldValue
                          << ", insideChanging:" << insideChanging;
    // The document changes only when the clip already held the property and the editor gives a
    // valid value; dependent editors and the reset button update either way.
    if (doc && oldValue.isValid() && newValue.isValid()) {
        // Switching to Crop groups the strategy change, and any crop the crop editor writes while
        // refreshing, into one undo macro.
        const bool toCrop = property == ClipProperties::FrameScaleStrategy &&
                            newValue.canConvert<int>() && newValue.toInt() == Enums::Crop;
        if (toCrop)
            doc->beginMacro(ClipProperties::undoCommandText(property));
        doc->setClipPropertyUndoable(clip->uuid(), property, newValue, insideChanging);
        if (toCrop) {
            // Forces the refresh even on the same frame, so the editor appears for the new
            // strategy inside the macro.
            lastCropMediaTime = -1;
            refreshCropEditor(Time::invalid());
            doc->endMacro();
        }
    }
    updateDependentEditors(property);
    // The zero-interval timer merges several writes made in one turn of the event loop into one
    // recompute.
    resetButtonVisibilityTimer->start();
}

// The filters page resets through its own method; only the general and audio pages reset editor by
// editor, and any other page just logs a warning.
void ClipPropertiesWidget::Private::onResetClicked()
{
    if (!clip)
        return;
    QWidget *page = pagesStack->currentWidget();
    if (page && page == filtersPage) {
        filtersPage->resetFilters();
        return;
    }
    if (!page || (page != generalPage && page != audioPage)) {
        qCWarning(lcProperties).noquote()
            << "Can't reset properties, current page does not support reset"
            << pageName(currentPage());
        return;
    }
    Document *document = q->document();
    const QString text = page == generalPage ? PropertyStyle::tr("Reset general properties")
                                             : PropertyStyle::tr("Reset audio properties");
    // All writes of the reset share one undo macro named after the page.
    if (document)
        document->beginMacro(text);
    // Check buttons report their change only on the next turn of the event loop, after the
    // macro: each editor is written here instead, and its late report finds nothing to do.
    for (PropertyEditor *editor : shownEditorsOf(page)) {
        if (hasDefault(editor) && editor->value() != editor->defaultValue()) {
            editor->setValueSilently(editor->defaultValue());
            write(editor, false);
        }
    }
    if (document)
        document->endMacro();
}

// On the general and audio pages the reset button shows when any shown editor with a default holds
// another value; on the filters page it shows when the clip has any video effects. Without a clip,
// or on other pages, it is hidden.
void ClipPropertiesWidget::Private::onResetButtonVisibilityTimerTimeout()
{
    resetButtonVisibilityTimer->stop();
    bool visible = false;
    QWidget *page = pagesStack->currentWidget();
    if (clip && page && (page == generalPage || page == audioPage)) {
        for (PropertyEditor *editor : shownEditorsOf(page)) {
            if (hasDefault(editor) && editor->value() != editor->defaultValue()) {
                visible = true;
                break;
            }
        }
    } else if (clip && page && page == filtersPage) {
        visible = !clip->property(ClipProperties::VideoEffects).toStringList().isEmpty();
    }
    if (QWidget *reset = q->footerButton(PageWithToolbar::Reset))
        reset->setVisible(visible);
}

// The clock captures a shared QElapsedTimer, so it keeps working as long as any copy of the
// function exists. Without a main player the state reads as paused, so onPlayerPosChanged
// refreshes the crop at once.
ClipPropertiesWidget::ClipPropertiesWidget(ClipSelectorToolbar *clipSelector, QWidget *parent)
    : PageWithToolbar(PageToolbar::Title | PageToolbar::Collapse, parent),
      IDocumentDependent(IDocumentDependent::AspectRatio, this), d(new Private(this))
{
    d->clipSelector = clipSelector;
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    d->clock = [elapsed]() { return elapsed->elapsed(); };
    d->playerState = []() {
        Player *player = mainPlayer();
        return player ? int(player->state()) : int(Player::Paused);
    };
    d->playerTime = []() {
        Player *player = mainPlayer();
        return player ? player->currentTime() : Time(0);
    };

    // The footer must exist before its buttons can be looked up and connected.
    createFooter(PageWithToolbar::Reset | PageWithToolbar::Apply);
    if (auto *reset = qobject_cast<VorButton *>(footerButton(PageWithToolbar::Reset)))
        connect(reset, &VorButton::clicked, d, [this]() { d->onResetClicked(); });
    if (auto *apply = qobject_cast<VorButton *>(footerButton(PageWithToolbar::Apply)))
        connect(apply, &VorButton::clicked, this, &PageWithToolbar::finished);

    // The stack must exist before buildPages, since addPage adds each page to it.
    d->pagesStack = new QStackedWidget(this);
    d->pagesStack->setObjectName(QStringLiteral("PagesStack"));
    // The window narrows its pages down to a strip and must fit small screens: the editors'
    // own widths must not hold the whole window wider.
    d->pagesStack->setMinimumWidth(1);
    contentLayout()->addWidget(d->pagesStack);
    d->buildPages();

    // Named, so that a test can tell when they fire.
    d->cropRefreshTimer = new QTimer(d);
    d->cropRefreshTimer->setObjectName(QStringLiteral("CropRefreshTimer"));
    d->cropRepaintTimer = new QTimer(d);
    d->cropRepaintTimer->setObjectName(QStringLiteral("CropRepaintTimer"));
    d->resetButtonVisibilityTimer = new QTimer(d);
    d->resetButtonVisibilityTimer->setObjectName(QStringLiteral("ResetButtonTimer"));
    // The refresh timer is single-shot and re-armed by scheduleCropRefresh; the repaint timer
    // repeats.
    d->cropRefreshTimer->setSingleShot(true);
    connect(d->cropRefreshTimer, &QTimer::timeout, d, [this]() { d->onCropRefreshTimeout(); });
    d->cropRepaintTimer->setInterval(kCropTimerMsec);
    connect(d->cropRepaintTimer, &QTimer::timeout, d, [this]() {
        if (d->cropEditor)
            d->cropEditor->update();
    });
    d->resetButtonVisibilityTimer->setSingleShot(true);
    d->resetButtonVisibilityTimer->setInterval(0);
    connect(d->resetButtonVisibilityTimer, &QTimer::timeout, d,
            [this]() { d->onResetButtonVisibilityTimerTimeout(); });

    // Titles, texts and styles go on once the pages and editors exist; the direct call then hides
    // the reset button while no clip is set.
    retranslate();
    applyStyle();
    d->onResetButtonVisibilityTimerTimeout();
}

ClipPropertiesWidget::~ClipPropertiesWidget()
{
    // The document's connection goes first, so its reports stop before the members are torn down.
    if (d->clipConnection)
        disconnect(d->clipConnection);
    // The editors outlive this part of the panel while the widget tears its children down.
    for (PropertyEditor *editor : qAsConst(d->editors))
        editor->disconnect(this);
}

// A page that isn't registered, or isn't in the stack, is ignored. Only PropertyPage widgets set
// the toolbar title, and the footer is hidden on the stickers page.
void ClipPropertiesWidget::setPage(UiEnums::Page page)
{
    qCInfo(lcProperties).noquote() << QStringLiteral("Change property page to %1, prev %2,")
                                          .arg(pageName(page), pageName(d->currentPage()))
                                   << clipName(d->clip);
    QWidget *widget = d->pages.value(int(page));
    if (!widget || d->pagesStack->indexOf(widget) < 0)
        return;
    d->pagesStack->setCurrentWidget(widget);
    if (auto *propertyPage = qobject_cast<PropertyPage *>(widget))
        toolbar()->setTitle(propertyPage->title());
    // Dropped on every page change, so coming back to the crop page always redraws.
    d->lastCropMediaTime = -1;
    if (widget == d->cropPage)
        d->refreshCropEditor(Time::invalid());
    d->updateCropRepaintTimer();
    d->onResetButtonVisibilityTimerTimeout();
    setFooterVisible(widget != d->stickersPage);
}

UiEnums::Page ClipPropertiesWidget::page() const
{
    return d->currentPage();
}

// The same clip object is ignored even if its contents changed. With a null clip the pages get the
// null clip and the crop timers stop, while the editors keep what they showed.
void ClipPropertiesWidget::setDocClip(QSharedPointer<const DocClip> clip)
{
    if (clip.data() == d->clip.data())
        return;
    qCInfo(lcProperties).noquote() << "ClipProperties: change clip to" << clipName(clip);
    if (d->clipConnection)
        disconnect(d->clipConnection);
    d->clipConnection = QMetaObject::Connection();
    d->clip = clip;

    Document *doc = document();
    d->filtersPage->setDocClip(doc, clip);
    d->textPage->setDocClip(doc, clip);
    // The overlay pages follow the clip through the document and never change it themselves.
    const QSharedPointer<DocClip> watched = qSharedPointerConstCast<DocClip>(clip);
    d->pipPage->setClip(watched);
    d->stickersPage->setClip(watched);
    d->resetButtonVisibilityTimer->start();

    if (!clip) {
        d->cropRefreshTimer->stop();
        d->updateCropRepaintTimer();
        return;
    }
    d->updateFadeLimits();
    // Forces the crop editor to redraw for the new clip even at the same media time.
    d->lastCropMediaTime = -1;
    d->refreshCropEditor(Time::invalid());
    // One read of the clip for all editors; the timing values live outside its table.
    const QHash<QString, QVariant> values = clip->properties();
    // An editor is shown only for a property the clip has, whether in its table or through
    // property(). Values go in silently, so loading writes nothing back.
    for (auto it = d->editors.cbegin(); it != d->editors.cend(); ++it) {
        QVariant value = values.value(it.key());
        if (!value.isValid())
            value = clip->property(it.key());
        it.value()->setVisible(value.isValid());
        if (value.isValid())
            it.value()->setValueSilently(value);
    }
    // These read the freshly loaded editor values, so they run after the loop.
    d->updateAudioEditorsEnabled();
    d->updateBlurEnabled();
    // Without a document no connection is made, and the panel won't follow later edits.
    if (doc)
        d->clipConnection = connect(doc, &Document::clipEdited, this,
                                    &ClipPropertiesWidget::onDocClipPropertyChanged);
}

QSharedPointer<const DocClip> ClipPropertiesWidget::docClip() const
{
    return d->clip;
}

ClipSelectorToolbar *ClipPropertiesWidget::clipSelector() const
{
    return d->clipSelector;
}

// Files are offered to the picture-in-picture page only while it is visible.
bool ClipPropertiesWidget::acceptDroppedFiles(const QStringList &files)
{
    return d->pipPage->isVisible() && d->pipPage->acceptDroppedFiles(files);
}

// Only the crop page follows the player. Paused refreshes at once at the given position and
// scrubbing puts the refresh off. Playing schedules one but leaves a pending one as it is, and
// other states do nothing.
void ClipPropertiesWidget::onPlayerPosChanged(const Time &position)
{
    if (d->currentPage() != Page::Prop_Crop)
        return;
    switch (d->playerState()) {
    case Player::Paused:
        d->refreshCropEditor(position);
        break;
    case Player::Scrubbing:
        d->scheduleCropRefresh(true);
        break;
    case Player::Playing:
        d->scheduleCropRefresh(false);
        break;
    default:
        break;
    }
}

PropertyPage *ClipPropertiesWidget::pageWidget(UiEnums::Page page) const
{
    return qobject_cast<PropertyPage *>(d->pages.value(int(page)));
}

PropertyEditor *ClipPropertiesWidget::editor(const QString &property) const
{
    return d->editors.value(property);
}

CropEditor *ClipPropertiesWidget::cropEditor() const
{
    return d->cropEditor;
}

void ClipPropertiesWidget::setPlayerSource(std::function<int()> state,
                                           std::function<Time()> currentTime)
{
    // An empty function leaves the current source in place.
    if (state)
        d->playerState = std::move(state);
    if (currentTime)
        d->playerTime = std::move(currentTime);
}

void ClipPropertiesWidget::setClock(std::function<qint64()> clock)
{
    if (clock)
        d->clock = std::move(clock);
}

void ClipPropertiesWidget::retranslate()
{
    // The audio effect combo is refilled from the repository, and the toolbar takes the translated
    // title of the current page again.
    PageWithToolbar::retranslate();
    for (const PageTitle &title : kPageTitles) {
        if (auto *page = pageWidget(title.page))
            page->setTitle(PropertyStyle::tr(title.title));
    }
    for (PropertyEditor *editor : qAsConst(d->editors))
        editor->retranslate();
    if (PropertyEditor *effects = d->editors.value(ClipProperties::AudioEffect))
        effects->setComboItems(BaseMediaRepository::audioEffects());
    d->miscLabel->setText(PropertyStyle::tr("Misc"));
    d->textPage->retranslate();
    d->filtersPage->retranslate();
    d->pipPage->retranslate();
    d->stickersPage->retranslate();
    if (auto *apply = qobject_cast<VorButton *>(footerButton(PageWithToolbar::Apply)))
        apply->setText(PropertyStyle::tr("Done"));
    if (auto *reset = qobject_cast<VorButton *>(footerButton(PageWithToolbar::Reset)))
        reset->setText(PropertyStyle::tr("Reset to defaults"));
    if (auto *current = qobject_cast<PropertyPage *>(d->pagesStack->currentWidget()))
        toolbar()->setTitle(current->title());
}

void ClipPropertiesWidget::applyStyle()
{
    PageWithToolbar::applyStyle();
    d->textPage->applyStyle();
    d->filtersPage->applyStyle();
    d->pipPage->applyStyle();
    d->stickersPage->applyStyle();
    for (PropertyEditor *editor : qAsConst(d->editors))
        editor->applyStyle();
}

void ClipPropertiesWidget::onDocumentChanged(Document *)
{
    // A document change clears the clip and drops its connection.
    setDocClip(nullptr);
}

void ClipPropertiesWidget::onDocAspectRatioChanged(double)
{
    // A new aspect ratio changes the crop frame, so the next refresh is forced; it runs at once
    // only on the crop page.
    d->lastCropMediaTime = -1;
    if (d->currentPage() == Page::Prop_Crop)
        d->refreshCropEditor(Time::invalid());
}

void ClipPropertiesWidget::onDocClipPropertyChanged(const QString &clipUuid,
                                                    const QString &property, const QVariant &value)
{
    // Reports for other clips, and the reports of the panel's own writes, are ignored. The editor
    // takes the value silently, so no write goes back, and dependent editors update even for a key
    // with no editor.
    if (d->writing || !d->clip || clipUuid != d->clip->uuid())
        return;
    if (PropertyEditor *editor = d->editors.value(property)) {
        qCDebug(lcProperties) << "Update" << property << "new value:" << value;
        editor->setValueSilently(value);
    }
    d->updateDependentEditors(property);
    d->resetButtonVisibilityTimer->start();
}

void ClipPropertiesWidget::onEditorPropertyChanged(const QString &, bool insideChanging)
{
    // The editor comes from sender(), so a direct call made without a signal does nothing.
    if (auto *editor = qobject_cast<PropertyEditor *>(sender()))
        d->write(editor, insideChanging);
}
