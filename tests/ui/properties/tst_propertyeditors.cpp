/*
 * Exercises the property editor widgets and the property page through their public setters,
 * getters and signals under Qt Test. Each slot builds a fresh widget and changes it either with a
 * setter or with a real mouse click through click(). A QSignalSpy counts the emissions, so most
 * checks pin down when a change is reported and when it is not. Data-driven slots pair a _data
 * table with a slot that fetches one row at a time. main enters a logger home and builds the
 * Application and its ui before QTest::qExec runs the slots.
 */
#include "../../document/common/doctestsupport.h"
#include "application.h"
#include "document/document.h"
#include "loggerhome.h"
#include "ui/properties/editors/colorbutton.h"
#include "ui/properties/editors/durationeditor.h"
#include "ui/properties/editors/framescalestrategyeditor.h"
#include "ui/properties/editors/positioneditor.h"
#include "ui/properties/editors/rotateflipeditor.h"
#include "ui/properties/editors/texteditor.h"
#include "ui/properties/propertypage.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using ClipProperties::RotateFlipStruct;

namespace {

// A click as the user makes it: VorButton reports it on the next turn of the event loop.
void click(VorButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    // Without this turn of the loop the spies would still read zero right after the press and
    // release.
    QCoreApplication::processEvents();
}

// Builds a RotateFlipStruct from the angle and both flip flags so each table row fits on one line;
// the slots compare whole structs, so all three fields are set.
RotateFlipStruct rf(int angle, bool h, bool v)
{
    RotateFlipStruct value;
    value.angle = angle;
    value.hFlip = h;
    value.vFlip = v;
    return value;
}

} // namespace

class TestPropertyEditors : public QObject
{
    Q_OBJECT

private slots:
    void rotateFlipButtons_data()
    {
        QTest::addColumn<RotateFlipStruct>("start");
        // R rotate right, L rotate left, H and V the flip buttons.
        QTest::addColumn<QString>("clicks");
        // One expected angle per character of clicks, read after that click; a flip click leaves
        // the angle where it was, so its entry repeats the previous one.
        QTest::addColumn<QList<int>>("angles");

        QTest::newRow("right") << rf(0, false, false) << "R" << QList<int>{90};
        QTest::newRow("right then left") << rf(0, false, false) << "RL" << QList<int>{90, 0};
        // With exactly one flip set, rotate right turns the stored angle the other way: 0 becomes
        // 270 rather than 90.
        QTest::newRow("right with h flip") << rf(0, true, false) << "R" << QList<int>{270};
        QTest::newRow("right with v flip") << rf(0, false, true) << "R" << QList<int>{270};
        // Two flips cancel out, so rotate right behaves as it does with none: 0 becomes 90.
        QTest::newRow("right with both flips") << rf(0, true, true) << "R" << QList<int>{90};
        // Rotating left from 0 wraps to 270, never to -90.
        QTest::newRow("left from 0") << rf(0, false, false) << "L" << QList<int>{270};
        QTest::newRow("four right")
            << rf(90, false, false) << "RRRR" << QList<int>{180, 270, 0, 90};
        // Starting at 180 with a horizontal flip, each left click adds 90: 270, then 0 after the
        // wrap, then 90 and 180.
        QTest::newRow("four left with flip")
            << rf(180, true, false) << "LLLL" << QList<int>{270, 0, 90, 180};
        // The flip click keeps angle 0; the flag it sets then makes the next right rotation go to
        // 270.
        QTest::newRow("flip turns the next rotation")
            << rf(0, false, false) << "HR" << QList<int>{0, 270};
        // H then V sets both flags, which cancel, so R goes to 90 again.
        QTest::newRow("second flip turns it back")
            << rf(0, false, false) << "HVR" << QList<int>{0, 0, 90};
    }

    // Replays the click string against an editor that starts at the row's value, keeping its own
    // expected struct alongside. Flip clicks toggle the matching flag, and every click takes its
    // angle from the table. The spy must grow by exactly one per click, flips included, and the
    // whole struct must match after each step.
    void rotateFlipButtons()
    {
        QFETCH(RotateFlipStruct, start);
        QFETCH(QString, clicks);
        QFETCH(QList<int>, angles);

        RotateFlipEditor editor;
        editor.setValue(start);
        QSignalSpy spy(&editor, &RotateFlipEditor::valueChanged);
        RotateFlipStruct expected = start;
        for (int i = 0; i < clicks.size(); ++i) {
            const QChar c = clicks.at(i);
            // Any character other than R, L or H falls through to the vertical flip button.
            VorButton *button = c == 'R'   ? editor.rotateRightButton()
                                : c == 'L' ? editor.rotateLeftButton()
                                : c == 'H' ? editor.flipHorizontallyButton()
                                           : editor.flipVerticallyButton();
            click(button);
            QCOMPARE(spy.count(), i + 1);
            if (c == 'H')
                expected.hFlip = !expected.hFlip;
            if (c == 'V')
                expected.vFlip = !expected.vFlip;
            expected.angle = angles.at(i);
            QCOMPARE(editor.value(), expected);
            // Checked on every step, so a wrap such as 0 minus 90 must show up as 270, inside [0,
            // 360).
            QVERIFY(editor.value().angle >= 0 && editor.value().angle < 360);
        }
        // The checked state of both flip buttons has to follow the value as well as the struct.
        QCOMPARE(editor.flipHorizontallyButton()->isChecked(), expected.hFlip);
        QCOMPARE(editor.flipVerticallyButton()->isChecked(), expected.vFlip);
    }

    // setValue emits only when the new value differs from the stored one; the second row holds
    // that even for the default of angle 0 with no flips.
    void rotateFlipSetValue_data()
    {
        QTest::addColumn<RotateFlipStruct>("first");
        QTest::addColumn<RotateFlipStruct>("second");
        QTest::addColumn<int>("emitted");

        QTest::newRow("stored value") << rf(90, true, false) << rf(90, true, false) << 0;
        QTest::newRow("start value") << rf(0, false, false) << rf(0, false, false) << 0;
        QTest::newRow("new angle") << rf(90, true, false) << rf(180, true, false) << 1;
        QTest::newRow("new flips") << rf(90, true, false) << rf(90, false, true) << 1;
    }

    void rotateFlipSetValue()
    {
        QFETCH(RotateFlipStruct, first);
        QFETCH(RotateFlipStruct, second);

        RotateFlipEditor editor;
        editor.setValue(first);
        QSignalSpy spy(&editor, &RotateFlipEditor::valueChanged);
        editor.setValue(second);
        // Lets any emission queued for the event loop land before the spy is read, so a deferred
        // signal would still be counted.
        QCoreApplication::processEvents();
        QTEST(spy.count(), "emitted");
        QCOMPARE(editor.value(), second);
        QCOMPARE(editor.flipHorizontallyButton()->isChecked(), second.hFlip);
        QCOMPARE(editor.flipVerticallyButton()->isChecked(), second.vFlip);
    }

    void rotateFlipTexts()
    {
        RotateFlipEditor editor;
        // The tooltips are compared with their English source texts once retranslate has set them.
        editor.retranslate();
        QCOMPARE(editor.rotateLeftButton()->toolTip(), QStringLiteral("Rotate left"));
        QCOMPARE(editor.rotateRightButton()->toolTip(), QStringLiteral("Rotate right"));
        QCOMPARE(editor.flipHorizontallyButton()->toolTip(), QStringLiteral("Flip horizontally"));
        QCOMPARE(editor.flipVerticallyButton()->toolTip(), QStringLiteral("Flip vertically"));
        // The icons are our own resources: a missing one would leave the buttons blank.
        for (const char *name : {":/svg/rotate-right.svg", ":/svg/rotate-left.svg",
                                 ":/svg/flip-horizontally.svg", ":/svg/flip-vertically.svg"})
            QVERIFY2(QFile::exists(QString::fromLatin1(name)), name);
    }

    void positionSetPosition_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("emitted");

        // Positions run from 1 to 9 and a new editor sits at 5. A request outside that range (0,
        // 10, -1) is ignored and leaves 5 with no signal, and asking for the current position
        // emits nothing either.
        QTest::newRow("top centre") << 2 << 2 << 1;
        QTest::newRow("bottom right") << 9 << 9 << 1;
        QTest::newRow("current centre") << 5 << 5 << 0;
        QTest::newRow("zero") << 0 << 5 << 0;
        QTest::newRow("ten") << 10 << 5 << 0;
        QTest::newRow("negative") << -1 << 5 << 0;
    }

    void positionSetPosition()
    {
        QFETCH(int, requested);
        QFETCH(int, expected);
        QFETCH(int, emitted);

        PositionEditor editor;
        QCOMPARE(int(editor.position()), 5);
        QSignalSpy spy(&editor, &PositionEditor::positionChanged);
        // Goes through the enum cast even for out-of-range numbers, which is how the editor
        // receives 0, 10 and -1.
        editor.setPosition(ClipProperties::PositionEnum(requested));
        // Nothing before the event loop has run once.
        QCOMPARE(spy.count(), 0);
        // The signal and the stored position both wait for the event loop: position() still reads
        // 5 here, whatever was requested.
        QCOMPARE(int(editor.position()), 5);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), emitted);
        if (emitted)
            QCOMPARE(spy.at(0).at(0).value<ClipProperties::PositionEnum>(),
                     ClipProperties::PositionEnum(expected));
        QCOMPARE(int(editor.position()), expected);
        // Exactly one of the nine boxes is checked, the one at the expected position.
        for (int p = 1; p <= 9; ++p)
            QCOMPARE(editor.box(p)->isChecked(), p == expected);
    }

    void positionClicks()
    {
        PositionEditor editor;
        QSignalSpy spy(&editor, &PositionEditor::positionChanged);
        // Clicking the box that is already checked changes nothing and must not uncheck it.
        click(editor.box(5));
        QCOMPARE(spy.count(), 0);
        QVERIFY(editor.box(5)->isChecked());

        click(editor.box(7));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(int(editor.position()), 7);
        for (int p = 1; p <= 9; ++p)
            QCOMPARE(editor.box(p)->isChecked(), p == 7);

        // A second click on the new position is silent too and keeps 7.
        click(editor.box(7));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(int(editor.position()), 7);
    }

    void frameScaleSetValue_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<bool>("crop");
        QTest::addColumn<int>("read");

        // Each row gives a value and the checked state of both buttons; values outside Fit and
        // Crop (2 and -1) leave both buttons unchecked while value() reads Crop.
        QTest::newRow("fit") << int(Enums::Fit) << true << false << int(Enums::Fit);
        QTest::newRow("crop") << int(Enums::Crop) << false << true << int(Enums::Crop);
        QTest::newRow("two") << 2 << false << false << int(Enums::Crop);
        QTest::newRow("negative") << -1 << false << false << int(Enums::Crop);
    }

    void frameScaleSetValue()
    {
        QFETCH(int, value);

        FrameScaleStrategyEditor editor;
        // A new editor starts with neither button checked.
        QVERIFY(!editor.fitButton()->isChecked() && !editor.cropButton()->isChecked());
        // Setting Fit first gives every row the same known state before the spy is attached.
        editor.setValue(Enums::Fit);
        QSignalSpy spy(&editor, &FrameScaleStrategyEditor::valueChanged);
        editor.setValue(Enums::FrameScaleStrategy(value));
        QCoreApplication::processEvents();
        // setValue never emits here, not even when Crop replaces Fit.
        QCOMPARE(spy.count(), 0);
        QTEST(editor.fitButton()->isChecked(), "fit");
        QTEST(editor.cropButton()->isChecked(), "crop");
        QTEST(int(editor.value()), "read");
    }

    void frameScaleClicks()
    {
        FrameScaleStrategyEditor editor;
        editor.retranslate();
        QCOMPARE(editor.fitButton()->text(), QStringLiteral("Scale to fit"));
        QCOMPARE(editor.cropButton()->text(), QStringLiteral("Crop"));
        // Sized to its hint so the layout gives both buttons real geometry before click() aims at
        // their centres.
        editor.resize(editor.sizeHint());
        editor.setValue(Enums::Fit);
        QSignalSpy spy(&editor, &FrameScaleStrategyEditor::valueChanged);

        // Clicking the already checked Fit is silent; clicking Crop emits once and moves the check
        // across, so the two buttons act as exclusive choices.
        click(editor.fitButton());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(editor.value(), Enums::Fit);

        click(editor.cropButton());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(editor.value(), Enums::Crop);
        QVERIFY(!editor.fitButton()->isChecked());
        QVERIFY(editor.cropButton()->isChecked());
    }

    void colorButtonLook_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("look");

        // A transparent colour draws a checkerboard, an invalid colour a crossed box on a disabled
        // button, and any other colour a plain fill with a tooltip.
        QTest::newRow("transparent") << QColor(Qt::transparent) << true << "checkerboard";
        QTest::newRow("invalid") << QColor() << false << "crossed";
        QTest::newRow("red") << QColor(Qt::red) << true << "plain";
    }

    void colorButtonLook()
    {
        QFETCH(QColor, color);
        QFETCH(QString, look);

        // Both the colour and the fixed 20 by 20 size come from the constructor.
        ColorButton button(color, QSize(20, 20));
        QCOMPARE(button.size(), QSize(20, 20));
        QTEST(button.isEnabled(), "enabled");
        // A dark ground shows what the button leaves unpainted.
        const QColor ground(0x20, 0x20, 0x20);
        QImage image(button.size(), QImage::Format_ARGB32);
        image.fill(ground);
        button.render(&image);

        // One grey serves for the frame, the dark checker squares and the cross lines.
        const QRgb grid = qRgb(0xDB, 0xDB, 0xDB);
        if (look == QLatin1String("checkerboard")) {
            // White ground, grey 5 px squares from (1, 1) on, a grey frame.
            QCOMPARE(image.pixel(0, 0), grid);
            QCOMPARE(image.pixel(19, 10), grid);
            // With 5 px squares starting at (1, 1), the point (3, 3) lies in the first square and
            // is grey, (8, 3) lies in the next square across and is white, (8, 8) lies on the
            // diagonal square and is grey, and (13, 8) is white again.
            QCOMPARE(image.pixel(3, 3), grid);
            QCOMPARE(image.pixel(8, 3), qRgb(255, 255, 255));
            QCOMPARE(image.pixel(8, 8), grid);
            QCOMPARE(image.pixel(13, 8), qRgb(255, 255, 255));
        } else if (look == QLatin1String("crossed")) {
            // Both diagonals and the frame in the grid colour, nothing else.
            for (const QPoint &p : {QPoint(0, 10), QPoint(19, 10), QPoint(10, 0), QPoint(3, 3),
                                    QPoint(16, 3), QPoint(3, 16), QPoint(16, 16)})
                QCOMPARE(image.pixel(p), grid);
            // Points off both diagonals must not be grey, so the cross is not a filled box.
            QVERIFY(image.pixel(10, 4) != grid);
            QVERIFY(image.pixel(4, 10) != grid);
            QVERIFY(button.toolTip().isEmpty());
        } else {
            QCOMPARE(image.pixel(10, 10), qRgb(255, 0, 0));
            QVERIFY(button.toolTip().endsWith(QLatin1String("#ff0000")));
            // The tooltip names the colour as lower-case #rrggbb after a fixed prefix.
            QCOMPARE(button.toolTip(), QStringLiteral("Text color: #ff0000"));
        }
    }

    // A default button has an invalid colour and is disabled. Setting the colour it already has
    // never emits, whether that is an invalid colour on a fresh button or the same valid colour
    // twice. Each real change emits once and switches the enabled state: a valid colour enables
    // the button and sets its tooltip, and an invalid one disables it again.
    void colorButtonSetColor()
    {
        ColorButton button;
        QVERIFY(!button.isEnabled());
        QVERIFY(!button.color().isValid());
        QSignalSpy spy(&button, &ColorButton::colorChanged);
        button.setColor(QColor());
        QCOMPARE(spy.count(), 0);
        button.setColor(QColor(0x12, 0x34, 0x56));
        QCOMPARE(spy.count(), 1);
        QVERIFY(button.isEnabled());
        QCOMPARE(button.toolTip(), QStringLiteral("Text color: #123456"));
        button.setColor(QColor(0x12, 0x34, 0x56));
        QCOMPARE(spy.count(), 1);
        button.setColor(QColor());
        QCOMPARE(spy.count(), 2);
        QVERIFY(!button.isEnabled());
    }

    void durationSetDuration_data()
    {
        QTest::addColumn<qint64>("msec");
        QTest::addColumn<int>("emitted");

        // The editor starts at 0, so setting 0 changes nothing and setting 1500 ms changes it
        // once.
        QTest::newRow("stored") << qint64(0) << 0;
        QTest::newRow("new") << qint64(1500) << 1;
    }

    void durationSetDuration()
    {
        QFETCH(qint64, msec);

        DurationEditor editor;
        // A range up to 10 s keeps 1500 ms inside it, so the value is stored as given.
        editor.setTimeRange(Time(0), Time::fromMsec(10000));
        QCOMPARE(editor.duration(), Time(0));
        QSignalSpy spy(&editor, &DurationEditor::durationChanged);
        editor.setDuration(Time::fromMsec(msec));
        QTEST(spy.count(), "emitted");
        QCOMPARE(editor.duration(), Time::fromMsec(msec));
        // Setting the same duration a second time adds no emission, so the count still equals the
        // row's figure.
        editor.setDuration(Time::fromMsec(msec));
        QTEST(spy.count(), "emitted");
    }

    void textEditorSetText()
    {
        TextEditor editor;
        QSignalSpy spy(&editor, &TextEditor::valueChanged);
        // A new text emits once, puts the cursor at 0 and leaves no undo history behind.
        editor.setText(QStringLiteral("first"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(editor.textCursor().position(), 0);
        QVERIFY(!editor.document()->isUndoAvailable());

        QTextCursor cursor = editor.textCursor();
        cursor.movePosition(QTextCursor::End);
        editor.setTextCursor(cursor);
        // Typing at the end creates an undo step that the next setText calls are measured against.
        editor.insertPlainText(QStringLiteral(" line"));
        QVERIFY(editor.isUndoAvailable());
        const int position = editor.textCursor().position();

        // The same text keeps the cursor and what can be undone.
        editor.setText(QStringLiteral("first line"));
        QCOMPARE(editor.textCursor().position(), position);
        QVERIFY(editor.document()->isUndoAvailable());
        QVERIFY(editor.isUndoAvailable());

        // Another text starts a new history.
        editor.setText(QStringLiteral("second"));
        QCOMPARE(editor.textCursor().position(), 0);
        QVERIFY(!editor.document()->isUndoAvailable());
        QVERIFY(!editor.isUndoAvailable());
        // The cursor is back at 0, the history is cleared on both the editor and its document, and
        // the new text is in place.
        QCOMPARE(editor.toPlainText(), QStringLiteral("second"));
    }

    void textEditorPastesPlainText()
    {
        TextEditor editor;
        // QClipboard::setMimeData takes ownership of the mime data, so it is not deleted here.
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<b>bold</b> <img src='x.png'/><i>text</i>"));
        mime->setText(QStringLiteral("bold text"));
        QGuiApplication::clipboard()->setMimeData(mime);
        // With both HTML and plain text on offer, the paste keeps only the plain text: no bold, no
        // italics, no image.
        editor.paste();
        QCOMPARE(editor.toPlainText(), QStringLiteral("bold text"));
    }

    void textEditorUndoKeyReachesProject_data()
    {
        QTest::addColumn<bool>("typeFirst");
        QTest::addColumn<bool>("projectUndone");

        // Every letter typed is already a step of the project: the field keeps no undo of its
        // own that could take the key.
        QTest::newRow("fresh text") << false << true;
        QTest::newRow("own typing") << true << true;
    }

    // Builds a real project with one colour clip and makes one undoable brush change, recording
    // the undo index after it. A window holds the editor and a QAction bound to the standard Undo
    // shortcut, which calls the project's undo stack. The window must be active and the editor
    // focused for the key to arrive as a user would send it. After setText and the optional
    // typing, Ctrl+Z must move the project stack back one step and leave the field's text as it
    // was.
    void textEditorUndoKeyReachesProject()
    {
        QFETCH(bool, typeFirst);

        QScopedPointer<Document> doc(DocTest::newProject(nullptr, Enums::Simple));
        const QString row = doc->mainVideoTrack(true);
        const QString clip = doc->addClip(Enums::ColorClip, row, QStringLiteral("{color}"), Time(0),
                                          DocTest::sec(5));
        QVERIFY(!clip.isEmpty());
        doc->setClipPropertyUndoable(clip, QStringLiteral("Brush"), QBrush(Qt::blue), false);
        const int index = doc->undoStack()->index();

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *editor = new TextEditor(&window);
        editor->setMinimumHeight(60);
        layout->addWidget(editor);
        auto *undo = new QAction(&window);
        undo->setShortcut(QKeySequence::Undo);
        window.addAction(undo);
        connect(undo, &QAction::triggered, doc->undoStack(), &QUndoStack::undo);
        window.show();
        window.activateWindow();
        // Shortcut keys reach the window's actions only once the window is active, so the slot
        // waits for that.
        QVERIFY(QTest::qWaitForWindowActive(&window, TestWaits::kCeilingMs));
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());

        editor->setText(QStringLiteral("typed earlier"));
        if (typeFirst)
            QTest::keyClicks(editor, QStringLiteral("abc"));
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);

        QFETCH(bool, projectUndone);
        QCOMPARE(doc->undoStack()->index(), projectUndone ? index - 1 : index);
        QCOMPARE(editor->toPlainText(),
                 (typeFirst ? QStringLiteral("abc") : QString()) + QStringLiteral("typed earlier"));
    }

    void pageLayouts_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("expectedColumns");

        // Positive counts are kept; zero and negative counts both give a page with no columns.
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("negative") << -1 << 0;
    }

    void pageLayouts()
    {
        QFETCH(int, columns);
        QFETCH(int, expectedColumns);

        PropertyPage page(columns);
        // The content widget is the page itself, and the main layout is the page's own layout,
        // with margins of 22 left and top, 8 right and none at the bottom.
        QCOMPARE(page.contentWidget(), &page);
        QBoxLayout *main = page.mainLayout();
        QVERIFY(main);
        QCOMPARE(page.layout(), main);
        QCOMPARE(main->contentsMargins(), QMargins(22, 22, 8, 0));
        QCOMPARE(page.columnCount(), expectedColumns);
        // An index below zero or at the column count returns null rather than a layout.
        QVERIFY(!page.columnLayout(-1));
        QVERIFY(!page.columnLayout(expectedColumns));
        if (expectedColumns == 0) {
            // Without columns, the main layout stacks from top to bottom with the 16 px spacing
            // and there is no column 0.
            QCOMPARE(main->direction(), QBoxLayout::TopToBottom);
            QCOMPARE(main->spacing(), 16);
            QVERIFY(!page.columnLayout(0));
            return;
        }
        // With columns, the main layout runs left to right with 23 px between columns, more than
        // the 16 px inside each one. Each column is a margin-free vertical layout at its own index
        // in the main layout, with stretch 1.
        QCOMPARE(main->direction(), QBoxLayout::LeftToRight);
        QCOMPARE(main->spacing(), 23);
        QVERIFY(main->spacing() > page.columnLayout(0)->spacing());
        for (int i = 0; i < expectedColumns; ++i) {
            QVBoxLayout *column = page.columnLayout(i);
            QVERIFY(column);
            QCOMPARE(main->itemAt(i)->layout(), column);
            QCOMPARE(main->stretch(i), 1);
            QCOMPARE(column->spacing(), 16);
            QCOMPARE(column->contentsMargins(), QMargins());
        }
    }

    void pageColumnsShareWidth()
    {
        PropertyPage page(2);
        // One column gets a 50 px minimum width to show that uneven contents still split the width
        // evenly.
        page.columnLayout(0)->addWidget(new QWidget);
        auto *wide = new QWidget;
        wide->setMinimumWidth(50);
        page.columnLayout(1)->addWidget(wide);
        page.resize(430, 200);
        page.show();
        // Lets the layout run after show so the column geometries are set.
        QCoreApplication::processEvents();
        // 430 - 22 - 8 - 23 leaves 377 for the two columns.
        QVERIFY(qAbs(page.columnLayout(0)->geometry().width() -
                     page.columnLayout(1)->geometry().width()) <= 1);
        // The 377 px split into 188 and 189 passes the one-pixel tolerance, and the first column
        // starts right after the 22 px left margin.
        QCOMPARE(page.columnLayout(0)->geometry().left(), 22);
    }

    void pageHooksChangeNothing()
    {
        // retranslate and applyStyle are called on a filled two-column page; neither may touch the
        // title, the item counts or the main margins.
        PropertyPage page(2);
        page.setTitle(QStringLiteral("General"));
        page.columnLayout(0)->addWidget(new QWidget);
        const int count = page.mainLayout()->count();
        const int inColumn = page.columnLayout(0)->count();
        page.retranslate();
        page.applyStyle();
        QCOMPARE(page.title(), QStringLiteral("General"));
        QCOMPARE(page.mainLayout()->count(), count);
        QCOMPARE(page.columnLayout(0)->count(), inColumn);
        QCOMPARE(page.mainLayout()->contentsMargins(), QMargins(22, 22, 8, 0));
    }
};

int main(int argc, char **argv)
{
    // The application object reads its settings: keep them out of the real home.
    const LoggerHome home;
    home.enter(QStringLiteral("tst_propertyeditors"));
    Application app(argc, argv);
    app.ui();
    TestPropertyEditors test;
    // The process exit code is what qExec returns, so a failed slot fails the run.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_propertyeditors.moc"
