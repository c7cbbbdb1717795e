/*
 * Builds one editor row of the properties panel for a single property key and fills it from
 * QVariant values. The constructor stores the key and the editor type, and Private::build then
 * lays out a grid: a title, and for slider types an icon and a value label, around one editor
 * widget chosen by type. setValue and value translate between a QVariant and that widget for each
 * type; the three step sliders hold an index into a list of steps and convert it back to the step.
 * Every user change goes through Private::emitChange, which emits valueChanged with a flag that is
 * true while a drag goes on. setValueSilently, setSliderParams and setRepository block the
 * editor's own signals while they fill it.
 */
#include "ui/properties/propertyeditor.h"

#include "core/time.h"
#include "document/properties.h"
#include "document/types.h"
#include "repositories/medialibrarymodel.h"
#include "ui/library/medialibraryview.h"
#include "ui/properties/cropeditor.h"
#include "ui/properties/editors/colorbutton.h"
#include "ui/properties/editors/durationeditor.h"
#include "ui/properties/editors/framescalestrategyeditor.h"
#include "ui/properties/editors/positioneditor.h"
#include "ui/properties/editors/propertyicons.h"
#include "ui/properties/editors/propertystyle.h"
#include "ui/properties/editors/rotateflipeditor.h"
#include "ui/properties/editors/texteditor.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorcombobox.h"
#include "vordesktopapp/widgets/voriconlabel.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorslider.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// Keys handed to VorStyle::metric, VorStyle::size and the VorComboBox constructor; their meaning
// lies with those classes.
constexpr int kColorButtonSize = 1009;
constexpr int kGridHorizontalSpacing = 1033;
constexpr int kGridVerticalSpacing = 1034;
constexpr int kIconLeftMargin = 1035;
constexpr int kComboPopupWidthMode = 2;

// Pairs a property key with its untranslated title; titleForProperty translates the title when it
// is looked up, so a change of language needs only retranslate.
struct Title
{
    const char *key;
    const char *title;
};

// Keys may share a title: Speed and TextAnimationSpeed both read "Speed", and FrameScaleStrategy
// and TextSize both read "Size". The lookup is linear and stops at the first key that matches.
const Title kTitles[] = {
    {"Brightness", QT_TRANSLATE_NOOP("MainWindow_Properties", "Brightness")},
    {"Contrast", QT_TRANSLATE_NOOP("MainWindow_Properties", "Contrast")},
    {"Saturation", QT_TRANSLATE_NOOP("MainWindow_Properties", "Saturation")},
    {"Hue", QT_TRANSLATE_NOOP("MainWindow_Properties", "Hue")},
    {"Speed", QT_TRANSLATE_NOOP("MainWindow_Properties", "Speed")},
    {"Volume", QT_TRANSLATE_NOOP("MainWindow_Properties", "Volume")},
    {"FadeIn", QT_TRANSLATE_NOOP("MainWindow_Properties", "Fade-in")},
    {"FadeOut", QT_TRANSLATE_NOOP("MainWindow_Properties", "Fade-out")},
    {"AudioEffect", QT_TRANSLATE_NOOP("MainWindow_Properties", "Audio effect")},
    {"Loop", QT_TRANSLATE_NOOP("MainWindow_Properties", "Loop audio")},
    {"SmartAudioFade",
     QT_TRANSLATE_NOOP("MainWindow_Properties", "Automatically adjust original audio")},
    {"DetachedAudio", QT_TRANSLATE_NOOP("MainWindow_Properties", "Keep original audio track")},
    {"BlurBackground", QT_TRANSLATE_NOOP("MainWindow_Properties", "Blurred background")},
    {"TextAnimationSpeed", QT_TRANSLATE_NOOP("MainWindow_Properties", "Speed")},
    {"FrameScaleStrategy", QT_TRANSLATE_NOOP("MainWindow_Properties", "Size")},
    {"Html", QT_TRANSLATE_NOOP("MainWindow_Properties", "Text")},
    {"TextPosition", QT_TRANSLATE_NOOP("MainWindow_Properties", "Position")},
    {"TextSize", QT_TRANSLATE_NOOP("MainWindow_Properties", "Size")},
    {"TextColor", QT_TRANSLATE_NOOP("MainWindow_Properties", "Color")},
    {"Reverse", QT_TRANSLATE_NOOP("MainWindow_Properties", "Reverse")},
    {"Autolevels", QT_TRANSLATE_NOOP("MainWindow_Properties", "Auto levels")},
};

// The table is built once, on the first call. FadeIn and FadeOut reuse the volume icon, and any
// key not listed gets the help icon.
const char *iconPathFor(const QString &key)
{
    static const QHash<QString, const char *> icons = {
        {QStringLiteral("Brightness"), ":/svg/prop-brightness.svg"},
        {QStringLiteral("Contrast"), ":/svg/prop-contrast.svg"},
        {QStringLiteral("Saturation"), ":/svg/prop-saturation.svg"},
        {QStringLiteral("Hue"), ":/svg/prop-hue.svg"},
        {QStringLiteral("Speed"), ":/svg/prop-speed.svg"},
        {QStringLiteral("Volume"), ":/svg/prop-volume.svg"},
        {QStringLiteral("FadeIn"), ":/svg/prop-volume.svg"},
        {QStringLiteral("FadeOut"), ":/svg/prop-volume.svg"},
        {QStringLiteral("TextAnimationSpeed"), ":/svg/prop-textanimation-speed.svg"},
        {QStringLiteral("TextSize"), ":/svg/prop-textsize.svg"},
    };
    return icons.value(key, ":/svg/help.svg");
}

// Only the three step-slider types have a step list. All other types get an empty list, so stepAt
// returns 1.0 for them.
QList<double> stepsOf(int type)
{
    switch (type) {
    case PropertyEditor::SpeedSlider:
        return ClipProperties::videoSpeedValues();
    case PropertyEditor::TextSizeSlider:
        return ClipProperties::textSizeValues();
    case PropertyEditor::TextAnimationSpeedSlider:
        return ClipProperties::textAnimationSpeedValues();
    default:
        return {};
    }
}

// Prints the shortest exact form of the step, so 1.5 gives "x1.5" and 2.0 gives "x2".
QString stepText(double step)
{
    return QStringLiteral("x%1").arg(QString::number(step, 'g', QLocale::FloatingPointShortest));
}

// Returns the fallback when the QVariant cannot convert, for example when the value is invalid, so
// callers never get a half-built value.
template <typename T> T convertedOr(const QVariant &value, const T &fallback)
{
    return value.canConvert<T>() ? value.value<T>() : fallback;
}

} // namespace

// The value beside a slider: a number with an optional suffix, a time or a step. It is never
// narrower than the widest number, so the sliders of a page line up whatever their values.
class PropertyValueLabel : public VorLabel
{
public:
    // Created without a parent; the grid in buildSlider reparents it when the label is added.
    PropertyValueLabel() : VorLabel(nullptr) {}

    // Redraws at once only while a number is shown; after a time or a step, the suffix appears
    // with the next showNumber.
    void setSuffix(const QString &suffix)
    {
        m_suffix = suffix;
        if (m_showsNumber)
            showNumber(m_number);
    }

    // With the suffix "%" that build sets for Volume, 50 reads "50%".
    void showNumber(int number)
    {
        m_showsNumber = true;
        m_showsTime = false;
        m_number = number;
        setText(QStringLiteral("%1%2%3").arg(QString(), QString::number(number), m_suffix));
    }

    void showTime(const Time &time)
    {
        m_showsNumber = false;
        m_showsTime = true;
        m_time = time;
        setText(time.toHtml());
    }

    void showStep(double step)
    {
        m_showsNumber = false;
        m_showsTime = false;
        setText(stepText(step));
    }

protected:
    // On each font change the minimum width becomes the width of "+999%" in the new font, which
    // keeps the sliders of a page aligned.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange)
            setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("+999%")));
        return VorLabel::event(event);
    }

private:
    QString m_suffix;
    bool m_showsNumber = false;
    bool m_showsTime = false;
    int m_number = 0;
    Time m_time = Time(0);
};

// Derives from QObject so the editors' connections can use it as their context; deleting it in the
// destructor cuts them all at once.
class PropertyEditor::Private : public QObject
{
public:
    explicit Private(PropertyEditor *owner) : q(owner) {}

    void build();
    void buildSlider(QGridLayout *grid);
    // A drag starts. insideChanging is cleared so the first change of the drag reports false.
    void onPressed()
    {
        pressed = true;
        insideChanging = false;
    }
    void onReleased()
    {
        pressed = false;
        insideChanging = false;
    }
    // After a press the first change reports false and every later one reports true until release.
    // For example, press then three changes gives false, true, true; onReleased resets the flag
    // for the next drag.
    void emitChange()
    {
        emit q->valueChanged(key, insideChanging);
        if (pressed)
            insideChanging = true;
    }
    // valueLabel is null for every type that buildSlider did not build, so this does nothing for
    // them.
    void showStepAt(int position)
    {
        if (valueLabel)
            valueLabel->showStep(stepAt(position));
    }
    // A position outside the list, or a type without steps, gives 1.0.
    double stepAt(int position) const
    {
        const QList<double> steps = stepsOf(type);
        return position >= 0 && position < steps.size() ? steps.at(position) : 1.0;
    }
    void pickColor();

    // Returns null when the editor is of another class, so each type-dependent method quietly does
    // nothing on a mismatch.
    template <typename T> T *editorAs() const { return qobject_cast<T *>(editor); }

    PropertyEditor *q;
    QString key;
    // The Type given to the constructor, stored as an int; build, setValue, value and retranslate
    // switch on it.
    int type = 0;
    // Set by setDefaultValue and setSliderParams, and set to 1.0 for the step sliders in
    // buildSlider.
    QVariant defaultValue;
    // True between a press and a release; only Integer, Duration and CropRect editors set it.
    bool pressed = false;
    bool insideChanging = false;
    VorLabel *titleLabel = nullptr;
    VorIconLabel *iconLabel = nullptr;
    QWidget *editor = nullptr;
    PropertyValueLabel *valueLabel = nullptr;
};

// Titled types put the title in row 0 and the editor in row 1. The check boxes carry their title
// as button text instead, and the colour button sits beside its title in column 1. An unknown type
// leaves editor null, so setValue does nothing and value returns an invalid QVariant.
void PropertyEditor::Private::build()
{
    VorStyle *style = VorStyle::instance();
    auto *grid = new QGridLayout(q);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(style->metric(kGridHorizontalSpacing));
    grid->setVerticalSpacing(style->metric(kGridVerticalSpacing));
    // Built only for the types that call it, so titleLabel stays null for the check boxes and the
    // Repository, CropRect and RotateFlip editors.
    const auto addTitle = [&]() {
        titleLabel = style->createLabel(PropertyStyle::LabelType, q);
        grid->addWidget(titleLabel, 0, 0);
    };

    switch (type) {
    case Integer:
    case SpeedSlider:
    case Duration:
    case TextSizeSlider:
    case TextAnimationSpeedSlider:
        buildSlider(grid);
        break;
    case Combo: {
        addTitle();
        auto *combo = new VorComboBox(QSizePolicy::Expanding, kComboPopupWidthMode, q);
        editor = combo;
        grid->addWidget(combo, 1, 0);
        connect(combo, &VorComboBox::currentDataChanged, this, [this]() { emitChange(); });
        break;
    }
    case Check:
    case InvertedCheck: {
        VorButton *check = style->createButton(PropertyStyle::CheckBoxType, nullptr, q);
        editor = check;
        grid->addWidget(check, 0, 0);
        connect(check, &VorButton::toggled, this, [this]() { emitChange(); });
        break;
    }
    case Repository: {
        // No change signal is connected here. setRepository connects the selection once a model
        // exists.
        auto *view = new MediaLibraryView(MediaLibraryView::SimpleDelegate, q);
        editor = view;
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        view->setContextMenuEnabled(false);
        view->setDragEnabled(false);
        view->setAllowEmptySelection(false);
        view->setObjectName(QStringLiteral("RepositoryView"));
        grid->addWidget(view, 0, 0);
        break;
    }
    case CropRect: {
        auto *crop = new CropEditor(q);
        editor = crop;
        grid->addWidget(crop, 0, 0);
        // changeStarted and changeFinished bracket a crop drag the way slider press and release
        // do, so the crop changes report the same inside-a-drag flag.
        connect(crop, &CropEditor::changeStarted, this, [this]() { onPressed(); });
        connect(crop, &CropEditor::changeFinished, this, [this]() { onReleased(); });
        connect(crop, &CropEditor::cropRectChanged, this, [this]() { emitChange(); });
        break;
    }
    case RotateFlip: {
        auto *rotateFlip = new RotateFlipEditor(q);
        editor = rotateFlip;
        grid->addWidget(rotateFlip, 0, 0);
        connect(rotateFlip, &RotateFlipEditor::valueChanged, this, [this]() { emitChange(); });
        break;
    }
    case FrameScaleStrategy: {
        addTitle();
        auto *strategy = new FrameScaleStrategyEditor(q);
        editor = strategy;
        grid->addWidget(strategy, 1, 0);
        connect(strategy, &FrameScaleStrategyEditor::valueChanged, this,
                [this]() { emitChange(); });
        break;
    }
    case PlainText: {
        addTitle();
        auto *text = new TextEditor(q);
        editor = text;
        grid->addWidget(text, 1, 0, 1, 3);
        connect(text, &TextEditor::valueChanged, this, [this]() { emitChange(); });
        break;
    }
    case Position: {
        addTitle();
        auto *position = new PositionEditor(q);
        editor = position;
        grid->addWidget(position, 1, 0, Qt::AlignLeft | Qt::AlignTop);
        connect(position, &PositionEditor::positionChanged, this, [this]() { emitChange(); });
        break;
    }
    case SimpleColorPicker: {
        addTitle();
        auto *color = new ColorButton(QColor(), style->size(kColorButtonSize));
        editor = color;
        grid->addWidget(color, 0, 1);
        connect(color, &VorButton::clicked, this, [this]() { pickColor(); });
        connect(color, &ColorButton::colorChanged, this, [this]() { emitChange(); });
        break;
    }
    default:
        break;
    }

    // Only buildSlider creates the icon and value labels, so this styling applies only to slider
    // types.
    if (iconLabel) {
        iconLabel->setIcon(iconForProperty(key));
        iconLabel->setContentsMargins(style->metric(kIconLeftMargin), 1, 0, 0);
    }
    if (valueLabel) {
        valueLabel->setContentsMargins(0, -1, 0, 0);
        // Volume is the only key given a suffix, so its value reads as a percentage.
        if (key == QLatin1String("Volume"))
            valueLabel->setSuffix(QStringLiteral("%"));
    }
}

// Row 0 holds the title across three columns. Row 1 holds the icon, the slider and the value
// label, and column 1 stretches so the slider takes the spare width.
void PropertyEditor::Private::buildSlider(QGridLayout *grid)
{
    VorStyle *style = VorStyle::instance();
    titleLabel = style->createLabel(PropertyStyle::LabelType, q);
    iconLabel = new VorIconLabel;
    valueLabel = new PropertyValueLabel;
    style->setupLabel(valueLabel, PropertyStyle::LabelType);

    VorSlider *slider = nullptr;
    // Tracking is off, so the duration commits only on release. The label still follows the handle
    // through timeSliderMoved and follows committed times through timeValueChanged.
    if (type == Duration) {
        auto *duration = new DurationEditor;
        slider = duration;
        slider->setTracking(false);
        valueLabel->showTime(Time(0));
        const auto showTime = [this](const Time &time) { valueLabel->showTime(time); };
        connect(duration, &TimeSlider::timeValueChanged, this, showTime);
        connect(duration, &TimeSlider::timeSliderMoved, this, showTime);
        connect(duration, &DurationEditor::durationChanged, this, [this]() { emitChange(); });
    } else {
        slider = new VorSlider(PropertyStyle::SliderType, Qt::Horizontal);
        // Tracking is on, so each move both updates the number and emits a change.
        if (type == Integer) {
            slider->setTracking(true);
            connect(slider, &QAbstractSlider::valueChanged, this,
                    [this](int value) { valueLabel->showNumber(value); });
        } else {
            // Slider positions are indices into the steps list. With steps {0.5, 1, 2}, the range
            // is 0 to 2 and the slider starts at index 1, which is 1.0.
            const QList<double> steps = stepsOf(type);
            // The speed applies only where the handle is let go; sizes follow the drag.
            if (type == SpeedSlider)
                slider->setTracking(false);
            slider->setRange(0, steps.size() - 1);
            slider->setSingleStep(1);
            slider->setPageStep(1);
            slider->setValue(steps.indexOf(1.0));
            defaultValue = 1.0;
            // The label shows "x1" from the start, before any valueChanged arrives.
            valueLabel->setText(QStringLiteral("x%1").arg(1));
            const auto showStep = [this](int position) { showStepAt(position); };
            // sliderMoved keeps the label current during a drag even when tracking is off;
            // valueChanged covers moves by keyboard and by setValue.
            connect(slider, &QAbstractSlider::sliderMoved, this, showStep);
            connect(slider, &QAbstractSlider::valueChanged, this, showStep);
        }
        // With tracking off the speed slider emits only when let go, while the size sliders emit
        // on every move.
        connect(slider, &QAbstractSlider::valueChanged, this, [this]() { emitChange(); });
    }
    // Step sliders never set pressed, so their changes always report false.
    if (type == Integer || type == Duration) {
        connect(slider, &QAbstractSlider::sliderPressed, this, [this]() { onPressed(); });
        connect(slider, &QAbstractSlider::sliderReleased, this, [this]() { onReleased(); });
    }
    editor = slider;

    grid->addWidget(titleLabel, 0, 0, 1, 3);
    // Only the Integer row centres its three widgets vertically; other types keep the default
    // alignment.
    const Qt::Alignment alignment = type == Integer ? Qt::AlignVCenter : Qt::Alignment();
    grid->addWidget(iconLabel, 1, 0, alignment);
    grid->addWidget(slider, 1, 1, alignment);
    grid->addWidget(valueLabel, 1, 2, alignment);
    grid->setColumnStretch(1, 1);
}

// Opens a modal chooser on the button's current colour and puts the picked colour on the button.
// It does nothing if the editor is not a ColorButton.
void PropertyEditor::Private::pickColor()
{
    auto *button = editorAs<ColorButton>();
    if (!button)
        return;
    // Qt's own chooser, never the desktop's: it blocks the program's windows as our dialogs do.
    const QPointer<ColorButton> guard(button);
    // The dialog's parent is the editor's window, so deleting that window during exec also deletes
    // the dialog; the QPointer shows whether that happened.
    const QPointer<QColorDialog> dialog = new QColorDialog(button->color(), q->window());
    dialog->setWindowTitle(QString());
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    const int result = dialog->exec();
    // The editor or its window may have gone while the chooser was open.
    if (!dialog)
        return;
    const QColor color = dialog->selectedColor();
    // Deleted only after the chosen colour has been read; exec alone does not free it.
    delete dialog.data();
    if (result != QDialog::Accepted || !guard)
        return;
    // Cancelling, an invalid colour or the current colour leaves the button untouched.
    if (color.isValid() && color != guard->color())
        guard->setColor(color);
}

// The key and the type must be set before build, which reads both.
PropertyEditor::PropertyEditor(Type type, const QString &property, QWidget *parent)
    : QWidget(parent), d(new Private(this))
{
    PropertyIcons::ensureLoaded();
    d->key = property;
    d->type = type;
    d->build();
}

PropertyEditor::~PropertyEditor()
{
    // First: the connections that end in valueChanged go with it.
    delete d;
}

// Moves the editor to the value. The editor's own signals may then reach valueChanged;
// setValueSilently blocks that.
void PropertyEditor::setValue(const QVariant &value)
{
    switch (d->type) {
    case Integer:
        if (auto *slider = d->editorAs<VorSlider>())
            slider->setValue(value.toInt());
        break;
    case SpeedSlider:
    case TextSizeSlider:
    case TextAnimationSpeedSlider: {
        auto *slider = d->editorAs<VorSlider>();
        if (!slider)
            break;
        const QList<double> steps = stepsOf(d->type);
        const double v = value.toReal();
        // Takes an exact match first, otherwise the first larger step, otherwise the last step.
        // With steps {0.5, 1, 2}, 1.5 gives index 2, 3 gives index 2 and 0.2 gives index 0.
        int position = steps.indexOf(v);
        if (position < 0) {
            const auto greater =
                std::find_if(steps.cbegin(), steps.cend(), [v](double step) { return step > v; });
            position = greater == steps.cend() ? steps.size() - 1 : int(greater - steps.cbegin());
        }
        slider->setValue(position);
        // Redrawn directly because setValue emits nothing when the position does not change, and
        // the label would then keep a stale step.
        d->showStepAt(slider->value());
        break;
    }
    case Duration:
        if (auto *duration = d->editorAs<DurationEditor>())
            duration->setDuration(convertedOr<Time>(value, Time(0)));
        break;
    case Combo:
        if (auto *combo = d->editorAs<VorComboBox>())
            combo->setCurrentData(value, QString());
        break;
    case Check:
    case InvertedCheck:
        if (auto *check = d->editorAs<VorButton>())
            check->setChecked(d->type == Check ? value.toBool() : !value.toBool());
        break;
    case Repository:
        if (auto *view = d->editorAs<MediaLibraryView>()) {
            // The value is an item id string, mapped to a model index; without a MediaLibraryModel
            // nothing changes.
            if (auto *model = qobject_cast<MediaLibraryModel *>(view->model()))
                view->setCurrentIndex(model->indexOfUuid(value.toString()));
        }
        break;
    case CropRect:
        if (auto *crop = d->editorAs<CropEditor>())
            crop->setCropRect(convertedOr<QRectF>(value, QRectF()));
        break;
    case RotateFlip:
        if (auto *rotateFlip = d->editorAs<RotateFlipEditor>()) {
            rotateFlip->setValue(convertedOr(value, ClipProperties::RotateFlipStruct()));
        }
        break;
    case FrameScaleStrategy:
        if (auto *strategy = d->editorAs<FrameScaleStrategyEditor>()) {
            // A value that is not an int falls back to enum value 0.
            const int number = value.canConvert<int>() ? value.toInt() : 0;
            strategy->setValue(Enums::FrameScaleStrategy(number));
        }
        break;
    case PlainText:
        if (auto *text = d->editorAs<TextEditor>())
            text->setText(value.toString());
        break;
    case Position:
        if (auto *position = d->editorAs<PositionEditor>()) {
            const int number = value.canConvert<int>() ? value.toInt() : 0;
            position->setPosition(ClipProperties::PositionEnum(number));
        }
        break;
    case SimpleColorPicker:
        if (auto *color = d->editorAs<ColorButton>())
            color->setColor(convertedOr<QColor>(value, QColor()));
        break;
    default:
        break;
    }
}

// Blocks only this PropertyEditor's signals. The inner widget still updates and redraws its
// labels, but valueChanged does not go out.
void PropertyEditor::setValueSilently(const QVariant &value)
{
    const QSignalBlocker blocker(this);
    setValue(value);
}

// Mirrors setValue: the step sliders return the step rather than the index, and InvertedCheck
// returns the negated tick.
QVariant PropertyEditor::value() const
{
    switch (d->type) {
    case Integer:
        if (auto *slider = d->editorAs<VorSlider>())
            return slider->value();
        break;
    case SpeedSlider:
    case TextSizeSlider:
    case TextAnimationSpeedSlider:
        if (auto *slider = d->editorAs<VorSlider>())
            return d->stepAt(slider->value());
        break;
    case Duration:
        if (auto *duration = d->editorAs<DurationEditor>())
            return QVariant::fromValue(duration->duration());
        break;
    case Combo:
        if (auto *combo = d->editorAs<VorComboBox>())
            return combo->currentData();
        break;
    case Check:
    case InvertedCheck:
        if (auto *check = d->editorAs<VorButton>())
            return d->type == Check ? check->isChecked() : !check->isChecked();
        break;
    case Repository:
        if (auto *view = d->editorAs<MediaLibraryView>()) {
            if (qobject_cast<MediaLibraryModel *>(view->model()))
                return view->currentIndex().data(MediaLibraryModel::IdRole).toString();
        }
        break;
    case CropRect:
        if (auto *crop = d->editorAs<CropEditor>())
            return crop->cropRect();
        break;
    case RotateFlip:
        if (auto *rotateFlip = d->editorAs<RotateFlipEditor>())
            return QVariant::fromValue(rotateFlip->value());
        break;
    case FrameScaleStrategy:
        if (auto *strategy = d->editorAs<FrameScaleStrategyEditor>())
            return QVariant::fromValue(strategy->value());
        break;
    case PlainText:
        // Returns plain text, whatever formatting the text editor holds.
        if (auto *text = d->editorAs<TextEditor>())
            return text->toPlainText();
        break;
    case Position:
        if (auto *position = d->editorAs<PositionEditor>())
            return QVariant::fromValue(position->position());
        break;
    case SimpleColorPicker:
        if (auto *color = d->editorAs<ColorButton>())
            return color->color();
        break;
    default:
        break;
    }
    // Reached when the editor is missing or of an unexpected class, or when the type has no case.
    return QVariant();
}

void PropertyEditor::setDefaultValue(const QVariant &value)
{
    d->defaultValue = value;
}

QVariant PropertyEditor::defaultValue() const
{
    return d->defaultValue;
}

QString PropertyEditor::property() const
{
    return d->key;
}

PropertyEditor::Type PropertyEditor::type() const
{
    return Type(d->type);
}

QWidget *PropertyEditor::editor() const
{
    return d->editor;
}

// Does nothing unless the editor is a VorSlider. The new value also becomes the default, and the
// label shows it as a number.
void PropertyEditor::setSliderParams(int min, int max, int value, int singleStep, int pageStep)
{
    auto *slider = d->editorAs<VorSlider>();
    if (!slider)
        return;
    const QSignalBlocker blocker(this);
    slider->setRange(min, max);
    slider->setSingleStep(singleStep);
    slider->setPageStep(pageStep);
    slider->setValueSilently(value);
    d->defaultValue = value;
    if (d->valueLabel)
        d->valueLabel->showNumber(value);
}

// Items are matched by their first member: known ones get the new text and new ones are appended.
// Repeating the call, for example after a change of language, updates the texts without adding
// duplicates; items left out of the list stay.
void PropertyEditor::setComboItems(const QList<QPair<QString, QString>> &items)
{
    auto *combo = d->editorAs<VorComboBox>();
    if (!combo)
        return;
    for (const auto &item : items) {
        if (combo->contains(item.first))
            combo->setItemText(item.first, item.second);
        else
            combo->addItem(item.first, item.second);
    }
}

// Gives the view a new model on each call, owned by this editor. The selection connection uses d
// as its context, so it goes away with d.
void PropertyEditor::setRepository(BaseMediaRepository *repository)
{
    auto *view = d->editorAs<MediaLibraryView>();
    if (d->type != Repository || !view)
        return;
    const QSignalBlocker blocker(this);
    auto *model = new MediaLibraryModel(this);
    model->setRepository(repository);
    view->setModel(model);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, d,
            [this]() { d->emitChange(); });
}

// Check boxes have no title label, so their button text takes the title. The other composite
// editors translate their own texts.
void PropertyEditor::retranslate()
{
    const QString title = titleForProperty(d->key);
    if (d->titleLabel)
        d->titleLabel->setText(title);
    switch (d->type) {
    case Check:
    case InvertedCheck:
        if (auto *check = d->editorAs<VorButton>())
            check->setText(title);
        break;
    case Repository:
        if (auto *view = d->editorAs<MediaLibraryView>())
            view->retranslate();
        break;
    case CropRect:
        if (auto *crop = d->editorAs<CropEditor>())
            crop->retranslate();
        break;
    case RotateFlip:
        if (auto *rotateFlip = d->editorAs<RotateFlipEditor>())
            rotateFlip->retranslate();
        break;
    case FrameScaleStrategy:
        if (auto *strategy = d->editorAs<FrameScaleStrategyEditor>())
            strategy->retranslate();
        break;
    case SimpleColorPicker:
        if (auto *color = d->editorAs<ColorButton>())
            color->retranslate();
        break;
    default:
        break;
    }
}

// Only the library view and the crop editor restyle here; every other editor type is left as it
// is.
void PropertyEditor::applyStyle()
{
    if (auto *view = d->editorAs<MediaLibraryView>())
        view->updateStyle();
    else if (auto *crop = d->editorAs<CropEditor>())
        crop->applyStyle();
}

// Keys missing from kTitles come back as the key followed by a marker, which shows untitled
// properties in the UI.
QString PropertyEditor::titleForProperty(const QString &property)
{
    for (const Title &entry : kTitles) {
        if (property == QLatin1String(entry.key))
            return PropertyStyle::tr(entry.title);
    }
    return property + QStringLiteral(" < Translate this!");
}

QString PropertyEditor::iconForProperty(const QString &property)
{
    return QString::fromLatin1(iconPathFor(property));
}
