/*
 * Runs the caption page. Each owner clip gets one text clip on the text track above it, and the
 * owner's TextEffects lists that clip. build makes the editors from kEditors, lays them out, and
 * wires the preset list, the preview button and the reset-colour button. Edits go from
 * onEditorValueChanged to the document, which creates, replaces or edits the caption; document
 * changes come back through clipEdited into onClipPropertyChanged, where the writing flag drops
 * the page's own writes. Typed letters share one undo step until a pause, a focus loss or any
 * other edit ends the burst. setDocClip must bind a clip before anything is written, and each
 * preset's user colour persists in settings.
 */
#include "ui/properties/privatetextpage.h"

#include "application.h"
#include "core/text/textanimationtiming.h"
#include "core/text/textpresetids.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/textpresetsrepository.h"
#include "shared/logger.h"
#include "shared/settingsprovider.h"
#include "ui.h"
#include "ui/library/medialibraryview.h"
#include "ui/player/player.h"
#include "ui/properties/editors/propertystyle.h"
#include "ui/properties/editors/texteditor.h"
#include "ui/properties/presetpreviewmanager.h"
#include "ui/properties/propertyeditor.h"
#include "ui/widgets/slidebutton.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QBoxLayout>
#include <QColor>
#include <QGridLayout>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSpacerItem>
#include <QStringList>
#include <QTimer>

namespace {

// These ids are passed to VorStyle for a delay, button types, a size and animation parameters;
// only the style knows their values.
constexpr int kResetRelayoutDelay = 1010;
constexpr int kResetButtonType = 1029;
constexpr int kResetSlideOffset = 1010;
constexpr int kResetAnimation = 1009;
constexpr int kPreviewButtonType = 1031;
// Width of the fixed spacer to the right of the colour picker inside the text editor's grid.
constexpr int kColorSpacerWidth = 16;
constexpr const char *kPlayIcon = ":/svg/play-8.svg";
constexpr const char *kPauseIcon = ":/svg/pause-8.svg";
constexpr const char *kResetIcon = ":/svg/cross-12.svg";
// The settings group holding one colour per preset, keyed by the preset uuid.
const QString kUserColorsGroup = QStringLiteral("UserTextColors");
// A pause this long ends a burst of typing: the next letter starts a new undo step.
constexpr int kTypingPauseMs = 1000;

// How long the animated presets take at speed 1 when the caption does not say.
constexpr qint64 kLongPresetDuration = 60000000; // 6 s
constexpr qint64 kPresetDuration = 40000000;     // 4 s

// One editor to build: its kind, the clip property it edits (also its key in editors) and an
// optional object name.
struct EditorSpec
{
    PropertyEditor::Type type;
    QLatin1String property;
    const char *objectName;
};

// This order is only the creation order; editors keeps them sorted by property name.
const EditorSpec kEditors[] = {
    {PropertyEditor::PlainText, ClipProperties::Html, "TextEditor"},
    {PropertyEditor::SimpleColorPicker, ClipProperties::TextColor, "ColorEditor"},
    {PropertyEditor::Position, ClipProperties::TextPosition, "PosEditor"},
    {PropertyEditor::Repository, ClipProperties::TextPreset, "PresetEditor"},
    {PropertyEditor::TextSizeSlider, ClipProperties::TextSize, "TextSizeEditor"},
    {PropertyEditor::TextAnimationSpeedSlider, ClipProperties::TextAnimationSpeed, nullptr},
};

// Null when the UI instance is not a Ui or has no player; every caller returns early then.
Player *captionPlayer()
{
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    return ui ? ui->player() : nullptr;
}

// A stored colour that does not read as a valid colour counts as none.
QColor validColor(const QVariant &value)
{
    const QColor color = value.value<QColor>();
    return color.isValid() ? color : QColor();
}

// The caption's animation length before the speed: its own "TextDuration" when it has one (0
// when that does not read as a length), else what the preset takes.
qint64 animationDuration(const DocClip &clip)
{
    const QVariant value = clip.property(ClipProperties::TextDuration);
    if (value.isValid()) {
        // A Time value gives its ticks; anything else must convert to an integer, so "abc" gives
        // 0.
        if (value.userType() == qMetaTypeId<Time>())
            return value.value<Time>().ticks();
        bool ok = false;
        const qint64 ticks = value.toLongLong(&ok);
        return ok ? ticks : 0;
    }
    const QString preset = clip.property(ClipProperties::TextPreset).toString();
    // Blur and Adventure take kLongPresetDuration; every other preset takes kPresetDuration.
    const bool longPreset = preset == TextPresetIds::Blur || preset == TextPresetIds::Adventure;
    return longPreset ? kLongPresetDuration : kPresetDuration;
}

// The caption's "TextAnimationSpeed", as the caption renderer reads it: none, or a value that
// is not above 0, counts as 1.
double animationSpeed(const DocClip &clip)
{
    bool ok = false;
    const double speed = clip.property(ClipProperties::TextAnimationSpeed).toDouble(&ok);
    // For example, 0 or -2 gives 1.0, and 2.0 stays 2.0.
    return ok && speed > 0.0 ? speed : 1.0;
}

} // namespace

class PrivateTextPage::Private : public QObject
{
public:
    explicit Private(PrivateTextPage *page) : QObject(page), q(page) {}

    bool eventFilter(QObject *watched, QEvent *event) override;

    void build();
    void loadPresets();
    void loadUserColors();

    void onEditorValueChanged(PropertyEditor *editor);
    void onClipPropertyChanged(const QString &clipUuid, const QString &property,
                               const QVariant &value);
    void createTextClip(const QString &preset);
    void writeTypedText(const QString &text);
    void endTyping();
    void seekToPresentationPoint();
    // Where after the owner's content start the caption is best seen.
    qint64 presentationOffset() const;
    void onPresetClicked();
    void togglePreview();
    void onResetColorClicked();
    void setUserColor(const QString &preset, const QColor &color);
    void updateColorEditor();
    void updatePreviewState();
    QString currentPreset() const;

    PropertyEditor *textEditor() const { return editors.value(ClipProperties::Html); }
    PropertyEditor *colorEditor() const { return editors.value(ClipProperties::TextColor); }
    PropertyEditor *presetEditor() const { return editors.value(ClipProperties::TextPreset); }

    PrivateTextPage *q;
    // One editor per kEditors row, keyed by property name.
    QMap<QString, PropertyEditor *> editors;
    QMetaObject::Connection documentConnection;
    // Held across onEditorValueChanged. The clipEdited connection is not queued, so the page's own
    // writes arrive while it is set and onClipPropertyChanged skips them.
    bool writing = false;
    // A burst of typing is under way: its letters join the undo step of its first one.
    bool typing = false;
    QTimer *typingPause = nullptr;
    QPointer<Document> document;
    QSharedPointer<const DocClip> owner;
    // The first clip in the owner's TextEffects; null when there is no caption.
    QSharedPointer<const DocClip> textClip;
    // The track above the owner's track; when it is empty the page is disabled.
    QString textTrackUuid;
    // The preset that was current after the last change; clicking it again toggles the preview.
    QString lastPreset;
    VorButton *previewButton = nullptr;
    PresetPreviewManager *previewManager = nullptr;
    QPointer<Player> connectedPlayer;
    QMetaObject::Connection playerConnection;
    // The colours the presets come with; userColors holds the last colour the user picked for each
    // preset, also stored in settings.
    QHash<QString, QColor> presetColors;
    QHash<QString, QColor> userColors;
    // The presets' "PresentationPoint", where they have one.
    QHash<QString, QVariant> presentationPoints;
    SlideButton *resetColorButton = nullptr;
};

void PrivateTextPage::Private::build()
{
    VorStyle *style = VorStyle::instance();
    for (const EditorSpec &spec : kEditors) {
        auto *editor = new PropertyEditor(spec.type, spec.property, q);
        if (spec.objectName)
            editor->setObjectName(QString::fromLatin1(spec.objectName));
        editors.insert(spec.property, editor);
    }

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(textEditor());
    row->addWidget(editors.value(ClipProperties::TextPosition));
    auto *sliders = new QVBoxLayout;
    sliders->setContentsMargins(0, 0, 0, 0);
    sliders->addWidget(editors.value(ClipProperties::TextSize));
    sliders->addWidget(editors.value(ClipProperties::TextAnimationSpeed));
    sliders->addStretch();
    row->addLayout(sliders);
    row->addStretch();
    // The colour picker goes into the text editor's own grid at row 0, column 1. If that layout is
    // not a grid, the picker is placed nowhere and only a warning is logged.
    if (auto *grid = qobject_cast<QGridLayout *>(textEditor()->layout())) {
        grid->addWidget(colorEditor(), 0, 1, Qt::AlignRight);
        grid->addItem(new QSpacerItem(kColorSpacerWidth, 0, QSizePolicy::Fixed), 0, 2);
    } else {
        qCWarning(lcProperties) << "Can't insert colorpicker in text editor layout!";
    }
    q->mainLayout()->addLayout(row);
    q->mainLayout()->addWidget(presetEditor(), 1);

    // The reset button slides out from the colour editor's button, inside the text editor.
    resetColorButton =
        new SlideButton(textEditor(), qobject_cast<VorButton *>(colorEditor()->editor()));
    resetColorButton->setRelayoutDelay(style->metric(kResetRelayoutDelay));
    style->setupButton(resetColorButton, kResetButtonType, kResetIcon);
    resetColorButton->setSlideOffset(style->size(kResetSlideOffset));
    resetColorButton->setAnimationRange(style->animationParams(kResetAnimation));
    connect(resetColorButton, &VorButton::clicked, this, [this] { onResetColorClicked(); });

    // The repository lives only for this call.
    TextPresetsRepository repository;
    presetEditor()->setRepository(&repository);
    // The page starts with no preset, and both sliders start at 1.0 and reset to 1.0.
    presetEditor()->setValueSilently(NoTextPresetUuid);
    for (QLatin1String key : {ClipProperties::TextSize, ClipProperties::TextAnimationSpeed}) {
        editors.value(key)->setValueSilently(1.0);
        editors.value(key)->setDefaultValue(1.0);
    }
    // Reads the model that the list holds after setRepository, so it must run after it.
    loadPresets();
    loadUserColors();

    // Each editor passes itself on, so the handler knows which property changed.
    for (PropertyEditor *editor : qAsConst(editors)) {
        connect(editor, &PropertyEditor::valueChanged, this,
                [this, editor] { onEditorValueChanged(editor); });
    }
    // Single-shot: each letter restarts it, and kTypingPauseMs without a letter ends the burst.
    typingPause = new QTimer(this);
    typingPause->setObjectName(QStringLiteral("CaptionTypingPause"));
    typingPause->setSingleShot(true);
    typingPause->setInterval(kTypingPauseMs);
    connect(typingPause, &QTimer::timeout, this, [this] { endTyping(); });
    // Losing focus also ends the burst, through eventFilter.
    if (QWidget *field = textEditor()->editor())
        field->installEventFilter(this);

    // The preview exists only when the preset editor's widget is a MediaLibraryView; otherwise
    // previewButton and previewManager stay null, and every user checks them.
    if (auto *view = qobject_cast<MediaLibraryView *>(presetEditor()->editor())) {
        connect(view, &QAbstractItemView::clicked, this, [this] { onPresetClicked(); });
        previewButton = style->createButton(kPreviewButtonType, kPlayIcon, view->viewport());
        previewManager = new PresetPreviewManager(view, view);
        previewManager->setPreviewButton(previewButton);
        previewManager->updatePreviewButton();
        connect(previewButton, &VorButton::clicked, this, [this] { togglePreview(); });
    }
}

void PrivateTextPage::Private::loadPresets()
{
    // The colours and presentation points of the presets the list was given, read once.
    auto *view = qobject_cast<MediaLibraryView *>(presetEditor()->editor());
    auto *model = view ? qobject_cast<MediaLibraryModel *>(view->model()) : nullptr;
    if (!model)
        return;
    for (const MediaLibraryItem &item : model->items()) {
        // Only readable colours are stored, so a preset has a key in presetColors only when it
        // comes with a colour.
        const QColor color = validColor(item.properties.value(ClipProperties::TextColor));
        if (color.isValid())
            presetColors.insert(item.uuid, color);
        const QVariant point = item.properties.value(MediaLibraryItemProperties::PresentationPoint);
        if (point.isValid())
            presentationPoints.insert(item.uuid, point);
    }
}

void PrivateTextPage::Private::loadUserColors()
{
    SettingsProvider *settings = SettingsProvider::instance();
    if (!settings)
        return;
    // Each child key is a preset uuid. Unreadable values are left out of userColors but stay in
    // settings.
    settings->beginGroup(kUserColorsGroup);
    const QStringList presets = settings->childKeys();
    for (const QString &preset : presets) {
        const QColor color = validColor(settings->value(preset));
        if (color.isValid())
            userColors.insert(preset, color);
        else
            qCWarning(lcProperties) << "Ignoring a damaged text colour for" << preset;
    }
    settings->endGroup();
}

QString PrivateTextPage::Private::currentPreset() const
{
    return presetEditor()->value().toString();
}

void PrivateTextPage::Private::onEditorValueChanged(PropertyEditor *editor)
{
    if (!document || !owner)
        return;
    // Set by hand; every return below clears it again.
    writing = true;
    const QString text = textEditor()->value().toString();
    const QString undoText = ClipProperties::undoCommandText(ClipProperties::TextEffects);
    // Choosing a preset replaces the caption with a new clip of that preset instead of editing the
    // current one.
    const bool replacing = editor == presetEditor();

    // A caption is about to be made: a list item without a preset must not cost the caption
    // there is.
    if (!text.isEmpty() && (replacing || !textClip) && currentPreset().isEmpty()) {
        qCCritical(lcProperties) << "Something wrong, cliked preset has empty libraryUuid!";
        writing = false;
        return;
    }

    // Empty text or a new preset: the list is cleared first, and then every listed caption clip is
    // deleted, as one undo step.
    if (text.isEmpty() || replacing) {
        endTyping();
        textClip.reset();
        const QStringList listed = owner->property(ClipProperties::TextEffects).toStringList();
        if (!listed.isEmpty()) {
            document->beginMacro(undoText);
            document->setClipPropertyUndoable(owner->uuid(), ClipProperties::TextEffects,
                                              QStringList());
            for (const QString &uuid : listed)
                document->deleteClip(uuid);
            document->endMacro();
        }
    }

    // With text, an existing caption gets only the changed property; otherwise a new caption is
    // made.
    if (!text.isEmpty()) {
        if (textClip) {
            const QString property = editor->property();
            const QVariant value = editor->value();
            // A value equal to the clip's own makes no undo step.
            if (value != textClip->property(property)) {
                const QString preset = currentPreset();
                const QColor color = validColor(value);
                // The picked colour is remembered for the preset and applied when the next caption
                // of that preset is made.
                if (editor == colorEditor() && !preset.isEmpty() && color.isValid())
                    setUserColor(preset, color);
                if (editor == textEditor()) {
                    writeTypedText(text);
                } else {
                    endTyping();
                    // Any other edit ends the burst, and the text field's own undo history is
                    // cleared.
                    if (auto *edit = qobject_cast<TextEditor *>(textEditor()->editor()))
                        edit->clearUndoRedo();
                    document->setClipPropertyUndoable(textClip->uuid(), property, value, false);
                }
            }
        } else {
            endTyping();
            // After a preset change textClip was reset above, so the caption is rebuilt here with
            // the new preset and the current editor values.
            createTextClip(currentPreset());
            // The letter that made the caption opens the burst that the next ones join.
            if (textClip && editor == textEditor()) {
                typing = true;
                typingPause->start();
            }
        }
        // Moves the playhead to where the caption is best seen.
        seekToPresentationPoint();
    }

    writing = false;
    updateColorEditor();
    updatePreviewState();
}

void PrivateTextPage::Private::writeTypedText(const QString &text)
{
    const QString uuid = textClip->uuid();
    // In a burst the letter is merged into the last undo step; outside one, or when the merge is
    // refused, it becomes its own step. Typing "ab" quickly, pausing, then "c" gives "b" joining
    // and "c" opening a new step.
    if (!typing || !document->mergeIntoLastStep(uuid, ClipProperties::Html, text))
        document->setClipPropertyUndoable(uuid, ClipProperties::Html, text, false);
    typing = true;
    typingPause->start();
}

void PrivateTextPage::Private::endTyping()
{
    typing = false;
    typingPause->stop();
}

bool PrivateTextPage::Private::eventFilter(QObject *watched, QEvent *event)
{
    // The event is not consumed; the field still sees the focus loss.
    if (event->type() == QEvent::FocusOut && watched == textEditor()->editor())
        endTyping();
    return QObject::eventFilter(watched, event);
}

void PrivateTextPage::Private::createTextClip(const QString &preset)
{
    // Without a text track the clip would belong to no track at all.
    if (textTrackUuid.isEmpty()) {
        qCWarning(lcProperties) << "privEffectsTrackUuid isEmpty";
        return;
    }
    // A preset the program's library does not know makes no clip: no empty undo step either.
    MediaLibraryModel *presets =
        Application::instance() ? Application::instance()->libraryModel(Enums::TextClip) : nullptr;
    if (!presets || presets->itemByUuid(preset).type != Enums::TextClip) {
        qCWarning(lcProperties) << "Unknown text preset" << preset;
        return;
    }
    // The addition, the list write and the editor values form one undo step.
    document->beginMacro(ClipProperties::undoCommandText(ClipProperties::TextEffects));
    const QString uuid = document->addClip(Enums::TextClip, textTrackUuid, preset,
                                           owner->position(), owner->duration());
    // When addClip fails, textClip stays null (it is null on the only call path), and the macro
    // holds nothing.
    if (!uuid.isEmpty())
        textClip = document->clip(uuid);
    if (textClip) {
        document->setClipPropertyUndoable(owner->uuid(), ClipProperties::TextEffects,
                                          QStringList{uuid});
        // In property-name order, as the map keeps them; the colour comes from the preset.
        for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
            // The colour editor is skipped, so the clip keeps the preset's own colour.
            if (it.value() != colorEditor())
                document->setClipPropertyUndoable(uuid, it.key(), it.value()->value());
        }
        const QColor color = validColor(textClip->property(ClipProperties::TextColor));
        const QColor userColor = userColors.value(preset);
        // A saved colour replaces the preset's only when both are valid and they differ; for
        // example, white from the preset and a saved red gives red.
        if (color.isValid() && userColor.isValid() && userColor != color)
            document->setClipPropertyUndoable(uuid, ClipProperties::TextColor, userColor);
    }
    document->endMacro();
}

void PrivateTextPage::Private::onClipPropertyChanged(const QString &clipUuid,
                                                     const QString &property, const QVariant &value)
{
    // The page's own writes are skipped here, but the colour editor and preview state below are
    // still refreshed.
    if (!writing && document) {
        // Someone else changed the caption (an undo, a redo): the next letter is a new step.
        if ((owner && clipUuid == owner->uuid() && property == ClipProperties::TextEffects) ||
            (textClip && clipUuid == textClip->uuid()))
            endTyping();
        // A new list: its first entry becomes the caption, and every editor is refilled from that
        // clip.
        if (owner && clipUuid == owner->uuid() && property == ClipProperties::TextEffects) {
            const QStringList listed = value.toStringList();
            if (listed.isEmpty()) {
                textClip.reset();
                if (!textEditor()->value().toString().isEmpty())
                    textEditor()->setValueSilently(QString());
            } else {
                textClip = document->clip(listed.first());
                if (textClip) {
                    const QHash<QString, QVariant> values = textClip->properties();
                    for (auto it = editors.cbegin(); it != editors.cend(); ++it)
                        it.value()->setValueSilently(values.value(it.key()));
                } else {
                    qCWarning(lcProperties) << "Invalid uid in TextEffects:" << listed.first();
                }
            }
        } else if (textClip && clipUuid == textClip->uuid()) {
            PropertyEditor *editor = editors.value(property);
            if (editor && editor->value() != value)
                editor->setValueSilently(value);
        }
        lastPreset = currentPreset();
    }
    updateColorEditor();
    updatePreviewState();
}

// Needs both textClip and owner; seekToPresentationPoint checks them first.
qint64 PrivateTextPage::Private::presentationOffset() const
{
    bool ok = false;
    double point =
        presentationPoints.value(textClip->property(ClipProperties::TextPreset).toString())
            .toDouble(&ok);
    // A missing or non-numeric point becomes -1 and falls back to the intro end.
    if (!ok)
        point = -1.0;
    // Only a fraction in [0, 1) counts as a presentation point.
    if (point < 0.0 || point >= 1.0) {
        // The end of the caption's intro, timed as the caption renderer times it.
        const TextAnimationTiming timing(owner->duration().ticks(),
                                         textClip->textAnimationTimeFactor());
        return timing.intro();
    }
    const qint64 duration = animationDuration(*textClip);
    // With 40000000 at speed 2 the length is 20000000; capped at a content duration of 15000000
    // and taken at point 0.5, it gives 7500000.
    qint64 length = qint64(float(duration) / float(animationSpeed(*textClip)));
    length = qMin(length, owner->contentDuration().ticks());
    return qint64(double(length) * point);
}

void PrivateTextPage::Private::seekToPresentationPoint()
{
    // Only while visible, so binding a clip in the background never moves the playhead.
    if (!textClip || !owner || !q->isVisible())
        return;
    Player *player = captionPlayer();
    if (!player)
        return;
    const Time at = owner->contentStart() + Time(presentationOffset());
    // Pauses first, so the player rests on the presentation point.
    player->setState(Player::Paused);
    player->setCurrentTime(at);
}

void PrivateTextPage::Private::onPresetClicked()
{
    if (!textClip || !owner || !captionPlayer())
        return;
    const QString preset = currentPreset();
    // The first click on a preset only records it; a second click on the same preset toggles the
    // preview. The no-preset item never previews.
    if (preset == lastPreset && !preset.isEmpty() && preset != NoTextPresetUuid)
        togglePreview();
    else
        lastPreset = preset;
}

void PrivateTextPage::Private::togglePreview()
{
    Player *player = captionPlayer();
    if (!owner || !player)
        return;
    switch (player->state()) {
    case Player::Playing:
        player->setState(Player::Paused);
        break;
    case Player::Paused:
        // Playback restarts from the owner's position, which is also where the caption starts.
        player->setCurrentTime(owner->position());
        player->setState(Player::Playing);
        break;
    default:
        break;
    }
}

void PrivateTextPage::Private::onResetColorClicked()
{
    const QString preset = currentPreset();
    const QColor color = presetColors.value(preset);
    // Nothing happens when the preset has no colour of its own or the saved colour already equals
    // it.
    if (!color.isValid() || color == userColors.value(preset))
        return;
    setUserColor(preset, color);
    colorEditor()->setValueSilently(color);
    // Goes through the normal edit path, so the caption's colour changes as an undo step.
    onEditorValueChanged(colorEditor());
}

void PrivateTextPage::Private::setUserColor(const QString &preset, const QColor &color)
{
    userColors.insert(preset, color);
    if (SettingsProvider *settings = SettingsProvider::instance())
        settings->setValue(kUserColorsGroup + QLatin1Char('/') + preset, color);
}

void PrivateTextPage::Private::updateColorEditor()
{
    // The colour editor is hidden when there is no caption or the caption has no readable colour.
    const QColor color =
        owner && textClip ? validColor(textClip->property(ClipProperties::TextColor)) : QColor();
    colorEditor()->setValueSilently(color);
    colorEditor()->setVisible(color.isValid());
    const QString preset = currentPreset();
    const auto presetColor = presetColors.constFind(preset);
    const auto userColor = userColors.constFind(preset);
    // The reset button is offered only when the saved colour differs from the preset's; for white
    // against a saved red it shows, and after a reset it hides.
    resetColorButton->setShowOnHover(color.isValid() && presetColor != presetColors.cend() &&
                                     userColor != userColors.cend() &&
                                     presetColor.value() != userColor.value());
}

void PrivateTextPage::Private::updatePreviewState()
{
    // Preview is possible only when a caption exists.
    if (previewManager)
        previewManager->setEnabled(bool(textClip));
    Player *player = captionPlayer();
    if (previewButton) {
        const bool paused = !player || player->state() == Player::Paused;
        previewButton->setIcon(paused ? kPlayIcon : kPauseIcon);
    }
    // Follows whichever player is current and reconnects when it changes, so the icon tracks play
    // and pause.
    if (player && player != connectedPlayer) {
        disconnect(playerConnection);
        connectedPlayer = player;
        playerConnection =
            connect(player, &Player::stateChanged, this, [this] { updatePreviewState(); });
    }
}

PrivateTextPage::PrivateTextPage(QWidget *parent) : PropertyPage(0, parent), d(new Private(this))
{
    d->build();
    // Recorded up front, so the first click on a preset does not toggle the preview.
    d->lastPreset = d->currentPreset();
    d->updateColorEditor();
    d->updatePreviewState();
}

PrivateTextPage::~PrivateTextPage()
{
    disconnect(d->documentConnection);
    disconnect(d->playerConnection);
    // The editors outlive the private part while the widget tears its children down.
    for (PropertyEditor *editor : qAsConst(d->editors))
        editor->disconnect(d);
    delete d;
}

void PrivateTextPage::setDocClip(Document *document, QSharedPointer<const DocClip> clip)
{
    // Compares the clips by object identity.
    if (document == d->document && clip.data() == d->owner.data())
        return;
    disconnect(d->documentConnection);
    d->documentConnection = QMetaObject::Connection();
    d->document = document;
    d->owner = std::move(clip);
    d->textClip.reset();
    d->endTyping();
    d->textTrackUuid.clear();
    // The page stays enabled unless the text track turns out to be missing.
    setEnabled(true);

    if (d->document && d->owner) {
        d->textTrackUuid = d->document->textTrackAbove(d->owner->trackUuid());
        if (d->textTrackUuid.isEmpty()) {
            qCWarning(lcProperties) << "privEffectsTrackUuid isEmpty";
            d->textEditor()->setValueSilently(QString());
            d->editors.value(ClipProperties::TextAnimationSpeed)->setValueSilently(1.0);
            // Nothing typed here could become a caption.
            setEnabled(false);
        } else {
            const QVariant listed = d->owner->property(ClipProperties::TextEffects);
            // Called directly, with writing false, to fill the editors from the current caption.
            d->onClipPropertyChanged(d->owner->uuid(), ClipProperties::TextEffects, listed);
            // The page follows every edit but the positions a shift moves, which it never
            // shows.
            if (listed.isValid())
                d->documentConnection = connect(d->document.data(), &Document::clipEdited, d,
                                                &Private::onClipPropertyChanged);
            if (isVisible())
                QTimer::singleShot(0, d, [this] { d->seekToPresentationPoint(); });
        }
    } else {
        // With nothing bound, the text and both sliders are reset; the preset is left as it is.
        d->textEditor()->setValueSilently(QString());
        d->editors.value(ClipProperties::TextAnimationSpeed)->setValueSilently(1.0);
        d->editors.value(ClipProperties::TextSize)->setValueSilently(1.0);
    }
    d->lastPreset = d->currentPreset();
    d->updateColorEditor();
    d->updatePreviewState();
}

Document *PrivateTextPage::document() const
{
    return d->document;
}

QSharedPointer<const DocClip> PrivateTextPage::docClip() const
{
    return d->owner;
}

QSharedPointer<const DocClip> PrivateTextPage::textClip() const
{
    return d->textClip;
}

PropertyEditor *PrivateTextPage::editor(const QString &property) const
{
    return d->editors.value(property);
}

void PrivateTextPage::retranslate()
{
    for (PropertyEditor *editor : qAsConst(d->editors))
        editor->retranslate();
    d->resetColorButton->setToolTip(PropertyStyle::tr("Reset color to default"));
}

void PrivateTextPage::applyStyle()
{
    for (PropertyEditor *editor : qAsConst(d->editors))
        editor->applyStyle();
}

void PrivateTextPage::showEvent(QShowEvent *event)
{
    PropertyPage::showEvent(event);
    if (auto *edit = qobject_cast<TextEditor *>(d->textEditor()->editor())) {
        edit->setFocus();
        // Selecting all the text means the first letter typed replaces the current text.
        edit->selectAll();
    }
    d->seekToPresentationPoint();
}

void PrivateTextPage::hideEvent(QHideEvent *event)
{
    PropertyPage::hideEvent(event);
}
