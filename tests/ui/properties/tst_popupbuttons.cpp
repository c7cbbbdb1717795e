/*
 * Tests four popup buttons (audio silence, duration, crop and motion), each of which opens one
 * shared popup instance. Most tests are data-driven: a row spells a clip layout and a list of
 * operations as short strings, and the test body parses them and drives the popup with clicks,
 * typing or direct value changes. A Recorder turns every changeClipPropertyRequest into
 * "clip|key|value" text. That log is compared with the row's expected list, in which "@" is
 * replaced by the button's clip uuid. dispatch routes the same requests into the storyboard's
 * commands, so throughTheStoryboard can check that each popup leaves one undo step. cleanup hides
 * every popup after each row because the instances outlive the tests.
 */
#include "../simpletimeline/tilefixture.h"
#include "document/croplogic.h"
#include "document/docclip.h"
#include "document/document.h"
#include "messagecapture.h"
#include "repositories/basemediarepository.h"
#include "repositories/mediafolderuuids.h"
#include "shared/settingsprovider.h"
#include "ui/properties/audiosilencepopup.h"
#include "ui/properties/audiosilencepopupbutton.h"
#include "ui/properties/croppopup.h"
#include "ui/properties/croppopupbutton.h"
#include "ui/properties/durationpopup.h"
#include "ui/properties/durationpopupbutton.h"
#include "ui/properties/motionpopup.h"
#include "ui/properties/motionpopupbutton.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"
#include "vordesktopapp/widgets/vordoublespinbox.h"
#include "vordesktopapp/widgets/vorspinbox.h"

#include <QBoxLayout>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// The motion effect the tests pick by uuid. motionPopupLists expects the popup to title it "Pan
// left", and motionIconPath to give kPanLeftIcon for it.
const QString kPanLeft = QStringLiteral("{1B0D2D91-2717-4C1B-953F-E589F74FE762}");
const QString kPanLeftIcon = QStringLiteral(":/svg/motion-icon-pan-left.svg");

// Every request a button sends, as "clip|key|value": times in milliseconds, an invalid value
// as "end".
struct Recorder
{
    // One entry per request in the order they were emitted. Tests compare the whole list, so both
    // the count and the order of requests matter; for example, the "minute, seconds and
    // milliseconds" row expects exactly four entries.
    QStringList log;

    // A template, so one Recorder serves any button type that has a changeClipPropertyRequest
    // signal. The button is the connection's context object, so Qt drops the connection when the
    // button is destroyed. That is why the "deleted while open" rows can expect an empty log.
    template <typename Button> void follow(Button *button)
    {
        QObject::connect(button, &Button::changeClipPropertyRequest, button,
                         [this](const QString &uuid, const QString &key, const QVariant &value) {
                             log << QStringLiteral("%1|%2|%3").arg(uuid, key, text(value));
                         });
    }

    // Turns a request value into the text used in the expected lists. An invalid variant becomes
    // "end", a Time becomes whole milliseconds (62.033 s gives "62033"), and anything else, such
    // as a motion uuid, goes through toString.
    static QString text(const QVariant &value)
    {
        if (!value.isValid())
            return QStringLiteral("end");
        // The registered meta type id picks out Time values, so durations are always written as
        // integer milliseconds rather than through QVariant's string conversion.
        if (value.userType() == qMetaTypeId<Time>())
            return QString::number(value.value<Time>().toMsec());
        return value.toString();
    }
};

// What the storyboard does with the requests, reduced to the commands they run.
void dispatch(TileBoard &board, const QString &uuid, const QString &key, const QVariant &value)
{
    // Only the three request keys the popups under test send are handled; any other key is
    // ignored.
    SimpleTimelineCommands &commands = board.commands;
    // A valid Time updates the running silence change. The invalid value the popup sends as it
    // closes ends the change: throughTheStoryboard types two values and then closes, and expects
    // one undo step.
    if (key == QLatin1String("AudioSilenceDurationHelper")) {
        if (value.isValid())
            commands.changeAudioSilence(uuid, value.value<Time>());
        else
            commands.closeAudioSilenceChange();
    } else if (key == QLatin1String("ClipDuration")) {
        // An empty uuid is the "apply to all" form of the request (the rows expect
        // "|ClipDuration|4000"), so it is applied to every clip on the board's row.
        if (uuid.isEmpty())
            commands.applyDurationToAll(board.row, value.value<Time>());
        else
            commands.applyDurationToClip(uuid, value.value<Time>());
    } else if (key == QLatin1String("MotionEffects")) {
        if (uuid.isEmpty())
            commands.applyMotionToAll(board.row, value.toString());
        else
            commands.applyMotionToClip(uuid, value.toString());
    }
}

// The motions the tests choose, where the document finds the effects.
void addMotionsToLibrary(TileBoard &board)
{
    // Both the pan-left motion and the random motion are registered as effect items, so the
    // document can create their private effect clips when a test sets MotionEffects.
    DocTest::addToLibrary(board.doc.data(),
                          {DocTest::item(Enums::EffectClip, kPanLeft),
                           DocTest::item(Enums::EffectClip, MotionPopup::randomMotionUuid())});
}

// Selects the whole text of the box and types over it, as a user does after a click.
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    // Selecting all first makes the keystrokes replace the box's current value instead of being
    // inserted at the cursor. The expected values depend on the box holding exactly the typed
    // text.
    box->selectAll();
    QTest::keyClicks(box, text);
}

// One motion effect whose title has no text in any language.
class UntitledMotionRepository : public BaseMediaRepository
{
public:
    // Yields exactly two effect items: the no-motion entry titled "No effect", and "{untitled}"
    // with an empty title. motionEffectWithoutTitle expects the popup to list just these two and
    // to warn once about translations.
    void load(QVector<MediaLibraryItem> &items) override
    {
        items.append(MediaLibraryItem(Enums::EffectClip, MotionPopup::noMotionUuid(),
                                      QStringLiteral("Repositories_Filters"),
                                      QStringLiteral("No effect"), QString(), SystemFolderUuid));
        items.append(MediaLibraryItem(Enums::EffectClip, QStringLiteral("{untitled}"),
                                      QStringLiteral("Repositories_Filters"), QString(),
                                      QStringLiteral(":/svg/untitled.svg"), MotionFolderUuid));
    }
    // No folders are reported; the items above name their folders directly.
    void categories(QVector<MediaFolder> &) override {}
};

} // namespace

// Each test builds its own document or TileBoard. The popups themselves are process-wide
// instances, so state can carry from one row to the next unless cleanup hides them.
class TestPopupButtons : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after every test function and every data row. Hiding all four
    // instances here keeps each row starting from closed popups.
    void cleanup()
    {
        // A popup left open by a failed row would take the next row's clicks.
        for (QWidget *popup : {static_cast<QWidget *>(AudioSilencePopup::instance()),
                               static_cast<QWidget *>(DurationPopup::instance()),
                               static_cast<QWidget *>(CropPopup::instance()),
                               static_cast<QWidget *>(MotionPopup::instance())})
            popup->hide();
    }

    // Columns: the MotionEffects property stored on the photo (invalid means none is set), the
    // uuid motionUuid should return, and whether an inconsistency warning is expected. A missing
    // property or an empty list reads as empty. A list with an empty first entry, the no-motion
    // uuid, or a uuid with no clip behind it reads as no motion, and only the missing clip warns.
    void motionUuid_data()
    {
        QTest::addColumn<QVariant>("motion");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("warns");

        const QString none = MotionPopup::noMotionUuid();
        QTest::newRow("no entry") << QVariant() << QString() << false;
        QTest::newRow("empty list") << QVariant(QStringList()) << QString() << false;
        QTest::newRow("empty first entry") << QVariant(QStringList{QString()}) << none << false;
        QTest::newRow("no motion") << QVariant(QStringList{none}) << none << false;
        QTest::newRow("effect clip gone")
            << QVariant(QStringList{QStringLiteral("{gone}")}) << none << true;
        // "@effect" stands for the uuid of a real private clip, filled in by the test.
        QTest::newRow("effect clip") << QVariant(QStringList{QStringLiteral("@effect")})
                                     << QStringLiteral("{effect}") << false;
    }

    // Builds a simple project with a 5 s photo at 0 and a 5 s effect clip right after it on the
    // main video track. The effect's document uuid is only known after addClip, so the "@effect"
    // placeholder is replaced here.
    void motionUuid()
    {
        QFETCH(QVariant, motion);
        QScopedPointer<Document> doc(DocTest::newProject(nullptr, Enums::Simple));
        const QString row = doc->mainVideoTrack(true);
        const QString photo = doc->addClip(Enums::PhotoClip, row, QStringLiteral("{photo}"),
                                           Time(0), DocTest::sec(5));
        const QString effect = doc->addClip(Enums::EffectClip, row, QStringLiteral("{effect}"),
                                            DocTest::sec(5), DocTest::sec(5));
        QVERIFY(!photo.isEmpty() && !effect.isEmpty());
        // An invalid variant means no property is set at all, which differs from setting an empty
        // list.
        if (motion.isValid()) {
            QStringList list = motion.toStringList();
            if (list.value(0) == QLatin1String("@effect"))
                list[0] = effect;
            // Only string lists go through the substituted copy; any other variant is stored as
            // the row gave it.
            doc->setClipProperty(photo, QStringLiteral("MotionEffects"),
                                 motion.type() == QVariant::StringList ? QVariant(list) : motion);
        }

        // Without a document and clip the button has nothing to look up, so motionUuid starts
        // empty.
        MotionPopupButton button(1037, ":/svg/filters-12x20.svg");
        QCOMPARE(button.motionUuid(), QString());
        button.setDocClip(doc.data(), doc->clip(photo));
        // The capture is made only after setDocClip, so the warning counted below belongs to the
        // motionUuid lookup.
        MessageCapture capture;
        QTEST(button.motionUuid(), "expected");
        QFETCH(bool, warns);
        QCOMPARE(capture.warnings.filter(QStringLiteral("Private motion clip inconsistence found!"))
                     .size(),
                 warns ? 1 : 0);
        QVERIFY(button.isCheckable());

        // The document going away leaves nothing to look up.
        doc.reset();
        QCOMPARE(button.motionUuid(), QString());
    }

    // The tooltip and icon change only when the preset or orientation differs from the current
    // one. Setting Custom/Horizontal, which matches the defaults, leaves the hand-set tooltip
    // alone. BlurredBars/Vertical gives the "-vert" icon. Invalid yields an empty preset name and
    // no icon.
    void cropPresetUpdatesIconAndTooltipOnChangeOnly()
    {
        CropPopupButton button;
        QCOMPARE(button.preset(), CropLogic::CropPreset::Custom);
        QCOMPARE(button.orientation(), int(Qt::Horizontal));
        button.setToolTip(QStringLiteral("untouched"));
        button.setPreset(CropLogic::CropPreset::Custom, Qt::Horizontal);
        QCOMPARE(button.toolTip(), QStringLiteral("untouched"));
        button.setPreset(CropLogic::CropPreset::BlurredBars, Qt::Vertical);
        QCOMPARE(button.toolTip(), QStringLiteral("Current size: Blurred bars"));
        QCOMPARE(button.orientation(), int(Qt::Vertical));
        QCOMPARE(button.icon().path(), QStringLiteral(":/svg/crop-preset-blurredbars-vert.svg"));
        button.setPreset(CropLogic::CropPreset::Invalid, Qt::Vertical);
        QCOMPARE(button.toolTip(), QStringLiteral("Current size: "));
        QVERIFY(!button.hasIcon());
    }

    // Audio rows: "S<ms>" a silence item, "A<ms>" music; the last clip is the button's.
    // Operations: "m<n>", "s<n>", "x<n>" set a box; "type:<box>:<text>" types into one;
    // "Return" in the box last typed into; "hide"; "delete" the button.
    void silence_data()
    {
        // Columns: the audio track layout, the box values shown on open as
        // "minutes:seconds:milliseconds", the operations, and the expected request log.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QStringList>("expected");

        // "@" is replaced by the button's clip uuid in silence(), or removed when there is no
        // clip.
        const QString c = QStringLiteral("@|AudioSilenceDurationHelper|");
        // Each box change sends the whole new total. m1 gives 60000, then adding 2 s gives 62000,
        // then 33 ms gives 62033, and hiding sends "end".
        QTest::newRow("minute, seconds and milliseconds")
            << "*A20000"
            << "0:0:0"
            << "m1 s2 x33 hide" << QStringList{c + "60000", c + "62000", c + "62033", c + "end"};
        // Typing 5 seconds sends 5000; typing 7 into the millisecond box then sends 5000 + 7 =
        // 5007.
        QTest::newRow("typed into two boxes")
            << "*A20000"
            << "0:0:0"
            << "type:s:5 type:x:7 hide" << QStringList{c + "5000", c + "5007", c + "end"};
        // Opening and closing without a change sends nothing, not even the closing "end".
        QTest::newRow("opened and closed") << "*A20000"
                                           << "0:0:0"
                                           << "hide" << QStringList();
        // Minutes do not wrap into hours: 60 minutes is sent as 60 × 60000 = 3600000.
        QTest::newRow("an hour is an hour") << "*A20000"
                                            << "0:0:0"
                                            << "m60 hide" << QStringList{c + "3600000", c + "end"};
        QTest::newRow("return closes") << "*A20000"
                                       << "0:0:0"
                                       << "type:s:3 Return" << QStringList{c + "3000", c + "end"};
        // A silence item directly before the button's clip is read back into the boxes: 2500 ms
        // shows as 0 min, 2 s, 500 ms.
        QTest::newRow("silence before") << "S2500 *A20000"
                                        << "0:2:500"
                                        << "hide" << QStringList();
        // 4530250 ms splits into 75 × 60000 + 30 × 1000 + 250, shown as 75:30:250. Setting the
        // seconds to 31 sends 4500000 + 31000 + 250 = 4531250.
        QTest::newRow("silence of more than an hour")
            << "S4530250 *A20000"
            << "75:30:250"
            << "s31 hide" << QStringList{c + "4531250", c + "end"};
        // A silence placed after the clip does not count, so the boxes show zero.
        QTest::newRow("first on its track") << "*A20000 S1000"
                                            << "0:0:0"
                                            << "hide" << QStringList();
        // A silence separated from the clip by other music does not count either.
        QTest::newRow("after music") << "S1000 A5000 *A20000"
                                     << "0:0:0"
                                     << "hide" << QStringList();
        // With no clip the button still sends requests, with an empty uuid.
        QTest::newRow("without a clip") << ""
                                        << "0:0:0"
                                        << "s1 hide" << QStringList{c + "1000", c + "end"};
        // Once the button is deleted, a later box change reaches no recorder.
        QTest::newRow("deleted while open") << "*A20000"
                                            << "0:0:0"
                                            << "delete s4" << QStringList();
    }

    // Each token in the row becomes one audio clip placed at the current end of the audio track,
    // so the clips lie end to end. "S" uses the silence item and any other letter the music item.
    // The digits give the length in ms, and "*" marks the clip the button is given.
    void silence()
    {
        QFETCH(QString, row);
        QFETCH(QString, ops);
        TileBoard board;
        // Silences take the length they are given.
        DocTest::addToLibrary(board.doc.data(),
                              {DocTest::item(Enums::AudioClip, TileBoard::silenceUuid())});
        QString clipUuid;
        for (QString token : row.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool own = token.startsWith(QLatin1Char('*'));
            if (own)
                token.remove(0, 1);
            const bool silence = token.startsWith(QLatin1Char('S'));
            const QString uuid = board.doc->addClip(
                Enums::AudioClip, board.audioTrack,
                silence ? TileBoard::silenceUuid() : QStringLiteral("{audio}"),
                board.trackEnd(board.audioTrack), Time::fromMsec(token.mid(1).toLongLong()));
            QVERIFY(!uuid.isEmpty());
            if (own)
                clipUuid = uuid;
        }

        const QPointer<AudioSilencePopupButton> button =
            new AudioSilencePopupButton(1007, ":/svg/offset.svg", &board.window);
        static_cast<QWidget *>(button)->setGeometry(400, 300, 40, 40);
        // No "*" token means the button gets a null clip, which the "without a clip" row relies
        // on.
        button->setDocClip(board.doc.data(), clipUuid.isEmpty() ? QSharedPointer<DocClip>()
                                                                : board.doc->clip(clipUuid));
        QVERIFY(board.show());
        Recorder requests;
        requests.follow(button.data());

        AudioSilencePopup *popup = AudioSilencePopup::instance();
        auto *minutes = popup->findChild<VorSpinBox *>(QStringLiteral("MinutesBox"));
        auto *seconds = popup->findChild<VorSpinBox *>(QStringLiteral("SecondsBox"));
        auto *msecs = popup->findChild<VorSpinBox *>(QStringLiteral("MillisecondsBox"));
        QVERIFY(minutes && seconds && msecs);
        // The millisecond box steps by 33.
        QCOMPARE(msecs->singleStep(), 33);
        button->setChecked(true);
        QTRY_VERIFY(popup->isVisible());
        // The popup records which button opened it; the checks at the end expect that link to be
        // cleared again on close.
        QCOMPARE(popup->button(), button);
        QTEST(QStringLiteral("%1:%2:%3")
                  .arg(minutes->value())
                  .arg(seconds->value())
                  .arg(msecs->value()),
              "shown");
        // Opening alone must send no request.
        QVERIFY(requests.log.isEmpty());

        // "m" and "s" pick the minutes and seconds boxes; any other name, "x" in the rows, picks
        // the millisecond box.
        const auto boxOf = [&](const QString &name) -> VorSpinBox * {
            return name == QLatin1String("m")   ? minutes
                   : name == QLatin1String("s") ? seconds
                                                : msecs;
        };
        // Starts at the minutes box, so a "Return" before any typing goes there.
        VorSpinBox *lastTyped = minutes;
        for (const QString &op : ops.split(QLatin1Char(' '))) {
            if (op == QLatin1String("hide")) {
                popup->hide();
            } else if (op == QLatin1String("delete")) {
                delete button.data();
            } else if (op == QLatin1String("Return")) {
                QTest::keyClick(lastTyped, Qt::Key_Return);
            } else if (op.startsWith(QLatin1String("type:"))) {
                // For "type:s:5", section 1 is the box name "s" and section 2 onward is the text
                // "5".
                lastTyped = boxOf(op.section(QLatin1Char(':'), 1, 1));
                typeInto(lastTyped, op.section(QLatin1Char(':'), 2));
            } else {
                // A bare op such as "x33" sets the millisecond box to 33 directly, without typing.
                boxOf(op.left(1))->setValue(op.mid(1).toInt());
            }
        }
        // Every row must end with the popup closed, whether by hide, by Return, or by deleting its
        // button.
        QTRY_VERIFY(!popup->isVisible());
        QFETCH(QStringList, expected);
        // replaceInStrings changes the fetched list in place before comparing.
        QCOMPARE(requests.log, expected.replaceInStrings(QStringLiteral("@"), clipUuid));
        // The QPointer is null if the row deleted the button; otherwise closing must uncheck it
        // and detach it from the popup.
        if (button) {
            QVERIFY(!button->isChecked());
            QVERIFY(!popup->button());
        }
    }

    // The request names the button's clip, and is empty without one.
    void silenceNamesTheClip()
    {
        TileBoard board;
        // A 20 s music clip, the only clip the button knows.
        const QString music = board.add(QStringLiteral("A"), 20);
        AudioSilencePopupButton button(1007, ":/svg/offset.svg", &board.window);
        button.setDocClip(board.doc.data(), board.doc->clip(music));
        QVERIFY(board.show());
        Recorder requests;
        requests.follow(&button);
        button.setChecked(true);
        QTRY_VERIFY(AudioSilencePopup::instance()->isVisible());
        // One second set directly, giving 1000 ms, followed by the "end" sent on hide; both
        // entries carry the music uuid.
        AudioSilencePopup::instance()->findChild<VorSpinBox *>("SecondsBox")->setValue(1);
        AudioSilencePopup::instance()->hide();
        QCOMPARE(requests.log, (QStringList{music + "|AudioSilenceDurationHelper|1000",
                                            music + "|AudioSilenceDurationHelper|end"}));
    }

    // Buttons: "<preset><orientation>", presets by number, orientation h or v; the popup opens
    // for each in turn and the last one is clicked on. Click: a preset number, "all" or "".
    void crop_data()
    {
        // Columns: the buttons to create, what to click, whether the apply-to-all item is shown
        // and its text, the signals expected, the stored default preset afterward, and the
        // BlackBars item's icon. The rows use presets 0 to 3; crop() sets the default to
        // RemoveBlackBars, so a storedDefault of 2 means the click left the default alone.
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("click");
        QTest::addColumn<bool>("applyShown");
        QTest::addColumn<QString>("applyText");
        QTest::addColumn<QStringList>("signalsSent");
        QTest::addColumn<int>("storedDefault");
        QTest::addColumn<QString>("barIcon");

        const QString h = QStringLiteral(":/svg/crop-preset-blackbars-horz.svg");
        const QString v = QStringLiteral(":/svg/crop-preset-blackbars-vert.svg");
        // With a custom preset the apply-to-all item is hidden and only the preset items show.
        QTest::newRow("custom shows the presets only")
            << QStringList{"3h"} << "" << false << "" << QStringList() << 2 << h;
        // Clicking custom while custom is already current still emits the preset.
        QTest::newRow("custom again still reports custom")
            << QStringList{"3h"} << "3" << false << "" << QStringList{"preset 3"} << 2 << h;
        // Choosing blurred bars stores preset 1 as the default.
        QTest::newRow("blurred bars become the default")
            << QStringList{"0h"} << "1" << true << "Apply \"Black bars\" to all"
            << QStringList{"preset 1"} << 1 << h;
        // Clicking the already checked preset sends nothing, and the popup stays open.
        QTest::newRow("the checked preset does nothing")
            << QStringList{"0h"} << "0" << true << "Apply \"Black bars\" to all" << QStringList()
            << 2 << h;
        // A vertical button turns the BlackBars item's icon to the vertical one.
        QTest::newRow("custom from a preset")
            << QStringList{"1v"} << "3" << true << "Apply \"Blurred bars\" to all"
            << QStringList{"preset 3"} << 2 << v;
        // Apply to all sends "all 1" and also stores 1 as the default.
        QTest::newRow("apply to all")
            << QStringList{"1h"} << "all" << true << "Apply \"Blurred bars\" to all"
            << QStringList{"all 1"} << 1 << h;
        // When two buttons open the popup in turn, the last one decides the checked item, the text
        // and the icon orientation.
        QTest::newRow("last button shown decides the bars")
            << QStringList{"0h", "2v"} << "" << true << "Apply \"Remove black bars\" to all"
            << QStringList() << 2 << v;
        // After the button is deleted, a preset click only closes the popup: no signal is sent and
        // the default is unchanged.
        QTest::newRow("button deleted while open")
            << QStringList{"0h"} << "delete 1" << true << "Apply \"Black bars\" to all"
            << QStringList() << 2 << h;
        // Going from vertical back to horizontal restores the horizontal icon.
        QTest::newRow("and back") << QStringList{"2v", "0h"} << "" << true
                                  << "Apply \"Black bars\" to all" << QStringList() << 2 << h;
    }

    // The default preset lives in the settings instance across rows, so it is reset before each
    // one.
    void crop()
    {
        QFETCH(QStringList, buttons);
        QFETCH(QString, click);
        SettingsProvider *settings = SettingsProvider::instance();
        QVERIFY(settings);
        settings->set_defCropPreset(CropLogic::CropPreset::RemoveBlackBars);

        QWidget window;
        window.resize(400, 300);
        QStringList sent;
        CropPopupButton *last = nullptr;
        // The buttons are placed 60 px apart from x = 10, so each click lands on its own button.
        int x = 10;
        for (const QString &spec : buttons) {
            auto *button = new CropPopupButton(&window);
            button->move(x, 10);
            x += 60;
            // The first character is the preset number; an "h" ending means horizontal, anything
            // else vertical.
            button->setPreset(CropLogic::CropPreset(spec.left(1).toInt()),
                              spec.endsWith(QLatin1Char('h')) ? Qt::Horizontal : Qt::Vertical);
            // The lambdas capture sent by reference, and the button is their context, so a deleted
            // button's connections are gone.
            connect(button, &CropPopupButton::presetClicked, button,
                    [&sent](CropLogic::CropPreset p) {
                        sent << QStringLiteral("preset %1").arg(int(p));
                    });
            connect(
                button, &CropPopupButton::applyToAllClicked, button,
                [&sent](CropLogic::CropPreset p) { sent << QStringLiteral("all %1").arg(int(p)); });
            last = button;
        }
        window.show();
        // The window system's activation of the window closes an open popup: on a loaded
        // machine it can come after the first click, so the clicks wait for it.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, TestWaits::kCeilingMs));
        CropPopup *popup = CropPopup::instance();
        // The popup is hidden before each click, so the visibility wait proves that this click
        // opened it. The comparison after the loop requires the last button created to be the last
        // one clicked.
        for (CropPopupButton *button : window.findChildren<CropPopupButton *>()) {
            popup->hide();
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(popup->isVisible());
            QTRY_COMPARE(popup->button(), button);
        }
        QCOMPARE(popup->button(), last);
        // Of the four preset items, exactly the one matching the last button's preset is checked.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(popup->item(CropLogic::CropPreset(i))->isChecked(), int(last->preset()) == i);
        QTEST(popup->applyToAllItem()->isVisible(), "applyShown");
        // The text is compared only when the item is visible, matching rows that leave applyText
        // empty.
        if (popup->applyToAllItem()->isVisible())
            QTEST(popup->applyToAllItem()->text(), "applyText");
        QTEST(popup->item(CropLogic::CropPreset::BlackBars)->icon().path(), "barIcon");
        QCOMPARE(popup->item(CropLogic::CropPreset::RemoveBlackBars)->icon().path(),
                 QStringLiteral(":/svg/crop-preset-removebars.svg"));

        // "delete 1": mid(7) leaves "1", the preset item clicked after the button is gone.
        if (click.startsWith(QLatin1String("delete "))) {
            delete last;
            QTest::mouseClick(popup->item(CropLogic::CropPreset(click.mid(7).toInt())),
                              Qt::LeftButton);
            QTRY_VERIFY(!popup->isVisible());
            QVERIFY(!popup->button());
            QCOMPARE(sent, QStringList());
            QTEST(int(settings->get_defCropPreset()), "storedDefault");
            return;
        }
        if (click == QLatin1String("all"))
            QTest::mouseClick(popup->applyToAllItem(), Qt::LeftButton);
        else if (!click.isEmpty())
            QTest::mouseClick(popup->item(CropLogic::CropPreset(click.toInt())), Qt::LeftButton);
        QFETCH(QStringList, signalsSent);
        // An expected signal means the click also closed the popup.
        if (!signalsSent.isEmpty()) {
            QTRY_COMPARE(sent, signalsSent);
            QVERIFY(!popup->isVisible());
        } else {
            // A turn of the event loop for a toggle that must not come.
            QTest::qWait(50);
            QCOMPARE(sent, QStringList());
            QVERIFY(popup->isVisible());
        }
        QTEST(int(settings->get_defCropPreset()), "storedDefault");
    }

    // Clip length in ms (0: no clip); operations: "q<n>" the quick item, "type:<text>", "Return",
    // "Escape", "all", "hide", "delete".
    void duration_data()
    {
        // Columns: the clip length in ms, the operations, which quick item (1 to 5) is checked on
        // open (0 for none), the box text on open, and the expected requests.
        QTest::addColumn<int>("clipMs");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<int>("checkedItem");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QStringList>("expected");

        const QString c = QStringLiteral("@|ClipDuration|");
        // A 3 s clip checks quick item 3 and shows "3.0"; clicking the 5 s item sends 5000.
        QTest::newRow("quick item") << 3000 << "q5" << 3 << "3.0" << QStringList{c + "5000"};
        // 2.5 typed and confirmed with Return sends 2500.
        QTest::newRow("typed and Return")
            << 3000 << "type:2.5 Return" << 3 << "3.0" << QStringList{c + "2500"};
        // Escape drops the typed value and sends nothing.
        QTest::newRow("typed and Escape") << 3000 << "type:4 Escape" << 3 << "3.0" << QStringList();
        // Confirming the clip's own length sends nothing.
        QTest::newRow("unchanged") << 3000 << "type:3 Return" << 3 << "3.0" << QStringList();
        QTest::newRow("hidden without a change") << 3000 << "hide" << 3 << "3.0" << QStringList();
        // Apply to all sends the typed 4 s with an empty uuid.
        QTest::newRow("apply to all")
            << 3000 << "type:4 all" << 3 << "3.0" << QStringList{"|ClipDuration|4000"};
        // 7.5 s matches no quick item, so none is checked; a quick click still sends its length.
        QTest::newRow("no quick item for other lengths")
            << 7500 << "q2" << 0 << "7.5" << QStringList{c + "2000"};
        // 0 is below the box's least value of 1, and nothing is sent.
        QTest::newRow("below the least") << 3000 << "type:0 Return" << 3 << "3.0" << QStringList();
        // The row expects 99000: of "999", the box ends up holding 99, which is sent as 99 s.
        QTest::newRow("above the most")
            << 3000 << "type:999 Return" << 3 << "3.0" << QStringList{c + "99000"};
        // 300 s, the box's most, is accepted and sent as 300000.
        QTest::newRow("the most") << 3000 << "type:300 Return" << 3 << "3.0"
                                  << QStringList{c + "300000"};
        // Without a clip the box shows its minimum, 1.0, and a quick click sends nothing.
        QTest::newRow("without a clip") << 0 << "q5" << 0 << "1.0" << QStringList();
        QTest::newRow("deleted while open") << 3000 << "delete q5" << 3 << "3.0" << QStringList();
        QTest::newRow("deleted, apply to all")
            << 3000 << "delete all" << 3 << "3.0" << QStringList();
    }

    // A positive length adds a photo tile of clipMs / 1000.0 seconds; for example 7500 gives 7.5.
    void duration()
    {
        QFETCH(int, clipMs);
        QFETCH(QString, ops);
        TileBoard board;
        QString uuid;
        if (clipMs > 0)
            uuid = board.add(QStringLiteral("P"), clipMs / 1000.0);
        const QPointer<DurationPopupButton> button =
            new DurationPopupButton(1007, ":/svg/duration.svg", &board.window);
        static_cast<QWidget *>(button)->setGeometry(400, 300, 40, 40);
        // This button takes only the clip, with no document, unlike the other three.
        button->setDocClip(uuid.isEmpty() ? QSharedPointer<DocClip>() : board.doc->clip(uuid));
        QVERIFY(board.show());
        Recorder requests;
        requests.follow(button.data());

        DurationPopup *popup = DurationPopup::instance();
        auto *box = popup->findChild<VorDoubleSpinBox *>(QStringLiteral("DurationBox"));
        QVERIFY(box);
        QCOMPARE(box->minimum(), 1.0);
        QCOMPARE(box->maximum(), 300.0);
        QCOMPARE(box->singleStep(), 0.5);
        button->setChecked(true);
        QTRY_VERIFY(popup->isVisible());
        int checked = 0;
        // The five quick items are named QuickDuration1 to QuickDuration5 and labelled "1 sec" to
        // "5 sec". The compare against 0 before recording fails the test if two items are checked.
        for (int i = 1; i <= 5; ++i) {
            auto *item = popup->findChild<VorButton *>(QStringLiteral("QuickDuration%1").arg(i));
            QVERIFY(item);
            QCOMPARE(item->text(), QStringLiteral("%1 sec").arg(i));
            if (item->isChecked()) {
                QCOMPARE(checked, 0);
                checked = i;
            }
        }
        QTEST(checked, "checkedItem");
        QTEST(box->text(), "boxText");
        auto *apply = popup->findChild<VorButton *>(QStringLiteral("ApplyDurationToAll"));
        QCOMPARE(apply->text(), QStringLiteral("Apply to all"));

        for (const QString &op : ops.split(QLatin1Char(' '))) {
            if (op == QLatin1String("hide")) {
                popup->hide();
            } else if (op == QLatin1String("delete")) {
                delete button.data();
            } else if (op == QLatin1String("Return")) {
                QTest::keyClick(box, Qt::Key_Return);
            } else if (op == QLatin1String("Escape")) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (op == QLatin1String("all")) {
                QTest::mouseClick(apply, Qt::LeftButton);
            } else if (op.startsWith(QLatin1String("type:"))) {
                // Everything after "type:" is typed into the box.
                typeInto(box, op.mid(5));
            } else if (op.startsWith(QLatin1Char('q'))) {
                // "q5" clicks the item named QuickDuration5.
                QTest::mouseClick(
                    popup->findChild<VorButton *>(QStringLiteral("QuickDuration") + op.mid(1)),
                    Qt::LeftButton);
            }
        }
        QTRY_VERIFY(!popup->isVisible());
        QFETCH(QStringList, expected);
        QCOMPARE(requests.log, expected.replaceInStrings(QStringLiteral("@"), uuid));
        if (button)
            QVERIFY(!button->isChecked());
        // The popup must let go of its button even when the button was deleted.
        QVERIFY(!popup->button());
    }

    // Uses the popup's default repositories. The no-motion and random entries come first, followed
    // by the motions, pan-left among them.
    void motionPopupLists()
    {
        MotionPopup *popup = MotionPopup::instance();
        const QStringList uuids = popup->itemUuids();
        QVERIFY(uuids.size() > 3);
        QCOMPARE(uuids.at(0), MotionPopup::noMotionUuid());
        QCOMPARE(uuids.at(1), MotionPopup::randomMotionUuid());
        QVERIFY(uuids.contains(kPanLeft));
        QCOMPARE(popup->item(kPanLeft)->text(), QStringLiteral("Pan left"));
        QCOMPARE(popup->item(MotionPopup::noMotionUuid())->text(), QStringLiteral("No effect"));
        // The filters of the effects repository are not motions.
        QVERIFY(!uuids.contains(QStringLiteral("{16F3B270-7C5E-40FD-854C-97C6015967DC}")));
        // Column: no motion, random, delimiter, the motions, delimiter, apply to all.
        QBoxLayout *column = popup->contentLayout();
        // The content column holds one widget per uuid plus three more: two delimiters and the
        // apply-to-all item.
        QCOMPARE(column->count(), uuids.size() + 3);
        // Index 2 is the delimiter right after the no-motion and random entries.
        QVERIFY(dynamic_cast<VorDelimiter *>(column->itemAt(2)->widget()));
        QVERIFY(dynamic_cast<VorDelimiter *>(column->itemAt(column->count() - 2)->widget()));
        QCOMPARE(column->itemAt(column->count() - 1)->widget(), popup->applyToAllItem());
        QCOMPARE(popup->applyToAllItem()->icon().path(),
                 QStringLiteral(":/svg/transition-icon-applytoall.svg"));

        // The icon path comes from the uuid; an unknown or empty uuid gives an empty path.
        QCOMPARE(MotionPopup::motionIconPath(kPanLeft), kPanLeftIcon);
        QCOMPARE(MotionPopup::motionIconPath(QStringLiteral("{unknown}")), QString());
        QCOMPARE(MotionPopup::motionIconPath(QString()), QString());
    }

    // Swaps in the test repository, reloads, and restores the default factory and list before
    // comparing. A failing compare therefore cannot leave the shared popup filled with the test
    // items.
    void motionEffectWithoutTitle()
    {
        MotionPopup *popup = MotionPopup::instance();
        MotionPopup::setRepositoryFactory(
            [] { return std::unique_ptr<BaseMediaRepository>(new UntitledMotionRepository); });
        MessageCapture capture;
        popup->reloadMotionEffects();
        MotionPopup::setRepositoryFactory(nullptr);
        const QStringList uuids = popup->itemUuids();
        // Copied before the second reload, so only warnings raised while loading the untitled item
        // are compared.
        const QStringList warnings = capture.warnings;
        popup->reloadMotionEffects();
        QCOMPARE(uuids, (QStringList{MotionPopup::noMotionUuid(), QStringLiteral("{untitled}")}));
        QCOMPARE(warnings, QStringList{QStringLiteral("Check effects translations")});
        // After the default reload the pan-left motion is back at index 2, after no motion and
        // random.
        QCOMPARE(popup->itemUuids().value(2),
                 QStringLiteral("{1B0D2D91-2717-4C1B-953F-E589F74FE762}"));
    }

    // Clip's motion: "none" (no entry), "no effect", "random", "pan" (its private clip) or
    // "missing" (a private clip that is gone). Click: an effect uuid, "all" or "delete".
    void motion_data()
    {
        // Columns: the photo's motion state, the click, the single item expected checked on open,
        // the apply-to-all text, the expected requests, and whether the popup should still be open
        // after the click.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("applyText");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("stillOpen");

        const QString none = MotionPopup::noMotionUuid();
        const QString random = MotionPopup::randomMotionUuid();
        const QString m = QStringLiteral("@|MotionEffects|");
        // A photo with no MotionEffects entry opens with "No effect" checked, and picking pan-left
        // sends its uuid.
        QTest::newRow("photo without motion chooses one")
            << "none" << kPanLeft << none << "Apply \"No effect\" to all"
            << QStringList{m + kPanLeft} << false;
        // Clicking random while random is current still sends a request.
        QTest::newRow("random again") << "random" << random << random << "Apply \"Random\" to all"
                                      << QStringList{m + random} << false;
        QTest::newRow("random from an effect")
            << "pan" << random << kPanLeft << "Apply \"Pan left\" to all" << QStringList{m + random}
            << false;
        // Clicking the checked "No effect" item sends nothing and leaves the popup open.
        QTest::newRow("checked no effect does nothing")
            << "no effect" << none << none << "Apply \"No effect\" to all" << QStringList() << true;
        // Apply to all sends the checked motion with an empty clip uuid.
        QTest::newRow("random to all") << "random"
                                       << "all" << random << "Apply \"Random\" to all"
                                       << QStringList{"|MotionEffects|" + random} << false;
        QTest::newRow("nothing to all") << "none"
                                        << "all" << none << "Apply \"No effect\" to all"
                                        << QStringList{"|MotionEffects|" + none} << false;
        // A stored uuid whose private clip is gone opens as "No effect" and warns once.
        QTest::newRow("missing private clip reads as none")
            << "missing" << kPanLeft << none << "Apply \"No effect\" to all"
            << QStringList{m + kPanLeft} << false;
        // After the button is deleted, clicking pan-left sends nothing but the popup still closes.
        QTest::newRow("deleted while open")
            << "none"
            << "delete" << none << "Apply \"No effect\" to all" << QStringList() << false;
    }

    // "no effect" stores the no-motion uuid, and "missing" stores a uuid with no clip. "random"
    // and "pan" add a 5 s private effect clip at 5 s and store that clip's uuid, so the button
    // must resolve the clip back to its effect.
    void motion()
    {
        QFETCH(QString, state);
        QFETCH(QString, click);
        TileBoard board;
        addMotionsToLibrary(board);
        const QString photo = board.add(QStringLiteral("P"), 5);
        if (state != QLatin1String("none")) {
            QString entry = MotionPopup::noMotionUuid();
            if (state == QLatin1String("random") || state == QLatin1String("pan"))
                entry = board.doc->addClip(
                    Enums::EffectClip, board.row,
                    state == QLatin1String("pan") ? kPanLeft : MotionPopup::randomMotionUuid(),
                    DocTest::sec(5), DocTest::sec(5));
            else if (state == QLatin1String("missing"))
                entry = QStringLiteral("{gone}");
            board.doc->setClipProperty(photo, QStringLiteral("MotionEffects"), QStringList{entry});
        }
        const QPointer<MotionPopupButton> button =
            new MotionPopupButton(1007, ":/svg/motion-toolbar-20.svg", &board.window);
        static_cast<QWidget *>(button)->setGeometry(400, 300, 40, 40);
        button->setDocClip(board.doc.data(), board.doc->clip(photo));
        QVERIFY(board.show());
        Recorder requests;
        requests.follow(button.data());

        // The capture starts before opening, so an inconsistency found while the popup reads the
        // clip is counted.
        MessageCapture capture;
        MotionPopup *popup = MotionPopup::instance();
        button->setChecked(true);
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(capture.warnings.filter("Private motion clip inconsistence found!").size(),
                 state == QLatin1String("missing") ? 1 : 0);
        // Collected over every listed item, so the compare also fails if more than one item is
        // checked.
        QStringList checkedUuids;
        for (const QString &uuid : popup->itemUuids()) {
            if (popup->item(uuid)->isChecked())
                checkedUuids << uuid;
        }
        QFETCH(QString, checked);
        QCOMPARE(checkedUuids, QStringList{checked});
        QTEST(popup->applyToAllItem()->text(), "applyText");

        if (click == QLatin1String("delete")) {
            delete button.data();
            QTest::mouseClick(popup->item(kPanLeft), Qt::LeftButton);
        } else if (click == QLatin1String("all")) {
            QTest::mouseClick(popup->applyToAllItem(), Qt::LeftButton);
        } else {
            QTest::mouseClick(popup->item(click), Qt::LeftButton);
        }
        QFETCH(bool, stillOpen);
        // For a click that must not close the popup, it waits a turn, checks the popup is still
        // open, then hides it so the shared wait below passes.
        if (stillOpen) {
            QTest::qWait(50);
            QVERIFY(popup->isVisible());
            popup->hide();
        }
        QTRY_VERIFY(!popup->isVisible());
        QFETCH(QStringList, expected);
        QCOMPARE(requests.log, expected.replaceInStrings(QStringLiteral("@"), photo));
        // After random is chosen, its item is still checked once the popup has closed.
        if (click == MotionPopup::randomMotionUuid())
            QVERIFY(popup->item(click)->isChecked());
        if (button)
            QVERIFY(!button->isChecked());
        QVERIFY(!popup->button());
    }

    // Each popup's request through the storyboard's commands is one undo step, and the tile's
    // badge shows the result.
    void throughTheStoryboard_data()
    {
        QTest::addColumn<QString>("popup");
        QTest::newRow("silence") << "silence";
        QTest::newRow("duration") << "duration";
        QTest::newRow("motion") << "motion";
        QTest::newRow("crop") << "crop";
    }

    // Each row starts from a cleared undo stack and a snapshot. It drives one popup, expects
    // exactly one undo entry, and checks that undoing it restores the snapshot. The crop row sets
    // a 4:3 aspect ratio before the clips are added.
    void throughTheStoryboard()
    {
        QFETCH(QString, popup);
        TileBoard board;
        addMotionsToLibrary(board);
        if (popup == QLatin1String("crop"))
            board.doc->changeAspectRatio(4.0 / 3.0);
        const QString photo = board.add(QStringLiteral("P"), 3);
        const QString video = board.add(QStringLiteral("V"));
        const QString music = board.add(QStringLiteral("A"), 20);
        board.doc->undoStack()->clear();
        const auto before = board.snapshot();
        // Adapts the buttons' and tiles' request signal to dispatch, so requests run the
        // storyboard's commands.
        const auto forward = [&board](const QString &uuid, const QString &key,
                                      const QVariant &value) { dispatch(board, uuid, key, value); };

        if (popup == QLatin1String("silence")) {
            auto *button = new AudioSilencePopupButton(1007, ":/svg/offset.svg", &board.window);
            static_cast<QWidget *>(button)->setGeometry(400, 300, 40, 40);
            button->setDocClip(board.doc.data(), board.doc->clip(music));
            connect(button, &AudioSilencePopupButton::changeClipPropertyRequest, button, forward);
            QVERIFY(board.show());
            button->setChecked(true);
            QTRY_VERIFY(AudioSilencePopup::instance()->isVisible());
            auto *seconds = AudioSilencePopup::instance()->findChild<VorSpinBox *>("SecondsBox");
            // Two values typed during one open popup: the silence change stays active between them
            // and ends only when Return closes the popup.
            typeInto(seconds, QStringLiteral("2"));
            typeInto(seconds, QStringLiteral("4"));
            QVERIFY(board.commands.isAudioSilenceChangeActive());
            QTest::keyClick(seconds, Qt::Key_Return);
            QTRY_VERIFY(!AudioSilencePopup::instance()->isVisible());
            QVERIFY(!board.commands.isAudioSilenceChangeActive());
            // The last value typed, 4 s, decides: the music ends up at position 4 s.
            QCOMPARE(board.doc->clip(music)->position(), DocTest::sec(4));
            // Opened again, the popup shows what the storyboard made.
            QCOMPARE(button->silenceLength(), DocTest::sec(4));
        } else if (popup == QLatin1String("duration")) {
            // The duration badge is the tile's own child, so the tile's request signal is the one
            // forwarded.
            SimpleTimelineClipWidget *tile = board.tile(photo);
            connect(tile, &SimpleTimelineClipWidget::changeClipPropertyRequest, tile, forward);
            QVERIFY(board.show());
            auto *badge = tile->findChild<DurationPopupButton *>();
            QVERIFY(badge);
            QTest::mouseClick(badge, Qt::LeftButton);
            QTRY_VERIFY(DurationPopup::instance()->isVisible());
            QTest::mouseClick(DurationPopup::instance()->findChild<VorButton *>("QuickDuration5"),
                              Qt::LeftButton);
            QTRY_VERIFY(!DurationPopup::instance()->isVisible());
            QCOMPARE(board.doc->clip(photo)->duration(), DocTest::sec(5));
            // The test itself tells the tile about the property change, and the badge then shows
            // the new length as text.
            tile->onClipPropertyChanged(QStringLiteral("ClipDuration"),
                                        QVariant::fromValue(DocTest::sec(5)));
            QTRY_COMPARE(badge->text(), DocTest::sec(5).toString());
        } else if (popup == QLatin1String("motion")) {
            auto *button =
                new MotionPopupButton(1007, ":/svg/motion-toolbar-20.svg", &board.window);
            static_cast<QWidget *>(button)->setGeometry(400, 300, 40, 40);
            button->setDocClip(board.doc.data(), board.doc->clip(photo));
            connect(button, &MotionPopupButton::changeClipPropertyRequest, button, forward);
            SimpleTimelineClipWidget *tile = board.tile(photo);
            QVERIFY(board.show());
            button->setChecked(true);
            QTRY_VERIFY(MotionPopup::instance()->isVisible());
            QTest::mouseClick(MotionPopup::instance()->item(kPanLeft), Qt::LeftButton);
            QTRY_VERIFY(!MotionPopup::instance()->isVisible());
            // The button reads its motion through the document, so it reports pan-left without
            // being told of the change.
            QCOMPARE(button->motionUuid(), kPanLeft);
            // The storyboard hands the tile its clip's changes.
            tile->onClipPropertyChanged(
                QStringLiteral("MotionEffects"),
                board.doc->clip(photo)->property(QStringLiteral("MotionEffects")));
            auto *badge = tile->findChild<MotionPopupButton *>();
            QVERIFY(badge);
            QCOMPARE(badge->motionUuid(), kPanLeft);
            QCOMPARE(badge->icon().path(), kPanLeftIcon);
        } else {
            // Here the crop badge inside the video tile is clicked, and no dispatch connection is
            // made. The test waits for the undo stack to reach one entry and for the clip's stored
            // preset to match.
            SimpleTimelineClipWidget *tile = board.tile(video);
            QVERIFY(board.show());
            auto *badge = tile->findChild<CropPopupButton *>();
            QVERIFY(badge);
            QTest::mouseClick(badge, Qt::LeftButton);
            QTRY_VERIFY(CropPopup::instance()->isVisible());
            // Another preset than the clip's: the checked one cannot be chosen again.
            const CropLogic::CropPreset target =
                badge->preset() == CropLogic::CropPreset::BlurredBars
                    ? CropLogic::CropPreset::BlackBars
                    : CropLogic::CropPreset::BlurredBars;
            QTest::mouseClick(CropPopup::instance()->item(target), Qt::LeftButton);
            QTRY_VERIFY(!CropPopup::instance()->isVisible());
            QTRY_COMPARE(board.doc->undoStack()->count(), 1);
            // The clip's crop info, read against the document's aspect ratio, must hold the preset
            // that was clicked.
            QCOMPARE(CropLogic::readInfo(board.doc->clip(video), board.doc->aspectRatio()).preset,
                     target);
            // After the tile hears of the frame scale change, the badge's preset and tooltip
            // follow it.
            tile->onClipPropertyChanged(
                ClipProperties::FrameScaleStrategy,
                board.doc->clip(video)->property(ClipProperties::FrameScaleStrategy));
            QCOMPARE(badge->preset(), target);
            QCOMPARE(badge->toolTip(),
                     QStringLiteral("Current size: %1").arg(CropPopup::presetName(target)));
        }
        // Exactly one undo step for every popup, and undoing it brings the board back to the
        // snapshot.
        QCOMPARE(board.doc->undoStack()->count(), 1);
        board.doc->undoStack()->undo();
        QCOMPARE(board.snapshot(), before);
    }

    // A sheet of the four popups, under the build folder, to look at.
    void sheet()
    {
        // Opens each popup from its own button and grabs an image of it: silence, duration, crop
        // in both orientations, then motion. The grabs are laid side by side in one image.
        TileBoard board;
        const QString photo = board.add(QStringLiteral("P"), 3);
        const QString music = board.add(QStringLiteral("A"), 20);
        QVERIFY(board.show());
        QList<QPixmap> shots;

        auto *silence = new AudioSilencePopupButton(1007, ":/svg/offset.svg", &board.window);
        static_cast<QWidget *>(silence)->setGeometry(100, 300, 40, 40);
        silence->setDocClip(board.doc.data(), board.doc->clip(music));
        silence->setChecked(true);
        QTRY_VERIFY(AudioSilencePopup::instance()->isVisible());
        shots << AudioSilencePopup::instance()->grab();
        AudioSilencePopup::instance()->hide();

        auto *duration = new DurationPopupButton(1007, ":/svg/duration.svg", &board.window);
        static_cast<QWidget *>(duration)->setGeometry(200, 300, 40, 40);
        duration->setDocClip(board.doc->clip(photo));
        duration->setChecked(true);
        QTRY_VERIFY(DurationPopup::instance()->isVisible());
        shots << DurationPopup::instance()->grab();
        DurationPopup::instance()->hide();

        // One crop button per orientation, both at the same spot, so the sheet shows both icon
        // sets.
        for (const int orientation : {int(Qt::Horizontal), int(Qt::Vertical)}) {
            auto *crop = new CropPopupButton(&board.window);
            crop->move(300, 300);
            crop->setPreset(CropLogic::CropPreset::BlurredBars, orientation);
            crop->show();
            QTest::mouseClick(crop, Qt::LeftButton);
            QTRY_VERIFY(CropPopup::instance()->isVisible());
            QTRY_COMPARE(CropPopup::instance()->button(), crop);
            shots << CropPopup::instance()->grab();
            CropPopup::instance()->hide();
        }

        auto *motion = new MotionPopupButton(1007, ":/svg/motion-toolbar-20.svg", &board.window);
        static_cast<QWidget *>(motion)->setGeometry(400, 300, 40, 40);
        motion->setDocClip(board.doc.data(), board.doc->clip(photo));
        motion->setChecked(true);
        QTRY_VERIFY(MotionPopup::instance()->isVisible());
        shots << MotionPopup::instance()->grab();
        MotionPopup::instance()->hide();

        // The first grab's device pixel ratio is used for the whole sheet, with sizes kept in
        // logical pixels.
        const double ratio = shots.first().devicePixelRatio();
        int width = 0;
        int height = 0;
        // Each grab adds its logical width plus a 10 px gap, and the height is the tallest grab.
        // For example, grabs 200 and 400 pixels wide at ratio 2 give (100 + 10) + (200 + 10) =
        // 320.
        for (const QPixmap &shot : qAsConst(shots)) {
            width += int(shot.width() / ratio) + 10;
            height = std::max(height, int(shot.height() / ratio));
        }
        // A 10 px margin on the right and 20 px in height, scaled by the ratio; a logical width of
        // 320 at ratio 2 gives 660 pixels.
        QImage sheet(QSize(width + 10, height + 20) * ratio, QImage::Format_ARGB32);
        sheet.setDevicePixelRatio(ratio);
        sheet.fill(QColor(0x50, 0x50, 0x50));
        QPainter painter(&sheet);
        int x = 10;
        for (const QPixmap &shot : qAsConst(shots)) {
            QVERIFY(!shot.isNull());
            // Because the sheet carries the same device pixel ratio, x and the fixed y of 10 are
            // logical positions.
            painter.drawPixmap(x, 10, shot);
            x += int(shot.width() / ratio) + 10;
        }
        painter.end();
        // The file name carries the rounded ratio, for example "popupbuttons_sheet_2x.png", so
        // sheets made at different scales sit side by side.
        const QString path = QStringLiteral("%1/popupbuttons_sheet_%2x.png")
                                 .arg(QStringLiteral(VVE_SHEET_DIR))
                                 .arg(qRound(ratio));
        QVERIFY(sheet.save(path));
        qInfo().noquote() << "Sheet written to" << path;
    }
};

int main(int argc, char **argv)
{
    // The test class and its name go to runTileTest; the moc include below provides the Q_OBJECT
    // code for the class declared in this file.
    return runTileTest<TestPopupButtons>(argc, argv, QStringLiteral("tst_popupbuttons"));
}

#include "tst_popupbuttons.moc"
