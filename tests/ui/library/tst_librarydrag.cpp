/*
 * Drives a real pointer drag of selected tiles from a media library view onto two drop rows, then
 * checks what each row received and what the drag visuals recorded. DropRow stands in for a
 * storyboard row. It accepts a drag only when every decoded library item fits its kind, shows a
 * placeholder while an accepted drag is over it, counts refusals and records dropped uuids. The
 * test needs the xcb platform, a settings provider, and RecordingDragVisuals installed as the
 * LibraryDragVisuals instance before the view starts a drag.
 */
#include "../../common/programuitestapp.h"
#include "../../common/xtestinput.h"
#include "document/mimedata.h"
#include "libraryitems.h"
#include "recordingdragvisuals.h"
#include "shared/settingsprovider.h"
#include "ui/library/librarydragvisuals.h"
#include "ui/library/medialibraryview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QtTest>

namespace {

// A row that takes library items of its kind only, as the storyboard's rows do: the graphic
// row videos, photos and colours, the audio row audio.
class DropRow : public QWidget
{
public:
    explicit DropRow(bool graphic) : m_graphic(graphic)
    {
        setAcceptDrops(true);
        setMinimumSize(200, 150);
    }
    // Uuids of the dropped items, in the order the mime data lists them.
    QStringList dropped;
    // True from an accepted drag enter until the drag leaves; a refused drag never sets it.
    bool placeholderShown = false;
    int refusals = 0;

protected:
    // Refuses when the data decodes to no items, or when any one item does not fit the row, so a
    // single mismatch refuses the whole drag. For the graphic row and a video, audio is false and
    // m_graphic true, so the item passes; for the audio row the same video gives false == false
    // and is refused.
    bool takes(const QMimeData *data) const
    {
        const QList<LibraryItemRef> items = MimeData::decodeLibraryItems(data);
        if (items.isEmpty())
            return false;
        for (const LibraryItemRef &item : items) {
            const bool audio = item.type == Enums::AudioClip;
            if (audio == m_graphic)
                return false;
        }
        return true;
    }
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (takes(event->mimeData())) {
            event->acceptProposedAction();
            placeholderShown = true;
        } else {
            // Counted so the test can tell that the drag reached this row and was turned away,
            // rather than never arriving.
            ++refusals;
            event->ignore();
        }
    }
    void dragLeaveEvent(QDragLeaveEvent *) override { placeholderShown = false; }
    void dropEvent(QDropEvent *event) override
    {
        for (const LibraryItemRef &item : MimeData::decodeLibraryItems(event->mimeData()))
            dropped.append(item.uuid);
        event->acceptProposedAction();
    }

private:
    bool m_graphic;
};

} // namespace

class tst_LibraryDrag : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void realDragOntoTheRows_data();
    void realDragOntoTheRows();

private:
    QTemporaryDir m_dir;
    RecordingDragVisuals m_visuals;
};

void tst_LibraryDrag::initTestCase()
{
    // XTestInput moves the X server's real pointer, so every other platform skips the whole test.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("A real drag needs an X server");
    QVERIFY(m_dir.isValid());
    new SettingsProvider(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat,
                         qApp);
    // Installed before any view exists, so the drag the view starts reports to the recorder.
    LibraryDragVisuals::setInstance(&m_visuals);
}

void tst_LibraryDrag::realDragOntoTheRows_data()
{
    QTest::addColumn<bool>("ontoGraphicRow");
    QTest::newRow("graphic row takes videos") << true;
    QTest::newRow("audio row refuses videos") << false;
}

void tst_LibraryDrag::realDragOntoTheRows()
{
    QFETCH(bool, ontoGraphicRow);
    // Each data row starts from a fresh recorder, because m_visuals outlives the rows and the
    // checks count resets and params from zero.
    m_visuals = RecordingDragVisuals();
    MediaLibraryModel model;
    // Rows 0 and 1 are videos and both get selected, so the drag carries two graphic items; the
    // audio row 2 stays out of it.
    fillModel(model, {video(), video(), audio()});
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *view = new MediaLibraryView(MediaLibraryView::MediaDelegate);
    view->setModel(&model);
    view->updateStyle();
    layout->addWidget(view, 1);
    auto *graphicRow = new DropRow(true);
    auto *audioRow = new DropRow(false);
    layout->addWidget(graphicRow);
    layout->addWidget(audioRow);
    window.resize(900, 400);
    window.move(0, 0);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, TestWaits::kCeilingMs));
    view->selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);

    // The drag starts on the second selected tile, yet the test expects both selected uuids to
    // arrive.
    const QPoint start = view->viewport()->mapToGlobal(view->visualRect(model.index(1, 0)).center());
    DropRow *target = ontoGraphicRow ? graphicRow : audioRow;
    const QPoint end = target->mapToGlobal(target->rect().center());
    // The drag blocks until it ends, so these are read in the callback while the pointer rests
    // over the target.
    bool placeholderWhileOver = false;
    int refusalsWhileOver = 0;
    // The drag's own loop runs these.
    XTestInput::drag(this, start, end, [&] {
        QTest::qWait(100);
        placeholderWhileOver = target->placeholderShown;
        refusalsWhileOver = target->refusals;
    });
    // The visuals are reset once when the drag ends; waiting for that keeps the checks below from
    // running before the drop is over.
    QTRY_VERIFY_WITH_TIMEOUT(m_visuals.resets == 1, TestWaits::kCeilingMs);

    QCOMPARE(m_visuals.params.size(), 1);
    // Both dragged items are videos, so the single set of parameters is graphic whichever row is
    // the target.
    QVERIFY(m_visuals.params.first().graphic);
    const QStringList uuids{model.index(0, 0).data(MediaLibraryModel::UuidRole).toString(),
                            model.index(1, 0).data(MediaLibraryModel::UuidRole).toString()};
    if (ontoGraphicRow) {
        QVERIFY(placeholderWhileOver);
        QCOMPARE(graphicRow->dropped, uuids);
        QVERIFY(m_visuals.iconEnabled.contains(true));
    } else {
        QVERIFY(!placeholderWhileOver);
        QVERIFY(refusalsWhileOver > 0);
        QVERIFY(audioRow->dropped.isEmpty());
        QVERIFY(graphicRow->dropped.isEmpty());
        // value(0, true) yields true for an empty list, so this passes only when a first icon
        // state was recorded and it was disabled.
        QCOMPARE(m_visuals.iconEnabled.value(0, true), false);
    }
}

int main(int argc, char **argv)
{
    // Runs the test class through ProgramUiTestApp under this test's name.
    return ProgramUiTestApp::exec<tst_LibraryDrag>(argc, argv, QStringLiteral("tst_librarydrag"));
}

#include "tst_librarydrag.moc"
