/*
 * Qt Test suite that builds a PropertyEditor of each kind, drives it through its public setters
 * and the widgets it exposes, and checks the resulting value, label text, icon and valueChanged
 * emissions. The anonymous-namespace helpers read the editor's grid layout, where the tests expect
 * the title at row 0 column 0, the icon at row 1 column 0 and the value label at row 1 column 2.
 * Each spy's recorded arguments are folded into (key, bool) pairs, so a whole emission sequence
 * can be checked with one QCOMPARE. Many tests call processEvents before reading a spy because
 * some emissions arrive a turn later. The sheet test lays out every kind on one panel and saves a
 * screenshot next to the binary.
 */
#include "../../document/common/doctestsupport.h"
#include "application.h"
#include "programtestmain.h"
#include "repositories/basemediarepository.h"
#include "topleveldriver.h"
#include "ui/library/medialibraryview.h"
#include "ui/properties/cropeditor.h"
#include "ui/properties/editors/colorbutton.h"
#include "ui/properties/editors/durationeditor.h"
#include "ui/properties/editors/positioneditor.h"
#include "ui/properties/editors/rotateflipeditor.h"
#include "ui/properties/propertyeditor.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorcombobox.h"
#include "vordesktopapp/widgets/voriconlabel.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorslider.h"

#include <QColorDialog>
#include <QDir>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMetaEnum>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using Emissions = QList<QPair<QString, bool>>;
// Declares Emissions as a meta-type so it can be held in a QVariant like the other test values.
Q_DECLARE_METATYPE(Emissions)

namespace {

// Returns null instead of crashing when the editor has no grid layout (as for a kind with no
// widgets), when the cell is empty, or when the cell holds a nested layout rather than a widget.
QWidget *cell(PropertyEditor &editor, int row, int column)
{
    auto *grid = qobject_cast<QGridLayout *>(editor.layout());
    QLayoutItem *item = grid ? grid->itemAtPosition(row, column) : nullptr;
    return item ? item->widget() : nullptr;
}

// A missing label yields a placeholder string, so a failing QCOMPARE prints that placeholder
// rather than dereferencing null.
QString valueText(PropertyEditor &editor)
{
    auto *label = dynamic_cast<VorLabel *>(cell(editor, 1, 2));
    return label ? label->text() : QStringLiteral("<no value label>");
}

// Each spy entry is one valueChanged call: argument 0 is read as the property key and argument 1
// as a bool. Entries keep the order in which they were recorded.
Emissions emissions(const QSignalSpy &spy)
{
    Emissions result;
    for (const QList<QVariant> &args : spy)
        result.append({args.at(0).toString(), args.at(1).toBool()});
    return result;
}

} // namespace

// Two library items, as a repository hands them to a library model.
class TwoItemRepository : public BaseMediaRepository
{
public:
    // Both clips are 64x48 photo clips with a zero Time; the repository test selects them by the
    // ids "{first}" and "{second}".
    void load(QVector<MediaLibraryItem> &items) override
    {
        items.append(
            DocTest::item(Enums::PhotoClip, QStringLiteral("{first}"), Time(), QSize(64, 48)));
        items.append(
            DocTest::item(Enums::PhotoClip, QStringLiteral("{second}"), Time(), QSize(64, 48)));
    }
    // No folders are added, so the library shows only the two items.
    void categories(QVector<MediaFolder> &) override {}
};

// Each private slot is one test function; a slot ending in _data supplies the rows for the slot of
// the same name.
class TestPropertyEditor : public QObject
{
    Q_OBJECT

private slots:
    // An invalid input means the row checks the state right after construction. The other rows
    // show the snapping the tests expect: speed 1.1 lands on x1.25 at position 4, 10 is held at
    // the top step x4 (position 8), 0.1 at the bottom step x0.25 (position 0), and text size 9 is
    // held at x2 (position 5). A new speed slider starts at position 3, a new text size slider at
    // position 2.
    void steppedSliders_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");

        const int speed = PropertyEditor::SpeedSlider;
        QTest::newRow("new speed") << speed << QVariant() << 3 << "x1" << 1.0;
        QTest::newRow("speed 1.1") << speed << QVariant(1.1) << 4 << "x1.25" << 1.25;
        QTest::newRow("speed 10") << speed << QVariant(10.0) << 8 << "x4" << 4.0;
        QTest::newRow("speed 0.1") << speed << QVariant(0.1) << 0 << "x0.25" << 0.25;
        QTest::newRow("speed 2") << speed << QVariant(2.0) << 6 << "x2" << 2.0;
        const int size = PropertyEditor::TextSizeSlider;
        QTest::newRow("new size") << size << QVariant() << 2 << "x1" << 1.0;
        QTest::newRow("size 1.5") << size << QVariant(1.5) << 4 << "x1.5" << 1.5;
        QTest::newRow("size 9") << size << QVariant(9.0) << 5 << "x2" << 2.0;
        const int animation = PropertyEditor::TextAnimationSpeedSlider;
        QTest::newRow("animation 0.6") << animation << QVariant(0.6) << 1 << "x0.75" << 0.75;
    }

    void steppedSliders()
    {
        QFETCH(int, type);
        QFETCH(QVariant, input);
        QFETCH(int, position);

        // Every row uses the key "Speed", so the expected positions and texts depend on the kind
        // alone. All three stepped kinds must report 1.0 as their default.
        PropertyEditor editor(PropertyEditor::Type(type), QStringLiteral("Speed"));
        QCOMPARE(editor.defaultValue(), QVariant(1.0));
        if (input.isValid())
            editor.setValue(input);
        auto *slider = qobject_cast<VorSlider *>(editor.editor());
        QVERIFY(slider);
        QCOMPARE(slider->value(), position);
        QTEST(valueText(editor), "text");
        QTEST(editor.value().toDouble(), "value");
        // The value stays a double even when it comes from a slider step.
        QCOMPARE(editor.value().type(), QVariant::Double);
        // Only the speed slider turns tracking off; the text size and animation speed sliders
        // follow the handle while it is dragged.
        QCOMPARE(slider->hasTracking(), type != PropertyEditor::SpeedSlider);
    }

    void integerSilently()
    {
        PropertyEditor editor(PropertyEditor::Integer, QStringLiteral("Brightness"));
        // The arguments, as volumeSliderParams confirms, are minimum, maximum, default, single
        // step and page step.
        editor.setSliderParams(-100, 100, 0, 1, 10);
        QSignalSpy spy(&editor, &PropertyEditor::valueChanged);
        editor.setValueSilently(42);
        QCOMPARE(qobject_cast<VorSlider *>(editor.editor())->value(), 42);
        QCOMPARE(valueText(editor), QStringLiteral("42"));
        QCOMPARE(editor.value(), QVariant(42));
        // Events are processed before counting, so a queued emission would also be caught.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);

        // Unlike setValueSilently, setValue reports one change, with the flag false.
        editor.setValue(-20);
        QCOMPARE(valueText(editor), QStringLiteral("-20"));
        QCOMPARE(emissions(spy), (Emissions{{QStringLiteral("Brightness"), false}}));
    }

    // The expected list has four entries: the first move while the handle is held is reported with
    // false, the two later moves with true, and the single step after release with false again.
    // The final value 31 is the last drag position 30 plus a single step of 1.
    void integerDragMerges()
    {
        PropertyEditor editor(PropertyEditor::Integer, QStringLiteral("Hue"));
        editor.setSliderParams(0, 360, 0, 1, 10);
        auto *slider = qobject_cast<VorSlider *>(editor.editor());
        QSignalSpy spy(&editor, &PropertyEditor::valueChanged);
        slider->setSliderDown(true);
        for (int value : {10, 20, 30})
            slider->setSliderPosition(value);
        slider->setSliderDown(false);
        slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        const QString key = QStringLiteral("Hue");
        QCOMPARE(emissions(spy), (Emissions{{key, false}, {key, true}, {key, true}, {key, false}}));
        QCOMPARE(editor.value(), QVariant(31));
    }

    // InvertedCheck shows the opposite of the value: true leaves the box unchecked.
    void checks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("input");
        QTest::addColumn<bool>("checked");

        QTest::newRow("check true") << int(PropertyEditor::Check) << true << true;
        QTest::newRow("check false") << int(PropertyEditor::Check) << false << false;
        QTest::newRow("inverted true") << int(PropertyEditor::InvertedCheck) << true << false;
        QTest::newRow("inverted false") << int(PropertyEditor::InvertedCheck) << false << true;
    }

    void checks()
    {
        QFETCH(int, type);
        QFETCH(bool, input);

        // The key "DetachedAudio" supplies the check box caption, which appears only after
        // retranslate.
        PropertyEditor editor(PropertyEditor::Type(type), QStringLiteral("DetachedAudio"));
        editor.retranslate();
        auto *box = qobject_cast<VorButton *>(editor.editor());
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Keep original audio track"));
        // Start from the other state so every row is a change.
        box->setCheckedNoSignal(!box->isChecked());
        // Moves the editor to the opposite value, then drains its late emission so the spy created
        // next starts empty.
        editor.setValue(!input);
        QCoreApplication::processEvents();
        QSignalSpy spy(&editor, &PropertyEditor::valueChanged);
        editor.setValueSilently(input);
        QTEST(box->isChecked(), "checked");
        QCOMPARE(editor.value(), QVariant(input));
        // The box reports its toggle a turn later, when the blocker is gone.
        QCOMPARE(spy.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(emissions(spy), (Emissions{{QStringLiteral("DetachedAudio"), false}}));
    }

    // The spy exists before setSliderParams, so applying a default of 100 must emit nothing.
    void volumeSliderParams()
    {
        PropertyEditor editor(PropertyEditor::Integer, QStringLiteral("Volume"));
        QSignalSpy spy(&editor, &PropertyEditor::valueChanged);
        editor.setSliderParams(0, 400, 100, 1, 10);
        auto *slider = qobject_cast<VorSlider *>(editor.editor());
        // For the key "Volume" the label adds a percent sign to the number.
        QCOMPARE(valueText(editor), QStringLiteral("100%"));
        QCOMPARE(editor.defaultValue(), QVariant(100));
        QCOMPARE(slider->maximum(), 400);
        QCOMPARE(slider->pageStep(), 10);
        QCOMPARE(editor.value(), QVariant(100));
        QCOMPARE(spy.count(), 0);
        editor.setValue(250);
        QCOMPARE(valueText(editor), QStringLiteral("250%"));
        // Never narrower than the widest number, so the sliders of a page line up.
        QWidget *label = cell(editor, 1, 2);
        QVERIFY(label->minimumWidth() > 0);
        // Expects the minimum width to equal the advance of "+999%" in the label's own font.
        QCOMPARE(label->minimumWidth(),
                 label->fontMetrics().horizontalAdvance(QStringLiteral("+999%")));
    }

    // A duration slider has tracking off, and its label shows the time as HTML.
    void durationKind()
    {
        PropertyEditor editor(PropertyEditor::Duration, QStringLiteral("FadeOut"));
        auto *slider = qobject_cast<DurationEditor *>(editor.editor());
        QVERIFY(slider);
        QVERIFY(!slider->hasTracking());
        // The range 0 to 3000 ms bounds the later 1500 and 2000 ms values; the label starts at
        // zero.
        slider->setTimeRange(Time(0), Time::fromMsec(3000));
        QCOMPARE(valueText(editor), Time(0).toHtml());
        QSignalSpy spy(&editor, &PropertyEditor::valueChanged);
        editor.setValue(QVariant::fromValue(Time::fromMsec(1500)));
        QCOMPARE(editor.value().value<Time>(), Time::fromMsec(1500));
        QCOMPARE(valueText(editor), Time::fromMsec(1500).toHtml());
        QCOMPARE(emissions(spy), (Emissions{{QStringLiteral("FadeOut"), false}}));
        // A drag shows the time under the handle before it is let go.
        slider->setSliderDown(true);
        slider->setSliderPosition(2000);
        QCOMPARE(valueText(editor), Time::fromMsec(2000).toHtml());
        QCOMPARE(spy.count(), 1);
        slider->setSliderDown(false);
        QCOMPARE(editor.value().value<Time>(), Time::fromMsec(2000));
        QCOMPARE(spy.count(), 2);
    }

    // Calling setComboItems twice with the same ids must rename the existing entries rather than
    // add more: two buttons remain, with the new texts.
    void comboItemsRename()
    {
        PropertyEditor editor(PropertyEditor::Combo, QStringLiteral("AudioEffect"));
        auto *combo = qobject_cast<VorComboBox *>(editor.editor());
        QVERIFY(combo);
        editor.setComboItems({{QStringLiteral("a"), QStringLiteral("Echo")},
                              {QStringLiteral("b"), QStringLiteral("Robot")}});
        editor.setComboItems({{QStringLiteral("a"), QStringLiteral("Echo!")},
                              {QStringLiteral("b"), QStringLiteral("Robot!")}});
        const auto buttons = combo->itemButtons();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0).second->text(), QStringLiteral("Echo!"));
        QCOMPARE(buttons.at(1).second->text(), QStringLiteral("Robot!"));

        QSignalSpy spy(&editor, &PropertyEditor::valueChanged);
        // Selecting id "b" must report the id, not the display text, and emit once.
        editor.setValue(QStringLiteral("b"));
        QCOMPARE(editor.value(), QVariant(QStringLiteral("b")));
        QCoreApplication::processEvents();
        QCOMPARE(emissions(spy), (Emissions{{QStringLiteral("AudioEffect"), false}}));
    }

    // The editor's view is looked up by the object name "RepositoryView".
    void repository()
    {
        PropertyEditor editor(PropertyEditor::Repository, QStringLiteral("AudioEffect"));
        auto *view = qobject_cast<MediaLibraryView *>(editor.editor());
        QVERIFY(view);
        QCOMPARE(view->objectName(), QStringLiteral("RepositoryView"));
        QSignalSpy spy(&editor, &PropertyEditor::valueChanged);
        // With no repository set there is no item to select: the value stays invalid and nothing
        // is emitted.
        editor.setValue(QStringLiteral("{first}"));
        QCoreApplication::processEvents();
        QVERIFY(!editor.value().isValid());
        QCOMPARE(spy.count(), 0);

        TwoItemRepository repository;
        // Loading may finish on the event loop, so events are processed and any emission it caused
        // is cleared before the selection is tested.
        editor.setRepository(&repository);
        QCoreApplication::processEvents();
        spy.clear();
        // The selection is reported at once, without processing events.
        editor.setValue(QStringLiteral("{second}"));
        QCOMPARE(editor.value(), QVariant(QStringLiteral("{second}")));
        QCOMPARE(emissions(spy), (Emissions{{QStringLiteral("AudioEffect"), false}}));
    }

    // A key with no known title shows "<key> < Translate this!" with the help icon. The last row
    // shows that matching is case-sensitive: "brightness" misses the "Brightness" entry.
    void titlesAndIcons_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");

        const int integer = PropertyEditor::Integer;
        QTest::newRow("crop as integer") << integer << "CropRect"
                                         << "CropRect < Translate this!"
                                         << ":/svg/help.svg";
        QTest::newRow("brightness") << integer << "Brightness"
                                    << "Brightness"
                                    << ":/svg/prop-brightness.svg";
        QTest::newRow("fade-in") << int(PropertyEditor::Duration) << "FadeIn"
                                 << "Fade-in"
                                 << ":/svg/prop-volume.svg";
        QTest::newRow("text size") << int(PropertyEditor::TextSizeSlider) << "TextSize"
                                   << "Size"
                                   << ":/svg/prop-textsize.svg";
        QTest::newRow("case matters") << integer << "brightness"
                                      << "brightness < Translate this!"
                                      << ":/svg/help.svg";
    }

    void titlesAndIcons()
    {
        QFETCH(int, type);
        QFETCH(QString, key);
        QFETCH(QString, icon);

        // The title label stays empty until retranslate is called.
        PropertyEditor editor(PropertyEditor::Type(type), key);
        auto *title = dynamic_cast<VorLabel *>(cell(editor, 0, 0));
        QVERIFY(title);
        QVERIFY(title->text().isEmpty());
        editor.retranslate();
        QTEST(title->text(), "title");
        auto *iconLabel = dynamic_cast<VorIconLabel *>(cell(editor, 1, 0));
        QVERIFY(iconLabel);
        QCOMPARE(iconLabel->icon().path(), icon);
        // The static lookup must agree with the icon the editor shows for the same key.
        QCOMPARE(PropertyEditor::iconForProperty(key), icon);
        // Every icon path must exist in the resources, except that the help fallback is accepted
        // as it is.
        QVERIFY2(QFile::exists(icon) || icon == QLatin1String(":/svg/help.svg"), qPrintable(icon));
    }

    // A setter meant for another kind must leave the editor alone: the combo keeps "a" and has no
    // default, and the Integer editor creates no item model and keeps 0.
    void setterOfAnotherKindDoesNothing()
    {
        PropertyEditor combo(PropertyEditor::Combo, QStringLiteral("AudioEffect"));
        combo.setComboItems({{QStringLiteral("a"), QStringLiteral("A")}});
        combo.setValue(QStringLiteral("a"));
        combo.setSliderParams(0, 10, 5, 1, 1);
        TwoItemRepository repository;
        combo.setRepository(&repository);
        QCOMPARE(combo.value(), QVariant(QStringLiteral("a")));
        QVERIFY(!combo.defaultValue().isValid());

        PropertyEditor integer(PropertyEditor::Integer, QStringLiteral("Hue"));
        integer.setComboItems({{QStringLiteral("a"), QStringLiteral("A")}});
        integer.setRepository(&repository);
        QVERIFY(integer.findChildren<QAbstractItemModel *>().isEmpty());
        QCOMPARE(integer.value(), QVariant(0));
    }

    // Each row passes a value of an unexpected type. The expected value is what the kind falls
    // back to: a default RotateFlipStruct, Time(0), an invalid QColor, the full unit rect, Fit,
    // or, for PlainText, the number as text "12".
    void wrongValueTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("rotate flip from text")
            << int(PropertyEditor::RotateFlip) << QVariant(QStringLiteral("x"))
            << QVariant::fromValue(ClipProperties::RotateFlipStruct());
        QTest::newRow("duration from text")
            << int(PropertyEditor::Duration) << QVariant(QStringLiteral("x"))
            << QVariant::fromValue(Time(0));
        QTest::newRow("colour from a list")
            << int(PropertyEditor::SimpleColorPicker) << QVariant(QStringList{QStringLiteral("x")})
            << QVariant(QColor());
        QTest::newRow("crop from text")
            << int(PropertyEditor::CropRect) << QVariant(QStringLiteral("x"))
            << QVariant(QRectF(0, 0, 1, 1));
        QTest::newRow("frame scale from text")
            << int(PropertyEditor::FrameScaleStrategy) << QVariant(QStringLiteral("x"))
            << QVariant::fromValue(Enums::Fit);
        QTest::newRow("text from number")
            << int(PropertyEditor::PlainText) << QVariant(12) << QVariant(QStringLiteral("12"));
    }

    void wrongValueTypes()
    {
        QFETCH(int, type);
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);

        PropertyEditor editor(PropertyEditor::Type(type), QStringLiteral("Key"));
        editor.setValue(input);
        // Events are processed so that any late update is applied before the value is read.
        QCoreApplication::processEvents();
        QCOMPARE(editor.value(), expected);
    }

    // A string is ignored by the Position editor: nothing is emitted and the default Center
    // remains. A real PositionEnum then emits once after events are processed.
    void positionIgnoresBadValues()
    {
        PropertyEditor editor(PropertyEditor::Position, QStringLiteral("TextPosition"));
        QSignalSpy spy(&editor, &PropertyEditor::valueChanged);
        editor.setValue(QStringLiteral("x"));
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(editor.value().value<ClipProperties::PositionEnum>(), ClipProperties::Center);
        editor.setValue(QVariant::fromValue(ClipProperties::RightBottom));
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(editor.value().value<ClipProperties::PositionEnum>(), ClipProperties::RightBottom);
    }

    void kindOutsideTheTable()
    {
        // A kind number the editor does not handle gives no editor widget and an empty layout, and
        // setValue leaves the value invalid.
        PropertyEditor editor(PropertyEditor::Type(15), QStringLiteral("Hue"));
        QVERIFY(!editor.editor());
        QCOMPARE(editor.layout()->count(), 0);
        editor.setValue(3);
        QVERIFY(!editor.value().isValid());
    }

    // Every kind on the panel's ground, written next to the test binary at the screen's pixel
    // ratio (the 2x run sets QT_SCALE_FACTOR), to be looked at.
    void sheet()
    {
        // The panel's palette sets its own background, which autoFillBackground paints behind the
        // editors.
        QWidget panel;
        panel.setAutoFillBackground(true);
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, QColor(0x29, 0x29, 0x29));
        panel.setPalette(palette);
        auto *grid = new QGridLayout(&panel);
        grid->setContentsMargins(22, 22, 22, 22);
        grid->setHorizontalSpacing(23);
        grid->setVerticalSpacing(16);
        TwoItemRepository repository;
        // Builds a picture of the requested size: a diagonal gradient with a white ellipse inset
        // by 30% of the width and 20% of the height. It is handed to the crop editors as their
        // frame source.
        const auto frame = [](const QSize &size) {
            QImage image(size, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, size.width(), size.height());
            gradient.setColorAt(0, QColor(0x20, 0x60, 0xA0));
            gradient.setColorAt(1, QColor(0xE0, 0xA0, 0x40));
            painter.fillRect(image.rect(), gradient);
            painter.setPen(QPen(Qt::white, 3));
            painter.drawEllipse(QRectF(image.rect())
                                    .adjusted(size.width() * 0.3, size.height() * 0.2,
                                              -size.width() * 0.3, -size.height() * 0.2));
            return QPixmap::fromImage(image);
        };
        int index = 0;
        // Wraps each editor in a box under a grey caption, which is the enum key name of the kind
        // unless a note is given. Kind-specific setup runs before retranslate and applyStyle, and
        // the value is set last.
        const auto add = [&](PropertyEditor::Type type, const QString &key, const QVariant &value,
                             const QString &note = QString()) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            auto *name = new QLabel(
                note.isEmpty() ? QString::fromLatin1(
                                     QMetaEnum::fromType<PropertyEditor::Type>().valueToKey(type))
                               : note);
            QPalette namePalette = name->palette();
            namePalette.setColor(QPalette::WindowText, QColor(0x7E, 0x7E, 0x7E));
            name->setPalette(namePalette);
            column->addWidget(name);
            auto *editor = new PropertyEditor(type, key);
            column->addWidget(editor, 1);
            // Volume gets the range 0 to 400, every other integer key -100 to 100, both with
            // default 0.
            if (type == PropertyEditor::Integer)
                editor->setSliderParams(key == QLatin1String("Volume") ? 0 : -100,
                                        key == QLatin1String("Volume") ? 400 : 100, 0, 1, 10);
            if (type == PropertyEditor::Duration)
                qobject_cast<DurationEditor *>(editor->editor())
                    ->setTimeRange(Time(0), Time::fromMsec(3000));
            if (type == PropertyEditor::Combo)
                editor->setComboItems({{QStringLiteral("none"), QStringLiteral("No effect")},
                                       {QStringLiteral("echo"), QStringLiteral("Echo")}});
            if (type == PropertyEditor::Repository) {
                editor->setRepository(&repository);
                editor->setMinimumHeight(120);
            }
            // The crop editor's keep-aspect check box is placed in the same column, under the crop
            // area.
            if (auto *crop = qobject_cast<CropEditor *>(editor->editor())) {
                crop->setFrameSource(frame);
                crop->setMinimumSize(280, 170);
                column->addWidget(crop->keepAspectCheckBox());
                crop->keepAspectCheckBox()->setParent(box);
            }
            if (type == PropertyEditor::PlainText)
                editor->setMinimumHeight(90);
            editor->retranslate();
            editor->applyStyle();
            // A crop editor takes its value through Params, with the key used as the clip id and a
            // 1920x1080 source; every other kind takes it through setValueSilently.
            if (auto *crop = qobject_cast<CropEditor *>(editor->editor())) {
                CropEditor::Params p;
                p.clipUuid = key;
                p.sourcePath = QStringLiteral("/media/clip.mp4");
                p.sourceSize = QSize(1920, 1080);
                p.clipCrop = value.toRectF();
                crop->setParams(p);
            } else {
                editor->setValueSilently(value);
            }
            // Four columns: index 0 to 3 fill row 0, index 4 starts row 1 at column 0.
            grid->addWidget(box, index / 4, index % 4);
            ++index;
        };
        ClipProperties::RotateFlipStruct turned;
        turned.angle = 90;
        turned.hFlip = true;
        add(PropertyEditor::Integer, QStringLiteral("Brightness"), -35);
        add(PropertyEditor::Integer, QStringLiteral("Volume"), 250,
            QStringLiteral("Integer (Volume)"));
        add(PropertyEditor::SpeedSlider, QStringLiteral("Speed"), 1.5);
        add(PropertyEditor::Duration, QStringLiteral("FadeIn"),
            QVariant::fromValue(Time::fromMsec(1200)));
        add(PropertyEditor::Combo, QStringLiteral("AudioEffect"), QStringLiteral("echo"));
        add(PropertyEditor::Check, QStringLiteral("DetachedAudio"), true);
        add(PropertyEditor::InvertedCheck, QStringLiteral("SmartAudioFade"), true);
        add(PropertyEditor::Repository, QStringLiteral("AudioEffect"), QStringLiteral("{second}"));
        add(PropertyEditor::CropRect, QStringLiteral("{locked}"), QRectF(0.1, 0.1, 0.8, 0.8),
            QStringLiteral("CropRect (lock on)"));
        add(PropertyEditor::CropRect, QStringLiteral("{free}"), QRectF(0.1, 0.05, 0.35, 0.8),
            QStringLiteral("CropRect (lock off)"));
        add(PropertyEditor::RotateFlip, QStringLiteral("RotateFlip"), QVariant::fromValue(turned));
        add(PropertyEditor::FrameScaleStrategy, QStringLiteral("FrameScaleStrategy"),
            QVariant::fromValue(Enums::Crop));
        add(PropertyEditor::PlainText, QStringLiteral("Html"),
            QStringLiteral("Summer in the hills\nwith a second line"));
        add(PropertyEditor::Position, QStringLiteral("TextPosition"),
            QVariant::fromValue(ClipProperties::RightTop));
        add(PropertyEditor::TextSizeSlider, QStringLiteral("TextSize"), 1.25);
        add(PropertyEditor::TextAnimationSpeedSlider, QStringLiteral("TextAnimationSpeed"), 0.75);
        add(PropertyEditor::SimpleColorPicker, QStringLiteral("TextColor"), QColor(Qt::red));
        add(PropertyEditor::SimpleColorPicker, QStringLiteral("TextColor"), QColor(Qt::transparent),
            QStringLiteral("SimpleColorPicker (transparent)"));
        add(PropertyEditor::SimpleColorPicker, QStringLiteral("TextColor"), QColor(),
            QStringLiteral("SimpleColorPicker (no colour)"));
        // Every column is at least 290 pixels wide, which is wider than the 280 minimum given to
        // the crop editors.
        for (int c = 0; c < 4; ++c)
            grid->setColumnMinimumWidth(c, 290);
        panel.show();
        // Waits until the panel is exposed, then a short pause lets pending paints land before the
        // grab.
        QVERIFY(QTest::qWaitForWindowExposed(&panel, TestWaits::kCeilingMs));
        QTest::qWait(50);
        const QPixmap shot = panel.grab();
        // The crop editors ask for their picture in device pixels: sharp at every ratio.
        for (CropEditor *crop : panel.findChildren<CropEditor *>()) {
            // For example, at ratio 2 a working rect of 280x170 must request a 560x340 frame.
            QCOMPARE(crop->lastFrame().size(),
                     crop->workingRect().toAlignedRect().size() * shot.devicePixelRatio());
        }
        // The ratio is rounded for the file name, giving names such as
        // propertyeditors-sheet-2x.png.
        const int ratio = qRound(shot.devicePixelRatio());
        const QString path =
            QDir(QCoreApplication::applicationDirPath())
                .filePath(QStringLiteral("propertyeditors-sheet-%1x.png").arg(ratio));
        QVERIFY(shot.save(path));
        qInfo() << "Sheet written to" << path;
    }

    // The editor starts at red. Accepting blue changes the value and emits once; accepting red
    // again emits nothing; cancelling keeps red and emits nothing.
    void colorDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QColor>("chosen");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<int>("emitted");

        QTest::newRow("new colour") << true << QColor(Qt::blue) << QColor(Qt::blue) << 1;
        QTest::newRow("same colour") << true << QColor(Qt::red) << QColor(Qt::red) << 0;
        QTest::newRow("cancelled") << false << QColor(Qt::blue) << QColor(Qt::red) << 0;
    }

    void colorDialog()
    {
        QFETCH(bool, accept);
        QFETCH(QColor, chosen);

        QWidget window;
        // The editor is a child of the window, so the check on the dialog's parent has a known
        // widget to compare with.
        auto *editor = new PropertyEditor(PropertyEditor::SimpleColorPicker,
                                          QStringLiteral("TextColor"), &window);
        auto *button = qobject_cast<ColorButton *>(editor->editor());
        QVERIFY(button);
        // The colour button is expected to be exactly 20x20.
        QCOMPARE(button->size(), QSize(20, 20));
        editor->setValueSilently(QColor(Qt::red));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
        QSignalSpy spy(editor, &PropertyEditor::valueChanged);
        QColor initial;
        QWidget *parent = nullptr;
        bool ownDialog = false;
        // The callback receives the dialog opened by the click. It records the dialog's starting
        // colour, its parent and whether it uses Qt's own dialog, then picks the row's colour and
        // accepts or rejects.
        TopLevelDriver<QColorDialog> driver([&](QColorDialog *dialog) {
            initial = dialog->currentColor();
            parent = dialog->parentWidget();
            ownDialog = dialog->testOption(QColorDialog::DontUseNativeDialog);
            dialog->setCurrentColor(chosen);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        // QTRY_VERIFY polls until the driver reports done; the events processed next let the
        // editor apply the result.
        QTRY_VERIFY(driver.done());
        QCoreApplication::processEvents();
        // The dialog must open on the current value, belong to the window and not use the native
        // dialog.
        QCOMPARE(initial, QColor(Qt::red));
        QCOMPARE(parent, &window);
        QVERIFY(ownDialog);
        QTEST(editor->value().value<QColor>(), "expected");
        QTEST(spy.count(), "emitted");
    }
};

// Runs the TestPropertyEditor suite through ProgramTest::run, passing the arguments and the name
// tst_propertyeditor.
int main(int argc, char **argv)
{
    // The application object reads its settings: keep them out of the real home.
    return ProgramTest::run<TestPropertyEditor>(argc, argv, {QStringLiteral("tst_propertyeditor")});
}

#include "tst_propertyeditor.moc"
