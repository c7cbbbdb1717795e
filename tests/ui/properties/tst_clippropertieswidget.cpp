/*
 * Drives the clip properties panel through Qt Test: its editor table, page switching and footer,
 * slider and check writes, reset, the filters and stickers pages, the crop frame feed and the clip
 * property watcher. PanelFixture owns a fresh project with a 6 s and a 30 s library video and a
 * panel whose player state, player time and clock are lambdas reading fixture fields, so a test
 * moves time by assigning those fields. FiltersFixture and StickersFixture extend it with a page
 * pointer and an owner clip, while PicturePreview builds a real player over a fixture photo for
 * the screenshot sheets. Most tests first wait until the panel follows the project and then judge
 * every document write by the undo stack's count, index and step texts. Because pages react to
 * document news after an event loop turn, results are polled with QTRY macros or qWaitFor rather
 * than read at once.
 */
#include "../../document/common/doctestsupport.h"
#include "application.h"
#include "core/core.h"
#include "core/mediaprocessor.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "messagecapture.h"
#include "programtestmain.h"
#include "repositories/effectrepository.h"
#include "repositories/mediafilerepository.h"
#include "repositories/mediafoldermodel.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "shared/logger.h"
#include "testfixtures.h"
#include "ui/library/medialibraryview.h"
#include "ui/player/player.h"
#include "ui/player/playerpiplogic.h"
#include "ui/properties/clippropertieswidget.h"
#include "ui/properties/clippropertywatcher.h"
#include "ui/properties/cropeditor.h"
#include "ui/properties/editors/durationeditor.h"
#include "ui/properties/privateeffectspage.h"
#include "ui/properties/propertyeditor.h"
#include "ui/properties/propertypage.h"
#include "ui/properties/stickerspage.h"
#include "ui/widgets/clipselectortoolbar.h"
#include "ui/widgets/editablelabel.h"
#include "ui/widgets/pagetoolbar.h"
#include "vordesktopapp/utils/vorexclusivebuttongroup.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorcombobox.h"
#include "vordesktopapp/widgets/vorslider.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QScopedPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <memory>

using ClipProperties::RotateFlipStruct;
using Page = UiEnums::Page;

namespace {

// countOf matches this text as a substring of each captured line, so a debug line that carries the
// media time after these words still counts as one refresh.
const QString kRefreshLine = QStringLiteral("Refresh the crop frame at media time");

// The picture the player would hand the crop editor: a gradient with a ring, of the asked size.
QPixmap fakeFrame(const QSize &size)
{
    // An empty size yields a null pixmap, so no painter is ever opened on a null image.
    if (size.isEmpty())
        return QPixmap();
    // RGB32 has no alpha channel, so the whole frame is opaque and the gradient fills every pixel.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x20, 0x60, 0xA0));
    gradient.setColorAt(1, QColor(0xE0, 0xA0, 0x40));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 3));
    // The ring is inset by 30% of the width on each side and 20% of the height above and below;
    // for a 1000x500 frame it spans x 300 to 700 and y 100 to 400, a 400x300 ellipse.
    painter.drawEllipse(QRectF(image.rect())
                            .adjusted(size.width() * 0.3, size.height() * 0.2, -size.width() * 0.3,
                                      -size.height() * 0.2));
    return QPixmap::fromImage(image);
}

// Counts the lines that contain the text, not the occurrences: a line holding it twice counts
// once, and an empty list gives 0.
int countOf(const QStringList &lines, const QString &text)
{
    int count = 0;
    for (const QString &line : lines)
        count += line.contains(text) ? 1 : 0;
    return count;
}

// qobject_cast gives null when the editor's inner widget is not a VorButton, so callers use it
// only on check-style editors such as "Reverse" or "DetachedAudio".
VorButton *buttonOf(PropertyEditor *editor)
{
    return qobject_cast<VorButton *>(editor->editor());
}

} // namespace

// A project with clips of the lengths the tests need, a panel that follows it, and the player's
// state, time and clock under the test's control.
struct PanelFixture
{
    // The project starts with two 1920x1080 library videos, "{six}" of 6 s and "{thirty}" of 30 s;
    // the fade limit and sticker tests rely on these exact lengths.
    PanelFixture() : doc(DocTest::newProject(nullptr, Enums::Simple))
    {
        DocTest::addToLibrary(doc.data(),
                              {DocTest::item(Enums::VideoClip, QStringLiteral("{six}"),
                                             DocTest::sec(6), QSize(1920, 1080)),
                               DocTest::item(Enums::VideoClip, QStringLiteral("{thirty}"),
                                             DocTest::sec(30), QSize(1920, 1080))});
        // row keeps the uuid of the main video track; add places every clip that is not audio on
        // it, and the filters tests look up the effect track above it.
        row = doc->mainVideoTrack(true);
        // The panel is handed the selector toolbar; panel is declared after selector and doc, so
        // it is destroyed first, while both are still alive.
        panel.reset(new ClipPropertiesWidget(&selector));
        panel->resize(900, 620);
        // Both lambdas capture this and read state and now each time the panel calls them, so
        // assigning f.state or f.now changes what the panel sees without any signal.
        panel->setPlayerSource([this]() { return state; }, [this]() { return now; });
        // The panel's clock is f.clock, so a test steps time by assigning it (for example 1000)
        // instead of sleeping, and the panel's delayed decisions follow those values.
        panel->setClock([this]() { return clock; });
        // The crop editor draws fakeFrame's synthetic picture at the asked size, so crop tests
        // need no decoded video.
        panel->cropEditor()->setFrameSource(fakeFrame);
    }

    // The panel does not pick up the new project at once; tests that add clips poll this before
    // going on.
    bool followsDocument() const { return panel->document() == doc.data(); }

    // seconds and at are given in seconds and converted with DocTest::sec; the clip is looked up
    // again by the uuid addClip returns, so the caller gets the document's own shared clip object.
    QSharedPointer<DocClip> add(Enums::ClipType type, const QString &library, double seconds = 5,
                                double at = 0)
    {
        // Audio clips go on the main audio track, all other types on the fixture's video row.
        const QString track = type == Enums::AudioClip ? doc->mainAudioTrack(true) : row;
        const QString uuid =
            doc->addClip(type, track, library, DocTest::sec(at), DocTest::sec(seconds));
        return doc->clip(uuid);
    }

    // The clip is set before the page, so the page opens with the clip's values already in place.
    void show(const QSharedPointer<DocClip> &clip, Page page = Page::Prop_General)
    {
        panel->setDocClip(clip);
        panel->setPage(page);
    }

    // Counts commands on the document's undo stack; tests compare it before and after an action to
    // tell how many undoable steps were pushed.
    int undoCount() const { return doc->undoStack()->count(); }

    // The footer's Reset button, cast so tests can read its text, hidden state and emit its
    // clicked signal.
    VorButton *resetButton() const
    {
        return qobject_cast<VorButton *>(panel->footerButton(PageWithToolbar::Reset));
    }

    // Declared first among the members so it is destroyed last, after the panel that was given it.
    ClipSelectorToolbar selector;
    QScopedPointer<Document> doc;
    QString row;
    QScopedPointer<ClipPropertiesWidget> panel;
    // The player starts paused at time 0 with the clock at 0; cropFeed changes state before
    // feeding positions.
    int state = Player::Paused;
    Time now = Time(0);
    qint64 clock = 0;
};

// The built-in filters the tests click, by the names they are listed under.
const QString kSepia = QStringLiteral("{16F3B270-7C5E-40FD-854C-97C6015967DC}");
// effectUuid maps "Sepia" to kSepia and every other name to kVintage, so the filter tests must
// only use these two names.
const QString kVintage = QStringLiteral("{ADCD909-035E-44E1-B341-08834ED9D896}");

QString effectUuid(const QString &name)
{
    return name == QLatin1String("Sepia") ? kSepia : kVintage;
}

// The program's built-in effects, as the application reads them at start.
void loadBuiltinEffects()
{
    // The built-in effects live in the application's effect library, not the project's; the early
    // return when Sepia is already listed keeps a second call from merging the same items again.
    MediaLibraryModel *effects = Application::instance()->libraryModel(Enums::EffectClip);
    if (effects->indexOfUuid(kSepia).isValid())
        return;
    QVector<MediaLibraryItem> items;
    // The repository fills items, which are then merged into the application-wide effect model the
    // filters page lists.
    EffectRepository().load(items);
    effects->mergeItems(items);
}

// The picture the player shows now; null while it has none.
QImage shownPicture(Player *player)
{
    // The frame is updated first so the locked frame shows the player's current time; the image is
    // copied while the frame is held, so the returned QImage stands on its own after the lock is
    // gone.
    player->mediaProcessor()->updateFrame();
    const auto frame = player->mediaProcessor()->lockCurrentFrame();
    return frame.image() ? frame.image()->copy() : QImage();
}

// The share of the picture's lit pixels whose red, green and blue fall in that order, as the
// sepia tone makes every pixel; the letterbox's black does not count.
double sepiaShare(const QImage &image)
{
    // Samples every second pixel in both directions, a quarter of the picture; a pixel whose
    // brightest channel is below 40 is taken for letterbox black and skipped.
    int lit = 0;
    int sepia = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb c = image.pixel(x, y);
            if (qMax(qRed(c), qMax(qGreen(c), qBlue(c))) < 40)
                continue;
            ++lit;
            // A lit pixel counts as sepia when red is at least green and green at least blue, with
            // 2 levels of slack: (120,100,80) counts, (80,100,120) does not, and near-grey
            // (100,101,103) still passes.
            sepia += qRed(c) + 2 >= qGreen(c) && qGreen(c) + 2 >= qBlue(c) ? 1 : 0;
        }
    }
    // A picture with no lit pixels (null, empty or all black) gives 0 rather than dividing by
    // zero.
    return lit ? double(sepia) / lit : 0;
}

// Draws the pictures side by side, pixel for pixel, and writes them under the build folder.
bool writeSheet(const QList<QImage> &shots, const QString &name)
{
    // The sheet is as wide as all shots together and as tall as the tallest; shots of 560x620 and
    // 640x420 give a 1200x620 sheet, the unused area below the shorter shot staying black.
    int width = 0;
    int height = 0;
    for (const QImage &shot : shots) {
        width += shot.width();
        height = qMax(height, shot.height());
    }
    QImage sheet(QSize(width, height), QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    int x = 0;
    // Each shot is taken by value, so setting its pixel ratio to 1 leaves the caller's image
    // alone; with ratio 1 drawImage places physical pixels one to one, matching the widths summed
    // above.
    for (QImage shot : shots) {
        shot.setDevicePixelRatio(1);
        painter.drawImage(QPoint(x, 0), shot);
        x += shot.width();
    }
    painter.end();
    // The sheet goes next to the test executable; the path is logged before saving, and the result
    // of save is what the test checks.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    qInfo() << "Sheet written to" << path;
    return sheet.save(path);
}

// The row of a library item in a view; invalid when the view does not list it.
QModelIndex rowOf(MediaLibraryView *view, const QString &item)
{
    // A linear scan over the top-level rows of column 0, comparing each row's UuidRole string; the
    // first match wins and child rows are never searched.
    QAbstractItemModel *model = view->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex index = model->index(i, 0);
        if (index.data(MediaLibraryModel::UuidRole).toString() == item)
            return index;
    }
    return QModelIndex();
}

// A user's click on the item's tile.
void clickRow(MediaLibraryView *view, const QString &item)
{
    // scrollTo brings the tile into the viewport first, since a click at the centre of a rect
    // outside the viewport would hit nothing; the click is a real mouse event on the viewport,
    // going through the view's own handling.
    const QModelIndex index = rowOf(view, item);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(index).center());
}

// The panel of PanelFixture on its filters page, shown, for a clip that starts after another
// one, so that a filter's span cannot match the clip's by chance.
struct FiltersFixture : PanelFixture
{
    FiltersFixture()
    {
        // page and view stay null when the filters page is not a PrivateEffectsPage; open()
        // refuses to go on in that case.
        page = qobject_cast<PrivateEffectsPage *>(panel->pageWidget(Page::Prop_Filters));
        view = page ? page->view() : nullptr;
        // The first 2 s clip at 0 pushes the owner to start at 2 s, so the filter clips the page
        // makes must take the owner's position (2 s) and duration (5 s), not a default span at 0.
        add(Enums::VideoClip, QStringLiteral("{video}"), 2, 0);
        owner = add(Enums::VideoClip, QStringLiteral("{video}"), 5, 2);
    }

    bool open()
    {
        // Fails fast when the panel never follows the project within the ceiling, or when the page
        // or owner clip is missing.
        if (!QTest::qWaitFor([this]() { return followsDocument(); }, TestWaits::kCeilingMs) ||
            !page || !owner)
            return false;
        // The panel is shown for real because the filter clicks are mouse events, which need an
        // exposed window.
        show(owner, Page::Prop_Filters);
        panel->show();
        return QTest::qWaitForWindowExposed(panel.data(), TestWaits::kCeilingMs);
    }

    // effectRow and click work on the filters view of the page, by the effect's library uuid.
    QModelIndex effectRow(const QString &effect) const { return rowOf(view, effect); }
    void click(const QString &effect) { clickRow(view, effect); }

    // The filters of the clip's "VideoEffects", in order, by their library uuids.
    QStringList applied() const
    {
        QStringList effects;
        // VideoEffects holds clip uuids; doc->clips resolves them in order and null entries are
        // skipped, so a listed uuid with no clip behind it drops out of the result.
        const QStringList listed = owner->property(ClipProperties::VideoEffects).toStringList();
        for (const QSharedPointer<DocClip> &effect : doc->clips(listed)) {
            if (effect)
                effects << effect->libraryUuid();
        }
        return effects;
    }

    // The rows of both filters show the list: selected and numbered 1, 2, … in its order, the
    // others neither.
    bool shows(const QStringList &effects) const
    {
        // Only Sepia and Vintage are checked; for {kVintage, kSepia} Vintage must show order 1 and
        // Sepia order 2, both selected.
        for (const QString &effect : {kSepia, kVintage}) {
            const QModelIndex index = effectRow(effect);
            const int order = index.data(MediaLibraryModel::EffectOrderRole).toInt();
            const bool selected = view->selectionModel()->isSelected(index);
            const int place = effects.indexOf(effect);
            // An unlisted effect must show order 0 (or less) and no selection; an invalid index
            // reads as order 0 and unselected, so a row the view does not list passes this half of
            // the check.
            if (place >= 0 ? (order != place + 1 || !selected) : (order > 0 || selected))
                return false;
        }
        return true;
    }

    PrivateEffectsPage *page = nullptr;
    MediaLibraryView *view = nullptr;
    QSharedPointer<DocClip> owner;
};

// The project's library as a new project has it: the colour samples and the built-in stickers
// with their folders.
void loadProjectLibrary(Document *doc)
{
    // The folder model is reset from the repository before the items are merged, so the folders
    // exist when items that name them arrive.
    MediaFileRepository repository;
    MediaLibraryModel *library = doc->mediaLibraryModel();
    library->folderModel()->resetFromRepository(&repository);
    QVector<MediaLibraryItem> items;
    repository.load(items);
    library->mergeItems(items);
}

// The item buttons of a clip selector toolbar, left to right, as (id, text) pairs.
QList<QPair<QString, QString>> toolbarItems(ClipSelectorToolbar *toolbar)
{
    QList<QPair<QString, QString>> items;
    // The item buttons sit in the layout of the widget inside the first QScrollArea child; without
    // that area or layout the result is empty.
    auto *area = toolbar->findChild<QScrollArea *>();
    QLayout *row = area && area->widget() ? area->widget()->layout() : nullptr;
    for (int i = 0; row && i < row->count(); ++i) {
        // Items that are not VorButtons are skipped; the id is the data the exclusive button group
        // stores for the button, and the text is what the button shows.
        if (auto *button = qobject_cast<VorButton *>(row->itemAt(i)->widget()))
            items.append({VorExclusiveButtonGroup::buttonData(button).toString(), button->text()});
    }
    return items;
}

// The panel of PanelFixture for a 30 s clip, with a player whose time the stickers page reads
// and the built-in stickers in the project's library.
struct StickersFixture : PanelFixture
{
    StickersFixture()
    {
        // The library is filled before the owner clip is added and before the page can make a
        // sticker from it, so the "Stickers" folder already has pictures.
        loadProjectLibrary(doc.data());
        page = qobject_cast<StickersPage *>(panel->pageWidget(Page::Prop_Stickers));
        owner = add(Enums::VideoClip, QStringLiteral("{thirty}"), 30, 0);
        // A real Player attached to the project, because the stickers page reads the player's
        // current time to place new stickers.
        player.reset(new Player);
        player->onAppDocumentChanged(doc.data());
        // The page gets the player only when the cast found a StickersPage; open() fails
        // otherwise.
        if (page)
            page->setPlayer(player.data());
    }
    ~StickersFixture()
    {
        // The panel is hidden and the player detached from the project in the destructor body,
        // before any member is destroyed, so the document still exists at that point.
        panel->hide();
        player->onAppDocumentChanged(nullptr);
    }

    bool seek(double seconds)
    {
        // setCurrentTime may not land at once, so the wait polls until the player reports exactly
        // the asked time; seek returns false on timeout.
        player->setCurrentTime(DocTest::sec(seconds));
        return QTest::qWaitFor([&]() { return player->currentTime() == DocTest::sec(seconds); },
                               TestWaits::kCeilingMs);
    }

    // The panel shown on the stickers page for the clip, from another page, as a user opens it.
    bool open()
    {
        // Both the panel and the stickers page must have the project before showing, since the
        // page makes a sticker from the project's library when it opens.
        if (!QTest::qWaitFor([this]() { return followsDocument() && page->hasDocument(); },
                             TestWaits::kCeilingMs) ||
            !page || !owner)
            return false;
        // The panel is shown on General first and switched to Stickers only once exposed, the way
        // a user opens it; stickerMadeOnShow counts exactly one step from that switch.
        show(owner, Page::Prop_General);
        panel->show();
        if (!QTest::qWaitForWindowExposed(panel.data(), TestWaits::kCeilingMs))
            return false;
        panel->setPage(Page::Prop_Stickers);
        // Returns whether the switch made the page visible; a false result fails the test's
        // QVERIFY.
        return page->isVisible();
    }

    // Leaving for General and coming back makes the page pick its current sticker again from the
    // player's time, which stickerSelectedByTime relies on.
    bool reopen()
    {
        panel->setPage(Page::Prop_General);
        panel->setPage(Page::Prop_Stickers);
        return page->isVisible();
    }

    // The title edit with the keyboard focus, as after a click into it: Return then ends the
    // edit by taking the focus away.
    bool focusTitle()
    {
        // hasFocus only becomes true for a widget in the active window, so the panel is activated
        // and waited on before focus is set.
        panel->activateWindow();
        if (!QTest::qWaitForWindowActive(panel.data(), TestWaits::kCeilingMs))
            return false;
        page->titleEdit()->setFocus();
        return QTest::qWaitFor([this]() { return page->titleEdit()->hasFocus(); },
                               TestWaits::kCeilingMs);
    }

    // The sticker clip uuids of the owner clip, in the order the toolbar lists them.
    QStringList linked() const
    {
        return owner->property(ClipProperties::LinkedClips).toStringList();
    }

    // The picture the view lists at a row, in the folder it shows.
    QString pictureAt(int row) const
    {
        // Row 0 of the view's model is the first picture of the folder the filter shows, so the
        // result changes when another folder is chosen.
        return page->libraryView()
            ->model()
            ->index(row, 0)
            .data(MediaLibraryModel::UuidRole)
            .toString();
    }

    // The text of the command just below the stack's index, i.e. the step that undo would revert
    // next; empty when the index is 0.
    QString lastStep() const
    {
        QUndoStack *stack = doc->undoStack();
        return stack->index() > 0 ? stack->text(stack->index() - 1) : QString();
    }

    // Visibility is checked against the page itself, so the result does not depend on whether the
    // panel's window is on screen.
    bool editorsShown() const
    {
        return page->titleEdit()->isVisibleTo(page) && page->folderFilter()->isVisibleTo(page) &&
               page->libraryView()->isVisibleTo(page);
    }

    StickersPage *page = nullptr;
    QSharedPointer<DocClip> owner;
    QScopedPointer<Player> player;
};

// The main window's dark ground, which the pages' texts are made for.
void darkGround(QWidget *widget)
{
    // autoFillBackground makes the widget paint its Window colour itself, so grab() captures the
    // dark ground rather than an unpainted background.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(0x29, 0x29, 0x29));
    widget->setPalette(palette);
}

// A project of one generated picture (with the built-in stickers in its library when asked),
// made current and shown by a real preview; the preview goes before the project.
struct PicturePreview
{
    bool make(bool withStickers)
    {
        // Runs the core's capability check before any player is made for the preview.
        core::instance()->checkCapabilities();
        // make fails when the fixture photo is not found, since the path is then empty.
        const QString photo = TestFixtures::path(QStringLiteral("photo.png"));
        if (photo.isEmpty())
            return false;
        // The current document is cleared before the old project is replaced, so no deleted
        // project stays current.
        Application::instance()->setCurrentDocument(nullptr);
        doc.reset(DocTest::newProject(nullptr, Enums::Simple));
        if (withStickers)
            loadProjectLibrary(doc.data());
        // The library item is 640x480 with an empty Time duration and points at the fixture photo;
        // the clip made from it runs 4 s from 0.
        MediaLibraryItem picture =
            DocTest::item(Enums::PhotoClip, QStringLiteral("{picture}"), Time(), QSize(640, 480));
        picture.fileInfo = QFileInfo(photo);
        DocTest::addToLibrary(doc.data(), {picture});
        owner = doc->clip(doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(true),
                                       QStringLiteral("{picture}"), Time(0), DocTest::sec(4)));
        // The player is sized, shown and only then given the project; the wait allows up to 30 s
        // for real rendering to produce a non-null picture.
        player.reset(new Player);
        player->resize(640, 420);
        player->show();
        player->onAppDocumentChanged(doc.data());
        return owner &&
               QTest::qWaitFor([this]() { return !shownPicture(player.data()).isNull(); }, 30000);
    }

    // The player is dropped and the current document cleared while doc still exists; the doc
    // member is destroyed only after this body.
    ~PicturePreview()
    {
        player.reset();
        Application::instance()->setCurrentDocument(nullptr);
    }

    QScopedPointer<Document> doc;
    QSharedPointer<DocClip> owner;
    QScopedPointer<Player> player;
};

// Each slot gets its own fixture, so a fresh project and panel per test keeps undo counts and
// library state independent between data rows.
class TestClipPropertiesWidget : public QObject
{
    Q_OBJECT

private slots:
    // Turns on debug output for the category the rule names, which the crop tests count refresh
    // lines of; the built-in effects are loaded once for all slots.
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("ui.proprerties.debug=true"));
        loadBuiltinEffects();
    }

    // column -1 means the editor's column is not checked (the crop page editors); minimum and
    // maximum are only checked for Integer editors and are 0 in the other rows.
    void editorTable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Page>("page");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");

        const Page general = Page::Prop_General;
        const Page audio = Page::Prop_Audio;
        const Page crop = Page::Prop_Crop;
        const QVariant none;
        QTest::newRow("Brightness") << "Brightness" << general << 0 << int(PropertyEditor::Integer)
                                    << QVariant(0) << -100 << 100;
        QTest::newRow("Contrast") << "Contrast" << general << 0 << int(PropertyEditor::Integer)
                                  << QVariant(0) << -100 << 100;
        QTest::newRow("Saturation") << "Saturation" << general << 0 << int(PropertyEditor::Integer)
                                    << QVariant(0) << -100 << 100;
        QTest::newRow("Hue") << "Hue" << general << 0 << int(PropertyEditor::Integer) << QVariant(0)
                             << 0 << 360;
        // Speed has the default 1.0, a double, so the comparison with defaultValue also checks the
        // variant's type.
        QTest::newRow("Speed") << "Speed" << general << 1 << int(PropertyEditor::SpeedSlider)
                               << QVariant(1.0) << 0 << 0;
        QTest::newRow("RotateFlip")
            << "RotateFlip" << general << 1 << int(PropertyEditor::RotateFlip)
            << QVariant::fromValue(RotateFlipStruct()) << 0 << 0;
        QTest::newRow("Reverse") << "Reverse" << general << 1 << int(PropertyEditor::Check)
                                 << QVariant(false) << 0 << 0;
        QTest::newRow("Autolevels") << "Autolevels" << general << 1 << int(PropertyEditor::Check)
                                    << QVariant(false) << 0 << 0;
        QTest::newRow("Volume") << "Volume" << audio << 0 << int(PropertyEditor::Integer)
                                << QVariant(100) << 0 << 400;
        QTest::newRow("FadeIn") << "FadeIn" << audio << 0 << int(PropertyEditor::Duration)
                                << QVariant::fromValue(Time(0)) << 0 << 0;
        QTest::newRow("FadeOut") << "FadeOut" << audio << 0 << int(PropertyEditor::Duration)
                                 << QVariant::fromValue(Time(0)) << 0 << 0;
        // The default of AudioEffect is a library uuid string the combo starts on; the test only
        // compares it as given.
        QTest::newRow("AudioEffect")
            << "AudioEffect" << audio << 0 << int(PropertyEditor::Combo)
            << QVariant(QStringLiteral("{4c41366f-e263-4a74-acf6-ee049f0b7cce}")) << 0 << 0;
        QTest::newRow("DetachedAudio")
            << "DetachedAudio" << audio << 1 << int(PropertyEditor::InvertedCheck)
            << QVariant(false) << 0 << 0;
        QTest::newRow("SmartAudioFade") << "SmartAudioFade" << audio << 1
                                        << int(PropertyEditor::Check) << QVariant(false) << 0 << 0;
        QTest::newRow("Loop") << "Loop" << audio << 1 << int(PropertyEditor::Check)
                              << QVariant(false) << 0 << 0;
        QTest::newRow("BlurBackground")
            << "BlurBackground" << crop << -1 << int(PropertyEditor::Check) << none << 0 << 0;
        QTest::newRow("FrameScaleStrategy")
            << "FrameScaleStrategy" << crop << -1 << int(PropertyEditor::FrameScaleStrategy) << none
            << 0 << 0;
        QTest::newRow("CropRect") << "CropRect" << crop << -1 << int(PropertyEditor::CropRect)
                                  << none << 0 << 0;
    }

    // Needs no wait for the project: the editors, their types, defaults and parents exist from the
    // panel's construction.
    void editorTable()
    {
        QFETCH(QString, key);
        QFETCH(Page, page);
        QFETCH(int, column);
        QFETCH(int, kind);
        QFETCH(QVariant, defaultValue);
        QFETCH(int, minimum);
        QFETCH(int, maximum);

        PanelFixture f;
        PropertyEditor *editor = f.panel->editor(key);
        QVERIFY(editor);
        QCOMPARE(int(editor->type()), kind);
        QCOMPARE(editor->defaultValue(), defaultValue);
        PropertyPage *owner = f.panel->pageWidget(page);
        QVERIFY(owner);
        // The editor's direct parent must be the page widget itself, not a nested container.
        QCOMPARE(editor->parentWidget(), owner);
        // A non-negative column requires the editor to be in that column layout of the page.
        if (column >= 0)
            QVERIFY(owner->columnLayout(column)->indexOf(editor) >= 0);
        if (kind == PropertyEditor::Integer) {
            // Integer editors must wrap a QAbstractSlider whose range matches the row and whose
            // value starts at the default.
            auto *slider = qobject_cast<QAbstractSlider *>(editor->editor());
            QVERIFY(slider);
            QCOMPARE(slider->minimum(), minimum);
            QCOMPARE(slider->maximum(), maximum);
            QCOMPARE(slider->value(), defaultValue.toInt());
        }
    }

    // Every page shows the footer except Stickers; the title is the toolbar's label text for the
    // page.
    void pagesAndFooter_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("footer");

        QTest::newRow("general") << Page::Prop_General << "GeneralPage"
                                 << "General" << true;
        QTest::newRow("audio") << Page::Prop_Audio << "GeneralAudioPage"
                               << "General Audio" << true;
        QTest::newRow("crop") << Page::Prop_Crop << "CropPage"
                              << "Crop" << true;
        QTest::newRow("text") << Page::Prop_Text << "TextPage"
                              << "Text" << true;
        QTest::newRow("filters") << Page::Prop_Filters << "FiltersPage"
                                 << "Filters" << true;
        QTest::newRow("pip") << Page::Prop_Pip << "PipPage"
                             << "Picture in Picture" << true;
        QTest::newRow("stickers") << Page::Prop_Stickers << "StickersPage"
                                  << "Stickers" << false;
    }

    void pagesAndFooter()
    {
        QFETCH(Page, page);
        QFETCH(QString, objectName);
        QFETCH(QString, title);
        QFETCH(bool, footer);

        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        // Start from another page, so that every row really switches.
        f.show(f.add(Enums::VideoClip, QStringLiteral("{video}")),
               page == Page::Prop_Stickers ? Page::Prop_General : Page::Prop_Stickers);
        // The previous page is Stickers for every row but the stickers row, which starts on
        // General, so setPage always changes the page.
        f.panel->setPage(page);
        QCOMPARE(f.panel->page(), page);
        auto *stack = f.panel->findChild<QStackedWidget *>(QStringLiteral("PagesStack"));
        QVERIFY(stack);
        QCOMPARE(stack->currentWidget()->objectName(), objectName);
        QCOMPARE(f.panel->toolbar()->titleLabel()->text(), title);
        QCOMPARE(f.panel->footerContainer()->isVisibleTo(f.panel.data()), footer);
        // The Apply footer button reads "Done" on every page.
        QCOMPARE(qobject_cast<VorButton *>(f.panel->footerButton(PageWithToolbar::Apply))->text(),
                 QStringLiteral("Done"));
        QCOMPARE(f.resetButton()->text(), QStringLiteral("Reset to defaults"));

        // Values without a page of their own leave everything as it is.
        for (Page other : {Page::Prop_Trim, Page::Prop_Duration, Page::Prop_Motion, Page::None}) {
            // Trim, Duration, Motion and None have no page here, so setPage leaves both the page
            // and the footer's visibility as they were.
            f.panel->setPage(other);
            QCOMPARE(f.panel->page(), page);
            QCOMPARE(f.panel->footerContainer()->isVisibleTo(f.panel.data()), footer);
        }
    }

    // The signal is emitted directly on the button, without showing the panel; finished must be
    // emitted exactly once.
    void doneFinishes()
    {
        PanelFixture f;
        QSignalSpy finished(f.panel.data(), &PageWithToolbar::finished);
        emit qobject_cast<VorButton *>(f.panel->footerButton(PageWithToolbar::Apply))->clicked();
        QCOMPARE(finished.count(), 1);
    }

    // The first shown key is the one changed in the second half of the test: Brightness for video
    // and photo, Volume for audio.
    void editorsFollowClip_data()
    {
        QTest::addColumn<Enums::ClipType>("type");
        QTest::addColumn<QString>("library");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");

        QTest::newRow("video") << Enums::VideoClip << "{video}" << QStringList{"Brightness",
                                                                               "Hue",
                                                                               "Speed",
                                                                               "Reverse",
                                                                               "Volume",
                                                                               "DetachedAudio",
                                                                               "FrameScaleStrategy",
                                                                               "CropRect"}
                               << QStringList{"Autolevels", "Loop"};
        QTest::newRow("photo") << Enums::PhotoClip << "{photo}"
                               << QStringList{"Brightness", "Autolevels", "RotateFlip"}
                               << QStringList{"Speed", "Reverse", "Volume", "FadeIn", "Loop"};
        QTest::newRow("audio") << Enums::AudioClip << "{audio}"
                               << QStringList{"Volume", "FadeIn", "FadeOut", "Loop", "AudioEffect"}
                               << QStringList{"Brightness", "Hue", "DetachedAudio", "CropRect",
                                              "Reverse"};
    }

    void editorsFollowClip()
    {
        QFETCH(Enums::ClipType, type);
        QFETCH(QString, library);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);

        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(type, library);
        QVERIFY(clip);
        f.show(clip);
        // Every shown editor must be visible and, apart from CropRect, display the clip's current
        // value.
        for (const QString &key : shown) {
            PropertyEditor *editor = f.panel->editor(key);
            QVERIFY2(!editor->isHidden(), qPrintable(key));
            // An empty crop shows as the whole picture.
            if (key != QLatin1String("CropRect"))
                QCOMPARE(editor->value(), clip->property(key));
        }
        for (const QString &key : hidden)
            QVERIFY2(f.panel->editor(key)->isHidden(), qPrintable(key));

        // A change made elsewhere (an undo, another page) shows at once.
        const QString key = shown.first();
        // The write goes through the document, not the editor, so the editor must follow the
        // document's change and then its undo.
        const QVariant before = clip->property(key);
        // 250 lies inside Volume's 0 to 400 range and -40 inside Brightness's -100 to 100.
        const QVariant changed = key == QLatin1String("Volume") ? QVariant(250) : QVariant(-40);
        f.doc->setClipPropertyUndoable(clip->uuid(), key, changed);
        QCOMPARE(f.panel->editor(key)->value(), changed);
        f.doc->undoStack()->undo();
        QCOMPARE(f.panel->editor(key)->value(), before);
    }

    // A drag is expected to give one undo step however many positions it passes; two setValue
    // calls without a drag give two steps.
    void sliderWrites_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<bool>("drag");
        QTest::addColumn<int>("steps");

        QTest::newRow("brightness drag") << "Brightness" << QList<int>{10, 20, 30} << true << 1;
        QTest::newRow("volume drag") << "Volume" << QList<int>{120, 180, 240, 300} << true << 1;
        QTest::newRow("hue keys") << "Hue" << QList<int>{10, 20} << false << 2;
    }

    void sliderWrites()
    {
        QFETCH(QString, key);
        QFETCH(QList<int>, positions);
        QFETCH(bool, drag);
        QFETCH(int, steps);

        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(Enums::VideoClip, QStringLiteral("{video}"));
        f.show(clip, key == QLatin1String("Volume") ? Page::Prop_Audio : Page::Prop_General);
        const QVariant original = clip->property(key);
        auto *slider = qobject_cast<QAbstractSlider *>(f.panel->editor(key)->editor());
        const int before = f.undoCount();

        // The document's answer to each write must not move the slider under the hand.
        QList<int> echoed;
        // Records the slider's value each time the document reports a write of this key; the
        // connection ends with the slider, its context object.
        connect(f.doc.data(), &Document::clipEdited, slider,
                [&](const QString &, const QString &property, const QVariant &) {
                    if (property == key)
                        echoed << slider->value();
                });
        // Holding the slider down marks the following moves as one drag.
        if (drag)
            slider->setSliderDown(true);
        for (int position : positions) {
            if (drag)
                slider->setSliderPosition(position);
            else
                slider->setValue(position);
        }
        if (drag)
            slider->setSliderDown(false);

        // The clip ends at the last position, e.g. 300 for the volume row.
        QCOMPARE(clip->property(key).toInt(), positions.last());
        QCOMPARE(f.undoCount(), before + steps);
        // echoed must equal positions, so every position was written to the clip and none of the
        // document's answers moved the slider (for volume: 120, 180, 240, 300).
        QCOMPARE(echoed, positions);
        // Undoing as many times as steps pushed restores the original value, and the slider
        // follows back.
        for (int i = 0; i < steps; ++i)
            f.doc->undoStack()->undo();
        QCOMPARE(clip->property(key), original);
        QCOMPARE(slider->value(), original.toInt());
    }

    // In both rows a check editor is toggled while nothing may be written.
    void noWriteWithoutValues_data()
    {
        QTest::addColumn<bool>("clipShown");
        QTest::addColumn<QString>("key");

        // A video has no "Autolevels": its hidden editor never reaches the clip.
        QTest::newRow("key the clip lacks") << true << "Autolevels";
        QTest::newRow("no clip shown") << false << "Reverse";
    }

    void noWriteWithoutValues()
    {
        QFETCH(bool, clipShown);
        QFETCH(QString, key);

        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(Enums::VideoClip, QStringLiteral("{video}"));
        f.show(clip);
        // Clearing the clip after showing it leaves the editors in place with no clip behind them.
        if (!clipShown)
            f.panel->setDocClip(nullptr);
        // The clip is kept from before, so its value can still be compared after the toggle.
        const int before = f.undoCount();
        const QVariant original = clip->property(key);
        VorButton *check = buttonOf(f.panel->editor(key));
        QSignalSpy toggled(check, &VorButton::toggled);
        check->setChecked(true);
        QVERIFY(toggled.wait(TestWaits::kCeilingMs));
        // The toggle must push no step and leave the clip's value unchanged.
        QCOMPARE(f.undoCount(), before);
        QCOMPARE(clip->property(key), original);
    }

    // Switching to Crop writes a fresh crop rect; switching to Fit leaves the rect as it was.
    void frameScaleStrategy_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("cropWritten");

        QTest::newRow("to crop") << int(Enums::Fit) << int(Enums::Crop) << true;
        QTest::newRow("to fit") << int(Enums::Crop) << int(Enums::Fit) << false;
    }

    void frameScaleStrategy()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, cropWritten);

        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        // A 4:3 photo in a 16:9 project: a fresh crop is narrower than the whole picture.
        const auto clip = f.add(Enums::PhotoClip, QStringLiteral("{photo}"));
        const QString uuid = clip->uuid();
        // The starting strategy is set through the document before before is read, so its step is
        // not counted.
        f.doc->setClipPropertyUndoable(uuid, QStringLiteral("FrameScaleStrategy"),
                                       QVariant::fromValue(Enums::FrameScaleStrategy(from)));
        f.show(clip, Page::Prop_Crop);
        f.panel->show();
        const QRectF cropBefore = clip->property(QStringLiteral("CropRect")).toRectF();
        const int before = f.undoCount();

        PropertyEditor *strategy = f.panel->editor(QStringLiteral("FrameScaleStrategy"));
        const QString text =
            to == Enums::Crop ? QStringLiteral("Crop") : QStringLiteral("Scale to fit");
        VorButton *choice = nullptr;
        // The choice is found by its visible text; if several buttons share the text, the last one
        // found is used.
        for (VorButton *button : strategy->findChildren<VorButton *>()) {
            if (button->text() == text)
                choice = button;
        }
        QVERIFY(choice);
        choice->setChecked(true);

        // The strategy change may reach the clip after an event loop turn, hence the polled
        // compare.
        QTRY_COMPARE(clip->property(QStringLiteral("FrameScaleStrategy")).toInt(), to);
        QCOMPARE(f.undoCount(), before + 1);
        // Strategy and crop rect change in one step named "Change crop", and one undo reverts
        // both.
        QCOMPARE(f.doc->undoStack()->text(before), QStringLiteral("Change crop"));
        const QRectF cropAfter = clip->property(QStringLiteral("CropRect")).toRectF();
        QCOMPARE(cropAfter != cropBefore, cropWritten);
        if (cropWritten) {
            // The crop rect is in fractions of the 4:3 photo; multiplied by 800x600 it gives the
            // crop's pixel aspect, which must be 16:9 within 0.01, e.g. width 1.0 and height 0.75
            // give 800/450 = 1.778.
            QVERIFY(qAbs(cropAfter.width() * 800 / (cropAfter.height() * 600) - 16.0 / 9.0) < 0.01);
            QVERIFY(!f.panel->cropEditor()->isHidden());
        } else {
            // The crop editor goes a moment later, by the panel's clock.
            f.clock = 1000;
            QTRY_VERIFY(f.panel->cropEditor()->isHidden());
        }
        f.doc->undoStack()->undo();
        QCOMPARE(clip->property(QStringLiteral("FrameScaleStrategy")).toInt(), from);
        QCOMPARE(clip->property(QStringLiteral("CropRect")).toRectF(), cropBefore);
    }

    // "shown" is the speed the editor must display afterwards: 2.0 when the request is applied,
    // 1.0 when it is dropped.
    void speedIsRequested_data()
    {
        QTest::addColumn<bool>("applied");
        QTest::addColumn<double>("shown");

        QTest::newRow("applied") << true << 2.0;
        QTest::newRow("refused") << false << 1.0;
    }

    void speedIsRequested()
    {
        QFETCH(bool, applied);
        QFETCH(double, shown);

        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(Enums::VideoClip, QStringLiteral("{video}"));
        f.show(clip);
        // The speed editor does not write the clip itself; it emits this request, which the spy
        // records.
        QSignalSpy requests(f.panel.data(), &ClipPropertiesWidget::changeClipPropertyRequest);
        // The storyboard's part, when it takes the request: one step of its own.
        if (applied) {
            // Only the applied row connects a handler; without it the request has no receiver and
            // the clip keeps speed 1.0.
            connect(f.panel.data(), &ClipPropertiesWidget::changeClipPropertyRequest, f.doc.data(),
                    [&](const QString &c, const QString &p, const QVariant &v) {
                        f.doc->setClipPropertyUndoable(c, p, v);
                    });
        }
        const int before = f.undoCount();
        f.panel->editor(QStringLiteral("Speed"))->setValue(2.0);

        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).toString(), clip->uuid());
        QCOMPARE(requests.at(0).at(1).toString(), QStringLiteral("Speed"));
        QCOMPARE(requests.at(0).at(2).toDouble(), 2.0);
        QCOMPARE(f.undoCount(), before + (applied ? 1 : 0));
        // When nothing writes the request, the editor must fall back to the clip's value instead
        // of keeping 2.0.
        QCOMPARE(f.panel->editor(QStringLiteral("Speed"))->value().toDouble(), shown);
    }

    // Each row changes several properties of one page, which a single reset must return to their
    // defaults under the given step text.
    void reset_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QVariantMap>("changed");
        QTest::addColumn<QString>("undoText");

        QTest::newRow("general") << Page::Prop_General
                                 << QVariantMap{{"Hue", 40}, {"Reverse", true}, {"Brightness", -20}}
                                 << "Reset general properties";
        QTest::newRow("audio") << Page::Prop_Audio
                               << QVariantMap{{"Volume", 250}, {"SmartAudioFade", true}}
                               << "Reset audio properties";
    }

    void reset()
    {
        QFETCH(Page, page);
        QFETCH(QVariantMap, changed);
        QFETCH(QString, undoText);

        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(Enums::VideoClip, QStringLiteral("{video}"));
        f.show(clip, page);
        // The reset button stays hidden while every property of the page is at its default.
        QTRY_VERIFY(f.resetButton()->isHidden());
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            f.doc->setClipPropertyUndoable(clip->uuid(), it.key(), it.value());
        QTRY_VERIFY(!f.resetButton()->isHidden());

        const int before = f.undoCount();
        emit f.resetButton()->clicked();
        // The whole reset is a single step, however many properties it changes.
        QCOMPARE(f.undoCount(), before + 1);
        QCOMPARE(f.doc->undoStack()->text(before), undoText);
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            // Each default is taken from the editor itself, so the check follows whatever default
            // the editor holds.
            const QVariant expected = f.panel->editor(it.key())->defaultValue();
            QCOMPARE(clip->property(it.key()), expected);
        }
        QTRY_VERIFY(f.resetButton()->isHidden());

        // One undo brings back all the changed values, and the reset button shows again.
        f.doc->undoStack()->undo();
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            QCOMPARE(clip->property(it.key()), it.value());
        QTRY_VERIFY(!f.resetButton()->isHidden());
    }

    // Hue's default is removed, so reset skips Hue with a warning but still resets Contrast to 0.
    void resetWithoutDefaultSkipsEditor()
    {
        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(Enums::VideoClip, QStringLiteral("{video}"));
        f.show(clip);
        f.doc->setClipPropertyUndoable(clip->uuid(), QStringLiteral("Hue"), 40);
        f.doc->setClipPropertyUndoable(clip->uuid(), QStringLiteral("Contrast"), 30);
        f.panel->editor(QStringLiteral("Hue"))->setDefaultValue(QVariant());

        MessageCapture messages;
        emit f.resetButton()->clicked();
        QCOMPARE(clip->property(QStringLiteral("Hue")).toInt(), 40);
        QCOMPARE(clip->property(QStringLiteral("Contrast")).toInt(), 0);
        QVERIFY(countOf(messages.warnings,
                        QStringLiteral("There is no default value for property:")) >= 1);
        // Only Hue differs now, and it has no default: nothing left to reset.
        QTRY_VERIFY(f.resetButton()->isHidden());
    }

    // Pages that do not support reset: a click must push nothing and log the warning exactly once.
    void resetUnsupported_data()
    {
        QTest::addColumn<Page>("page");

        QTest::newRow("crop") << Page::Prop_Crop;
        QTest::newRow("text") << Page::Prop_Text;
        QTest::newRow("pip") << Page::Prop_Pip;
        QTest::newRow("stickers") << Page::Prop_Stickers;
    }

    void resetUnsupported()
    {
        QFETCH(Page, page);

        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(Enums::VideoClip, QStringLiteral("{video}"));
        f.doc->setClipPropertyUndoable(clip->uuid(), QStringLiteral("Hue"), 40);
        f.show(clip, page);
        const int before = f.undoCount();

        MessageCapture messages;
        emit f.resetButton()->clicked();
        QCOMPARE(f.undoCount(), before);
        QCOMPARE(countOf(messages.warnings,
                         QStringLiteral("Can't reset properties, current page does not support "
                                        "reset")),
                 1);
        QCOMPARE(clip->property(QStringLiteral("Hue")).toInt(), 40);
        // A later change is made to check that it starts no pending update of the reset button on
        // such a page.
        f.doc->setClipPropertyUndoable(clip->uuid(), QStringLiteral("Contrast"), 10);
        // The reset timer must settle inactive with the button still hidden.
        QTRY_VERIFY(!f.panel->findChild<QTimer *>(QStringLiteral("ResetButtonTimer"))->isActive());
        QVERIFY(f.resetButton()->isHidden());
    }

    // Filters count as a change for the reset button, and resetting them removes both the list and
    // the effect clips.
    void filtersResetFollowsEffects()
    {
        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(Enums::VideoClip, QStringLiteral("{video}"));
        f.show(clip, Page::Prop_Filters);
        QTRY_VERIFY(f.resetButton()->isHidden());

        // Effect clips are placed on the effect track above the fixture's video row.
        const QString effectTrack = f.doc->effectTrackAbove(f.row);
        const QString filter = f.doc->addClip(Enums::EffectClip, effectTrack,
                                              QStringLiteral("{effect}"), Time(0), DocTest::sec(5));
        QVERIFY(!filter.isEmpty());
        f.doc->setClipPropertyUndoable(clip->uuid(), QStringLiteral("VideoEffects"),
                                       QStringList{filter});
        QTRY_VERIFY(!f.resetButton()->isHidden());

        const int before = f.undoCount();
        emit f.resetButton()->clicked();
        QCOMPARE(f.undoCount(), before + 1);
        QCOMPARE(f.doc->undoStack()->text(before), QStringLiteral("Reset filters"));
        QVERIFY(clip->property(QStringLiteral("VideoEffects")).toStringList().isEmpty());
        // The effect clip is gone from the project, not only from the clip's list.
        QVERIFY(!f.doc->clip(filter));
        QTRY_VERIFY(f.resetButton()->isHidden());
    }

    // Each row clicks filters (by name) or undoes or redoes, then compares the clip's filters
    // and the steps pushed.
    void filterClicks_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("applied");
        QTest::addColumn<int>("steps");

        // steps is the net move of the stack's index: in "undoing the removal" three clicks and
        // one undo leave 3 - 1 = 2 steps and the list back at Sepia, Vintage.
        QTest::newRow("Sepia on a clip without filters")
            << QStringList{"Sepia"} << QStringList{"Sepia"} << 1;
        QTest::newRow("Vintage after Sepia")
            << QStringList{"Sepia", "Vintage"} << QStringList{"Sepia", "Vintage"} << 2;
        QTest::newRow("Sepia again takes it off")
            << QStringList{"Sepia", "Vintage", "Sepia"} << QStringList{"Vintage"} << 3;
        QTest::newRow("undoing the removal") << QStringList{"Sepia", "Vintage", "Sepia", "undo"}
                                             << QStringList{"Sepia", "Vintage"} << 2;
        QTest::newRow("undoing the addition of Vintage")
            << QStringList{"Sepia", "Vintage", "undo"} << QStringList{"Sepia"} << 1;
        QTest::newRow("redoing it") << QStringList{"Sepia", "Vintage", "undo", "redo"}
                                    << QStringList{"Sepia", "Vintage"} << 2;
    }

    void filterClicks()
    {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, applied);
        QFETCH(int, steps);

        FiltersFixture f;
        QVERIFY(f.open());
        QVERIFY(f.page->isEnabled());
        // The page must show no filter before any action, with both rows unselected and
        // unnumbered.
        QTRY_VERIFY(f.shows({}));
        QUndoStack *stack = f.doc->undoStack();
        // The stack's index, not its count, is used because undo moves the index while redoable
        // commands stay counted.
        const int before = stack->index();
        // After each action the view must come to match the clip's current list, in order, before
        // the next action.
        for (const QString &action : actions) {
            if (action == QLatin1String("undo"))
                stack->undo();
            else if (action == QLatin1String("redo"))
                stack->redo();
            else
                f.click(effectUuid(action));
            // The page answers the document's news after the event loop's turn.
            QTRY_VERIFY2(f.shows(f.applied()), qPrintable(action));
        }

        QStringList expected;
        for (const QString &name : applied)
            expected << effectUuid(name);
        QCOMPARE(f.applied(), expected);
        QCOMPARE(stack->index() - before, steps);
        // Every step between before and the current index must be named "Change filter".
        for (int i = before; i < stack->index(); ++i)
            QCOMPARE(stack->text(i), QStringLiteral("Change filter"));
        const QString effectTrack = f.doc->effectTrackAbove(f.row);
        QCOMPARE(f.doc->trackType(effectTrack), Enums::EffectTrack);
        // Each filter clip must be an effect clip on the effect track above the row, with the
        // owner's position (2 s) and duration (5 s).
        for (const QString &uuid : f.owner->property(ClipProperties::VideoEffects).toStringList()) {
            const QSharedPointer<DocClip> effect = f.doc->clip(uuid);
            QVERIFY(effect);
            QCOMPARE(effect->type(), Enums::EffectClip);
            QCOMPARE(f.doc->trackOfClip(uuid), effectTrack);
            QCOMPARE(effect->position(), f.owner->position());
            QCOMPARE(effect->duration(), f.owner->duration());
        }
        // The filters taken off are gone from the project, not only from the list.
        QCOMPARE(f.doc->clipsOfTrack(effectTrack).size(), applied.size());
    }

    // The row names tell which effect each uuid is; "listed" says whether the filters view shows
    // it.
    void listedEffects_data()
    {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<bool>("listed");

        QTest::newRow("Sepia") << kSepia << true;
        QTest::newRow("Black & White") << "{149D3B60-FAD2-426D-9543-0096DF5C5FD5}" << true;
        QTest::newRow("No effect") << "{248bb39a-17aa-11e9-ab14-d663bd873d93}" << false;
        QTest::newRow("Random") << "{4809C2DA-E18D-44F5-8F25-F8298C3D3EEB}" << false;
        QTest::newRow("Pan left (motion)") << "{1B0D2D91-2717-4C1B-953F-E589F74FE762}" << false;
    }

    void listedEffects()
    {
        QFETCH(QString, effect);
        QFETCH(bool, listed);

        FiltersFixture f;
        QVERIFY(f.page);
        // The effect must exist in the application's effect library, so a row that is not listed
        // means the view leaves it out.
        QVERIFY(Application::instance()
                    ->libraryModel(Enums::EffectClip)
                    ->indexOfUuid(effect)
                    .isValid());
        QCOMPARE(f.effectRow(effect).isValid(), listed);
    }

    // trackMade says whether the page creates the effect track; the warning appears only for a
    // clip that lies on no track.
    void filtersPageEnabled_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("trackMade");
        QTest::addColumn<QString>("warning");

        QTest::newRow("video") << "video" << true << true << QString();
        QTest::newRow("photo") << "photo" << true << true << QString();
        QTest::newRow("audio: no VideoEffects") << "audio" << false << false << QString();
        QTest::newRow("no clip") << "none" << false << false << QString();
        QTest::newRow("clip on no track")
            << "deleted" << false << false << QStringLiteral("privEffectsTrackUuid isEmpty");
    }

    // Each row first sets an enabled video clip, removes every effect track, then sets the row's
    // clip and checks the page's enabled state, the effect tracks and the warning.
    void filtersPageEnabled()
    {
        QFETCH(QString, owner);
        QFETCH(bool, enabled);
        QFETCH(bool, trackMade);
        QFETCH(QString, warning);

        FiltersFixture f;
        QVERIFY(f.page);
        QSharedPointer<DocClip> clip;
        if (owner == QLatin1String("video"))
            clip = f.owner;
        else if (owner == QLatin1String("photo"))
            clip = f.add(Enums::PhotoClip, QStringLiteral("{photo}"), 3, 7);
        else if (owner == QLatin1String("audio"))
            clip = f.add(Enums::AudioClip, QStringLiteral("{audio}"));
        else if (owner == QLatin1String("deleted")) {
            // The owner is deleted from the project but still passed to the page, which then finds
            // no track for it.
            clip = f.owner;
            f.doc->deleteClip(clip->uuid());
        }
        // Enabled first, so that every row must switch it off itself.
        f.page->setDocClip(f.doc.data(), f.add(Enums::VideoClip, QStringLiteral("{six}"), 6, 20));
        QVERIFY(f.page->isEnabled());
        // With every effect track removed, a page that enables itself must create one, which
        // trackMade counts.
        for (const QString &track : f.doc->tracksOfType(Enums::EffectTrack))
            f.doc->removeTrack(track);

        MessageCapture capture;
        f.page->setDocClip(f.doc.data(), clip);
        QCOMPARE(f.page->isEnabled(), enabled);
        QCOMPARE(f.doc->tracksOfType(Enums::EffectTrack).size(), trackMade ? 1 : 0);
        QCOMPARE(countOf(capture.warnings, QStringLiteral("privEffectsTrackUuid isEmpty")),
                 warning.isEmpty() ? 0 : 1);
        // A disabled page puts nothing on the clip when clicked all the same.
        const int before = f.undoCount();
        // The click is emitted on the view directly, bypassing the widget's enabled state, so the
        // page itself must refuse to write when disabled.
        emit f.view->clicked(f.effectRow(kSepia));
        QCOMPARE(f.undoCount() > before, enabled);
    }

    // A listed uuid with no clip is skipped, and a click from a foreign model writes nothing.
    void filtersSkipMissingClipsAndRowsWithoutItem()
    {
        FiltersFixture f;
        const QString effectTrack = f.doc->effectTrackAbove(f.row);
        const QString sepia = f.doc->addClip(Enums::EffectClip, effectTrack, kSepia,
                                             f.owner->position(), f.owner->duration());
        QVERIFY(!sepia.isEmpty());
        // "{gone}" comes before Sepia, yet Sepia must show as number 1, so missing clips take no
        // place in the numbering.
        f.doc->setClipPropertyUndoable(f.owner->uuid(), ClipProperties::VideoEffects,
                                       QStringList{QStringLiteral("{gone}"), sepia});
        QVERIFY(f.open());
        QVERIFY(f.shows({kSepia}));

        // A row that names no item writes nothing.
        QStandardItemModel other(1, 1);
        const int before = f.undoCount();
        // The index belongs to another model and carries no uuid, so the page finds no effect to
        // apply.
        emit f.view->clicked(other.index(0, 0));
        QCOMPARE(f.undoCount(), before);

        f.click(kVintage);
        QTRY_VERIFY(f.shows({kSepia, kVintage}));
        QCOMPARE(f.undoCount(), before + 1);
        f.click(kSepia);
        QTRY_VERIFY(f.shows({kVintage}));
        QCOMPARE(f.applied(), QStringList{kVintage});
        // Taking Sepia off also deletes its effect clip from the project.
        QVERIFY(!f.doc->clip(sepia));
    }

    // Two Sepia clips are listed for the owner; a single click on Sepia must take both off in one
    // step and leave the effect track empty.
    void filterListedTwiceGoesAtOnce()
    {
        FiltersFixture f;
        const QString effectTrack = f.doc->effectTrackAbove(f.row);
        QStringList listed;
        for (int i = 0; i < 2; ++i)
            listed << f.doc->addClip(Enums::EffectClip, effectTrack, kSepia, f.owner->position(),
                                     f.owner->duration());
        f.doc->setClipPropertyUndoable(f.owner->uuid(), ClipProperties::VideoEffects, listed);
        QVERIFY(f.open());
        const int before = f.undoCount();
        f.click(kSepia);
        QTRY_VERIFY(f.shows({}));
        QCOMPARE(f.undoCount(), before + 1);
        QVERIFY(f.applied().isEmpty());
        QVERIFY(f.doc->clipsOfTrack(effectTrack).isEmpty());
    }

    // Resetting with no filters pushes nothing; after one Sepia click (one step) a reset pushes a
    // second, so the count ends at before + 2.
    void filtersResetWithoutFiltersPushesNothing()
    {
        FiltersFixture f;
        QVERIFY(f.open());
        const int before = f.undoCount();
        f.page->resetFilters();
        QCOMPARE(f.undoCount(), before);
        f.click(kSepia);
        QTRY_VERIFY(f.shows({kSepia}));
        f.page->resetFilters();
        QCOMPARE(f.undoCount(), before + 2);
        QTRY_VERIFY(f.shows({}));
    }

    // The filters page with two filters on, and the preview before and after "Sepia".
    void filtersSheet()
    {
        // The first part grabs the panel with two filters on; the second shows Sepia's effect on a
        // real preview.
        FiltersFixture f;
        QVERIFY(f.open());
        f.click(kVintage);
        QTRY_VERIFY(f.shows({kVintage}));
        f.click(kSepia);
        QTRY_VERIFY(f.shows({kVintage, kSepia}));
        QTRY_VERIFY(!f.resetButton()->isHidden());
        darkGround(f.panel.data());
        f.panel->resize(560, 620);
        const QImage page = f.panel->grab().toImage();

        // The preview is declared after f and destroyed before it, and the standalone page below
        // is destroyed first of all.
        PicturePreview preview;
        QVERIFY(preview.make(false));
        // A page of its own: the panel follows the current project by itself.
        PrivateEffectsPage filters;
        filters.resize(420, 520);
        filters.show();
        QVERIFY(QTest::qWaitForWindowExposed(&filters, TestWaits::kCeilingMs));
        // The standalone page is given the preview's project and photo clip directly.
        filters.setDocClip(preview.doc.data(), preview.owner);
        QVERIFY(filters.isEnabled());
        Player *player = preview.player.data();
        const QImage before = shownPicture(player);
        // The photo must not already read as sepia, or the later check would prove nothing.
        QVERIFY2(sepiaShare(before) < 0.8, qPrintable(QString::number(sepiaShare(before))));

        // A real click on Sepia in the standalone page's view.
        clickRow(filters.view(), kSepia);
        QTRY_COMPARE(preview.owner->property(ClipProperties::VideoEffects).toStringList().size(),
                     1);
        // Rendering the effect can take time, so up to 30 s are allowed for more than 97% of lit
        // pixels to read as sepia.
        QTRY_VERIFY_WITH_TIMEOUT(sepiaShare(shownPicture(player)) > 0.97, 30000);
        // The file name carries the rounded pixel ratio, e.g. "filters-sheet-2x.png" at ratio 2.
        QVERIFY(writeSheet(
            {page, before, player->grab().toImage()},
            QStringLiteral("filters-sheet-%1x.png").arg(qRound(f.panel->devicePixelRatioF()))));
    }

    void stickerMadeOnShow_data()
    {
        QTest::addColumn<double>("time");

        // The new sticker must start at the player's time: 0 s in one row, 12.5 s in the other.
        QTest::newRow("at the clip's start") << 0.0;
        QTest::newRow("at the player's time") << 12.5;
    }

    // Opening the page for a clip without stickers puts one on it at once.
    void stickerMadeOnShow()
    {
        QFETCH(double, time);

        StickersFixture f;
        QVERIFY(f.page);
        // The player is sought before the page opens, since the page places the new sticker at the
        // player's current time.
        QVERIFY(f.seek(time));
        const int before = f.undoCount();
        QVERIFY(f.open());
        // Opening the page pushes exactly one step, the making of the sticker.
        QCOMPARE(f.undoCount(), before + 1);
        QCOMPARE(f.lastStep(), QStringLiteral("Crete pip"));
        QCOMPARE(f.linked().size(), 1);
        const QSharedPointer<DocClip> sticker = f.doc->clip(f.linked().first());
        QVERIFY(sticker);
        QCOMPARE(f.page->currentStickerClip(), sticker);
        // The folder filter opens on the "Stickers" folder.
        QCOMPARE(f.page->folderFilter()->currentData().toString(), StickersFolderUuid);
        // The first picture of the "Stickers" folder.
        QCOMPARE(sticker->libraryUuid(), f.pictureAt(0));
        QVERIFY(f.doc->mediaLibraryModel()
                    ->dataForUuid(sticker->libraryUuid(), MediaLibraryModel::FoldersRole)
                    .toStringList()
                    .contains(StickersFolderUuid));
        QCOMPARE(sticker->position(), DocTest::sec(time));
        // The sticker ends where the owner ends: at 12.5 s on the 30 s owner it lasts 17.5 s.
        QCOMPARE(sticker->position() + sticker->duration(),
                 f.owner->position() + f.owner->duration());
        const QString title =
            f.doc->mediaLibraryModel()
                ->dataForUuid(sticker->libraryUuid(), MediaLibraryModel::TitleRole)
                .toString();
        QVERIFY(!title.isEmpty());
        // The toolbar shows one button whose id is the sticker's uuid and whose text is its
        // picture's title.
        QCOMPARE(toolbarItems(&f.selector),
                 (QList<QPair<QString, QString>>{{sticker->uuid(), title}}));
        QCOMPARE(f.page->titleEdit()->text(), title);
        QVERIFY(f.editorsShown());
        QVERIFY(f.selector.isVisible());
        // The preview edits it, without the picture-in-picture shape bar.
        auto *logic = f.player->findChild<PlayerPipLogic *>();
        // The player's picture-in-picture logic must be editing the new sticker.
        QVERIFY(logic);
        QCOMPARE(logic->pipClip(), QSharedPointer<const DocClip>(sticker));
    }

    void stickerSelectedByTime_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<int>("selected");

        // The first sticker runs from 20 s to 30 s and the second from 10 s to 30 s, so 5 s falls
        // in neither, 15 s in the second only and 25 s in both.
        QTest::newRow("none holds the time: the first") << 5.0 << 0;
        QTest::newRow("only the second holds it") << 15.0 << 1;
        QTest::newRow("both hold it: the first") << 25.0 << 0;
    }

    void stickerSelectedByTime()
    {
        QFETCH(double, time);
        QFETCH(int, selected);

        StickersFixture f;
        QVERIFY(f.seek(20));
        QVERIFY(f.open());
        QVERIFY(f.seek(10));
        // The add button makes the second sticker at the player's time of 10 s and makes it
        // current.
        emit f.selector.addClicked();
        QCOMPARE(f.linked().size(), 2);
        const QSharedPointer<DocClip> second = f.doc->clip(f.linked().at(1));
        QCOMPARE(second->position(), DocTest::sec(10));
        QCOMPARE(f.page->currentStickerClip(), second);

        QVERIFY(f.seek(time));
        // Reopening makes the page choose again: the first sticker holding the time, or the first
        // one when none does.
        QVERIFY(f.reopen());
        QCOMPARE(f.page->stickerClips().size(), 2);
        const QSharedPointer<DocClip> expected = f.doc->clip(f.linked().at(selected));
        QCOMPARE(f.page->currentStickerClip(), expected);
        // The title edit matches the text of the chosen sticker's toolbar button.
        QCOMPARE(f.page->titleEdit()->text(), toolbarItems(&f.selector).at(selected).second);
    }

    // A click on the picture the sticker shows changes nothing; another picture replaces the
    // sticker in its place, keeping what the user gave it.
    void stickerPictureExchanged()
    {
        // The second sticker is the current one, and its custom title "Mine" must survive the
        // picture exchange.
        StickersFixture f;
        QVERIFY(f.open());
        emit f.selector.addClicked();
        QCOMPARE(f.linked().size(), 2);
        const QSharedPointer<DocClip> old = f.page->currentStickerClip();
        QCOMPARE(old->uuid(), f.linked().at(1));
        f.doc->setClipPropertyUndoable(old->uuid(), ClipProperties::CustomTitle,
                                       QStringLiteral("Mine"));
        const int before = f.undoCount();
        // Clicking the picture the sticker already shows pushes no step.
        clickRow(f.page->libraryView(), old->libraryUuid());
        QCOMPARE(f.undoCount(), before);

        // The fourth picture of the folder, checked to differ from the current one.
        const QString other = f.pictureAt(3);
        QVERIFY(other != old->libraryUuid());
        clickRow(f.page->libraryView(), other);
        // Replacing the picture is one step, "Change pip", and makes a new clip in place of the
        // old one.
        QCOMPARE(f.undoCount(), before + 1);
        QCOMPARE(f.lastStep(), QStringLiteral("Change pip"));
        const QSharedPointer<DocClip> sticker = f.page->currentStickerClip();
        QVERIFY(sticker && sticker != old);
        QCOMPARE(sticker->libraryUuid(), other);
        QVERIFY(!f.doc->clip(old->uuid()));
        QCOMPARE(f.linked().size(), 2);
        // The new clip takes the old one's slot, index 1 of LinkedClips, and the toolbar button
        // keeps the custom title.
        QCOMPARE(f.linked().at(1), sticker->uuid());
        QCOMPARE(toolbarItems(&f.selector).at(1),
                 (QPair<QString, QString>(sticker->uuid(), QStringLiteral("Mine"))));
        QCOMPARE(f.page->titleEdit()->text(), QStringLiteral("Mine"));
        QCOMPARE(sticker->position(), old->position());
        QCOMPARE(sticker->duration(), old->duration());
        QCOMPARE(sticker->property(ClipProperties::CustomTitle).toString(), QStringLiteral("Mine"));
        const MediaLibraryItem item = f.doc->mediaLibraryModel()->itemByUuid(other);
        // The expected geometry is the old geometry adapted to the new picture's aspect ratio by
        // the same helpers the page uses.
        const auto expected = LinkedClipsPage::adaptedGeometry(
            old->property(ClipProperties::PiPGeometry).value<ClipProperties::PiPGeometryStruct>(),
            LinkedClipsPage::itemAspectRatio(item));
        const auto geometry = sticker->property(ClipProperties::PiPGeometry)
                                  .value<ClipProperties::PiPGeometryStruct>();
        QCOMPARE(geometry.x, expected.x);
        QCOMPARE(geometry.y, expected.y);
        QCOMPARE(geometry.width, expected.width);
        QCOMPARE(geometry.height, expected.height);
    }

    void stickerFolderFilter()
    {
        // Clicking the folder already shown does nothing; another folder replaces the sticker with
        // that folder's first picture.
        StickersFixture f;
        QVERIFY(f.open());
        const QSharedPointer<DocClip> old = f.page->currentStickerClip();
        QVERIFY(old);
        const int before = f.undoCount();
        // Choosing the folder shown already changes nothing.
        emit f.page->folderFilter()->itemClicked(StickersFolderUuid);
        QCOMPARE(f.undoCount(), before);

        // Choosing the Icons folder is one "Change pip" step and still leaves exactly one linked
        // clip.
        emit f.page->folderFilter()->itemClicked(IconsFolderUuid);
        QCOMPARE(f.page->folderFilter()->currentData().toString(), IconsFolderUuid);
        QCOMPARE(f.undoCount(), before + 1);
        QCOMPARE(f.lastStep(), QStringLiteral("Change pip"));
        const QSharedPointer<DocClip> sticker = f.page->currentStickerClip();
        QVERIFY(sticker);
        QCOMPARE(sticker->libraryUuid(), f.pictureAt(0));
        QVERIFY(f.doc->mediaLibraryModel()
                    ->dataForUuid(sticker->libraryUuid(), MediaLibraryModel::FoldersRole)
                    .toStringList()
                    .contains(IconsFolderUuid));
        QCOMPARE(f.linked(), QStringList{sticker->uuid()});
        // The folder filter offers two folder buttons.
        QCOMPARE(f.page->folderFilter()->itemButtons().size(), 2);
    }

    void stickerTitle_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("steps");

        // "=" stands for the picture's own title and is replaced in the test; clearing the title
        // or typing the picture's title pushes no step.
        QTest::newRow("a name") << "Hello" << 1;
        QTest::newRow("markup stays text") << "<b>Bold</b> &amp;" << 1;
        QTest::newRow("cleared, never named") << "" << 0;
        QTest::newRow("the picture's own title") << "=" << 0;
    }

    // Typing renames the toolbar button at once; the project learns the name when the edit ends.
    void stickerTitle()
    {
        QFETCH(QString, typed);
        QFETCH(int, steps);

        StickersFixture f;
        QVERIFY(f.open());
        const QSharedPointer<DocClip> sticker = f.page->currentStickerClip();
        QVERIFY(sticker);
        const QString pictureTitle = f.page->titleEdit()->text();
        if (typed == QLatin1String("="))
            typed = pictureTitle;
        const int before = f.undoCount();
        EditableLabel *edit = f.page->titleEdit();
        // selectAll and Backspace clear the edit, so the typed text replaces the whole title.
        QVERIFY(f.focusTitle());
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        // While typing, the toolbar button follows at once, but nothing is written to the project
        // yet.
        QCOMPARE(toolbarItems(&f.selector).first().second, typed);
        QCOMPARE(f.undoCount(), before);
        QVERIFY(!sticker->property(ClipProperties::CustomTitle).isValid() ||
                sticker->property(ClipProperties::CustomTitle).toString().isEmpty());

        // Return ends the edit; only then is a changed title written as one step.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(f.undoCount(), before + steps);
        // A cleared or unchanged title shows the picture's own title again.
        const QString shown = steps ? typed : pictureTitle;
        QCOMPARE(edit->text(), shown);
        QCOMPARE(toolbarItems(&f.selector).first().second, shown);
        if (steps)
            QCOMPARE(sticker->property(ClipProperties::CustomTitle).toString(), typed);
        // The same text once more is no change.
        emit edit->editingFinished();
        // A second editingFinished with the same text must push no further step.
        QCOMPARE(f.undoCount(), before + steps);
    }

    // Without selectAll the typed " two" lands after the existing title, as named expects.
    void stickerTitleClearedAndUndone()
    {
        StickersFixture f;
        QVERIFY(f.open());
        const QSharedPointer<DocClip> sticker = f.page->currentStickerClip();
        QVERIFY(sticker);
        const QString pictureTitle = f.page->titleEdit()->text();
        EditableLabel *edit = f.page->titleEdit();
        QVERIFY(f.focusTitle());
        QTest::keyClicks(edit, QStringLiteral(" two"));
        QTest::keyClick(edit, Qt::Key_Return);
        const QString named = pictureTitle + QStringLiteral(" two");
        QCOMPARE(sticker->property(ClipProperties::CustomTitle).toString(), named);

        QVERIFY(f.focusTitle());
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Return on an empty edit clears CustomTitle, and the edit and toolbar show the picture's
        // title again.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(sticker->property(ClipProperties::CustomTitle).toString().isEmpty());
        QCOMPARE(edit->text(), pictureTitle);
        QCOMPARE(toolbarItems(&f.selector).first().second, pictureTitle);

        // The first undo brings back the " two" name and the second the picture's own title, each
        // shown in both the edit and the toolbar.
        f.doc->undoStack()->undo();
        QTRY_COMPARE(edit->text(), named);
        QCOMPARE(toolbarItems(&f.selector).first().second, named);
        f.doc->undoStack()->undo();
        QTRY_COMPARE(edit->text(), pictureTitle);
        QCOMPARE(toolbarItems(&f.selector).first().second, pictureTitle);
    }

    void stickerRemoved_data()
    {
        QTest::addColumn<bool>("current");

        QTest::newRow("the current one") << true;
        QTest::newRow("another one") << false;
    }

    // Two stickers exist, the second current; one is removed, then the last one.
    void stickerRemoved()
    {
        QFETCH(bool, current);

        StickersFixture f;
        QVERIFY(f.open());
        emit f.selector.addClicked();
        QCOMPARE(f.linked().size(), 2);
        const QString first = f.linked().at(0);
        const QString second = f.linked().at(1);
        QCOMPARE(f.page->currentStickerClip()->uuid(), second);
        const QString removed = current ? second : first;
        const QString kept = current ? first : second;

        const int before = f.undoCount();
        {
            MessageCapture capture;
            emit f.selector.removeClicked(removed);
            QCOMPARE(countOf(capture.infos, current ? QStringLiteral("Remove current: true")
                                                    : QStringLiteral("Remove current: false")),
                     1);
        }
        // Removing a sticker is one "Remove pip" step, after which the kept sticker becomes
        // current.
        QCOMPARE(f.undoCount(), before + 1);
        QCOMPARE(f.lastStep(), QStringLiteral("Remove pip"));
        QVERIFY(!f.doc->clip(removed));
        QCOMPARE(f.linked(), QStringList{kept});
        QCOMPARE(f.page->currentStickerClip()->uuid(), kept);
        QCOMPARE(toolbarItems(&f.selector).size(), 1);
        QVERIFY(f.editorsShown());

        // With the last sticker gone, no sticker is current, the toolbar is empty, the editors are
        // hidden and the player edits no pip clip.
        emit f.selector.removeClicked(kept);
        QVERIFY(f.linked().isEmpty());
        QVERIFY(!f.page->currentStickerClip());
        QVERIFY(toolbarItems(&f.selector).isEmpty());
        QVERIFY(!f.page->titleEdit()->isVisibleTo(f.page));
        QVERIFY(!f.page->folderFilter()->isVisibleTo(f.page));
        QVERIFY(!f.page->libraryView()->isVisibleTo(f.page));
        auto *logic = f.player->findChild<PlayerPipLogic *>();
        QVERIFY(logic && !logic->pipClip());
    }

    // The shared toolbar serves the shown page only.
    void stickersHiddenPageLeavesToolbar()
    {
        // Leaving the page hides the shared toolbar and clears the player's pip clip; the
        // toolbar's add and remove signals are then ignored.
        StickersFixture f;
        QVERIFY(f.open());
        QVERIFY(f.selector.isVisible());
        const QString sticker = f.linked().first();
        f.panel->setPage(Page::Prop_General);
        QVERIFY(!f.selector.isVisible());
        auto *logic = f.player->findChild<PlayerPipLogic *>();
        QVERIFY(logic && !logic->pipClip());
        const int before = f.undoCount();
        emit f.selector.addClicked();
        emit f.selector.removeClicked(sticker);
        QCOMPARE(f.undoCount(), before);
        QCOMPARE(f.linked(), QStringList{sticker});

        // Back on the page the toolbar shows again, and add makes a second sticker in one step.
        f.panel->setPage(Page::Prop_Stickers);
        QVERIFY(f.selector.isVisible());
        emit f.selector.addClicked();
        QCOMPARE(f.undoCount(), before + 1);
        QCOMPARE(f.linked().size(), 2);
    }

    // A sticker put on a picture shows on the preview's composed frame.
    void stickersSheet()
    {
        // The preview is declared first and destroyed last, after the page and its selector.
        PicturePreview preview;
        QVERIFY(preview.make(true));
        Player *player = preview.player.data();
        const QImage before = shownPicture(player);

        ClipSelectorToolbar selector;
        StickersPage page(&selector);
        page.setPlayer(player);
        // The standalone page gets the player, the project and the photo clip; setting the clip
        // makes a sticker on it.
        page.onAppDocumentChanged(preview.doc.data());
        page.setClip(preview.owner);
        page.resize(400, 560);
        darkGround(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestWaits::kCeilingMs));
        const QSharedPointer<DocClip> sticker = page.currentStickerClip();
        QVERIFY(sticker);
        QCOMPARE(preview.owner->property(ClipProperties::LinkedClips).toStringList(),
                 QStringList{sticker->uuid()});
        // Past the fade with which an overlay comes in at its start.
        player->setCurrentTime(DocTest::sec(2));
        // Enough of the frame changes where the sticker lies.
        const auto changed = [&]() {
            // A shown picture of another size than before counts as no change.
            const QImage now = shownPicture(player);
            if (now.size() != before.size())
                return 0;
            int count = 0;
            for (int y = 0; y < now.height(); y += 2) {
                for (int x = 0; x < now.width(); x += 2)
                    count += now.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
            }
            return count;
        };
        // Counts differing pixels over every second pixel in both directions; the threshold is
        // width * height / 400, so for a 640x480 frame 768 of 76800 samples (1%) must change.
        QTRY_VERIFY_WITH_TIMEOUT(changed() > before.width() * before.height() / 400, 30000);
        QVERIFY(writeSheet(
            {page.grab().toImage(), player->grab().toImage()},
            QStringLiteral("stickers-sheet-%1x.png").arg(qRound(page.devicePixelRatioF()))));
        // The page is hidden and detached from the project before the preview goes.
        page.hide();
        page.onAppDocumentChanged(nullptr);
    }

    void fadeLimits_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("limitMsec");

        // The rows agree with a limit of half the clip capped at 10 s: 6 s gives 3 s, while 30 s
        // and 20 s give 10 s.
        QTest::newRow("6 s clip") << "{six}" << 6.0 << qint64(3000);
        QTest::newRow("30 s clip") << "{thirty}" << 30.0 << qint64(10000);
        QTest::newRow("20 s audio") << "{audio}" << 20.0 << qint64(10000);
    }

    void fadeLimits()
    {
        QFETCH(QString, library);
        QFETCH(double, seconds);
        QFETCH(qint64, limitMsec);

        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        // "{audio}" is added as an audio clip on the audio track, the other rows as video.
        const auto type = library == QLatin1String("{audio}") ? Enums::AudioClip : Enums::VideoClip;
        const auto clip = f.add(type, library, seconds);
        QCOMPARE(clip->duration(), DocTest::sec(seconds));
        f.show(clip, Page::Prop_Audio);
        for (const QString &key : {QStringLiteral("FadeIn"), QStringLiteral("FadeOut")}) {
            // Both fade editors must be DurationEditors whose range runs from 0 to the row's
            // limit.
            auto *fade = qobject_cast<DurationEditor *>(f.panel->editor(key)->editor());
            QVERIFY(fade);
            QCOMPARE(fade->timeMinimum(), Time(0));
            QCOMPARE(fade->timeMaximum(), Time::fromMsec(limitMsec));
        }
    }

    void audioEditorsEnabled_data()
    {
        QTest::addColumn<Enums::ClipType>("type");
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("detach");
        QTest::addColumn<bool>("enabled");

        // A detached video's audio editors are disabled; a video keeping its audio and an audio
        // clip have them enabled.
        QTest::newRow("video keeps audio") << Enums::VideoClip << "{video}" << false << true;
        QTest::newRow("video detached") << Enums::VideoClip << "{video}" << true << false;
        QTest::newRow("audio clip") << Enums::AudioClip << "{audio}" << false << true;
    }

    void audioEditorsEnabled()
    {
        QFETCH(Enums::ClipType, type);
        QFETCH(QString, library);
        QFETCH(bool, detach);
        QFETCH(bool, enabled);

        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(type, library);
        f.show(clip, Page::Prop_Audio);
        if (detach) {
            // Unchecking "Keep original audio track" detaches the audio.
            VorButton *keep = buttonOf(f.panel->editor(QStringLiteral("DetachedAudio")));
            // The editor is inverted: checked means the audio is kept, and unchecking it writes
            // DetachedAudio true.
            QVERIFY(keep->isChecked());
            keep->setChecked(false);
            QTRY_COMPARE(clip->property(QStringLiteral("DetachedAudio")).toBool(), true);
        }
        const QStringList keys{"Volume",      "FadeIn",         "FadeOut",
                               "AudioEffect", "SmartAudioFade", "Loop"};
        for (const QString &key : keys)
            QVERIFY2(f.panel->editor(key)->isEnabled() == enabled, qPrintable(key));
        // Undoing the detach enables every audio editor again.
        if (detach) {
            f.doc->undoStack()->undo();
            for (const QString &key : keys)
                QVERIFY2(f.panel->editor(key)->isEnabled(), qPrintable(key));
        }
    }

    void cropFeed_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("refreshesAtOnce");
        QTest::addColumn<bool>("dueAfterFirstDelay");

        // Two positions 50 ms apart; the timer is checked when 120 ms have passed.
        QTest::newRow("paused") << int(Player::Paused) << 2 << false;
        // Paused refreshes at both positions at once; scrubbing defers until 100 ms after the last
        // position (50 + 100 = 150); playing keeps the refresh due 100 ms after the first (0 + 100
        // = 100).
        QTest::newRow("scrubbing") << int(Player::Scrubbing) << 0 << false;
        QTest::newRow("playing") << int(Player::Playing) << 0 << true;
    }

    void cropFeed()
    {
        QFETCH(int, state);
        QFETCH(int, refreshesAtOnce);
        QFETCH(bool, dueAfterFirstDelay);

        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(Enums::VideoClip, QStringLiteral("{video}"));
        f.doc->setClipPropertyUndoable(clip->uuid(), QStringLiteral("FrameScaleStrategy"),
                                       QVariant::fromValue(Enums::Crop));
        f.show(clip, Page::Prop_Crop);
        auto *timer = f.panel->findChild<QTimer *>(QStringLiteral("CropRefreshTimer"));
        QVERIFY(timer);
        // The timer is stopped so the count starts from no pending refresh.
        timer->stop();
        f.state = state;

        MessageCapture messages;
        // The first position arrives at clock 0 and the second at clock 50, with the player's time
        // set to 2 s before it.
        f.panel->onPlayerPosChanged(DocTest::sec(1));
        f.clock = 50;
        f.now = DocTest::sec(2);
        f.panel->onPlayerPosChanged(DocTest::sec(2));
        QCOMPARE(countOf(messages.debugs, kRefreshLine), refreshesAtOnce);
        // The timer is active only when the refresh was deferred.
        QCOMPARE(timer->isActive(), refreshesAtOnce == 0);
        if (refreshesAtOnce) {
            QCOMPARE(f.panel->cropEditor()->params().mediaTime, DocTest::sec(2));
            return;
        }

        // Playing keeps the refresh due 100 ms after the first position, scrubbing puts it off
        // to 100 ms after the last.
        f.clock = 120;
        // The wait catches the timer's real timeout, but whether it refreshes is decided from the
        // fake clock: at 120 playing is past its 100 ms and scrubbing is not yet at 150.
        QSignalSpy fired(timer, &QTimer::timeout);
        QVERIFY(fired.wait(TestWaits::kCeilingMs));
        QCOMPARE(countOf(messages.debugs, kRefreshLine), dueAfterFirstDelay ? 1 : 0);
        if (!dueAfterFirstDelay) {
            QVERIFY(timer->isActive());
            // At 160 the scrubbing refresh is past due and fires on the next timeout.
            f.clock = 160;
            QVERIFY(fired.wait(TestWaits::kCeilingMs));
            QCOMPARE(countOf(messages.debugs, kRefreshLine), 1);
        }
        // After the refresh no timer is left pending.
        QVERIFY(!timer->isActive());
        // Timed refreshes show the frame where the player stands then.
        QCOMPARE(f.panel->cropEditor()->params().mediaTime, DocTest::sec(2));
    }

    void cropFeedSameMediaTime()
    {
        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(Enums::VideoClip, QStringLiteral("{video}"));
        f.doc->setClipPropertyUndoable(clip->uuid(), QStringLiteral("FrameScaleStrategy"),
                                       QVariant::fromValue(Enums::Crop));
        // A quarter of the speed: four neighbouring ticks of the timeline share a media tick.
        f.doc->setClipPropertyUndoable(clip->uuid(), QStringLiteral("Speed"), 0.25);
        // Three positions in a row give one refresh because they share a media time; 8000 gives a
        // second one.
        f.show(clip, Page::Prop_Crop);

        MessageCapture messages;
        f.panel->onPlayerPosChanged(Time(4000));
        f.panel->onPlayerPosChanged(Time(4001));
        f.panel->onPlayerPosChanged(Time(4002));
        QCOMPARE(countOf(messages.debugs, kRefreshLine), 1);
        f.panel->onPlayerPosChanged(Time(8000));
        QCOMPARE(countOf(messages.debugs, kRefreshLine), 2);

        // Away from the crop page the player's position is not followed.
        f.panel->setPage(Page::Prop_General);
        // On another page the position is ignored, so the count stays at 2.
        f.panel->onPlayerPosChanged(Time(12000));
        QCOMPARE(countOf(messages.debugs, kRefreshLine), 2);
    }

    void cropRepaintOnlyWhileCropShown()
    {
        // The repaint timer runs only while the crop page is shown and the crop editor is visible
        // under the Crop strategy.
        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(Enums::VideoClip, QStringLiteral("{video}"));
        auto *repaint = f.panel->findChild<QTimer *>(QStringLiteral("CropRepaintTimer"));
        QVERIFY(repaint);
        f.show(clip, Page::Prop_Crop);
        QVERIFY(!repaint->isActive());
        // With the default strategy the crop editor starts hidden and the timer idle.
        QVERIFY(f.panel->cropEditor()->isHidden());

        f.doc->setClipPropertyUndoable(clip->uuid(), QStringLiteral("FrameScaleStrategy"),
                                       QVariant::fromValue(Enums::Crop));
        // The refresh follows a moment later by the panel's clock.
        f.clock = 1000;
        // Clock values of 1000 and then 2000 let each delayed change of the editor's visibility
        // happen.
        QTRY_VERIFY(repaint->isActive());
        QVERIFY(!f.panel->cropEditor()->isHidden());
        // Leaving the crop page stops the timer, and returning starts it again.
        f.panel->setPage(Page::Prop_General);
        QVERIFY(!repaint->isActive());
        f.panel->setPage(Page::Prop_Crop);
        QVERIFY(repaint->isActive());
        f.doc->setClipPropertyUndoable(clip->uuid(), QStringLiteral("FrameScaleStrategy"),
                                       QVariant::fromValue(Enums::Fit));
        f.clock = 2000;
        QTRY_VERIFY(!repaint->isActive());
        QVERIFY(f.panel->cropEditor()->isHidden());
    }

    void watcher_data()
    {
        QTest::addColumn<QStringList>("watched");
        QTest::addColumn<bool>("otherClip");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<bool>("twice");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<int>("emitted");

        // Key matching is case-sensitive, a second watch of the same clip and keys does not double
        // the signal, and blocked signals emit nothing.
        const QStringList pip{"PiPGeometry"};
        QTest::newRow("watched key") << pip << false << "PiPGeometry" << false << false << 1;
        QTest::newRow("watched twice") << pip << false << "PiPGeometry" << true << false << 1;
        QTest::newRow("other key") << pip << false << "Volume" << false << false << 0;
        QTest::newRow("other clip") << pip << true << "PiPGeometry" << false << false << 0;
        QTest::newRow("blocked") << pip << false << "PiPGeometry" << false << true << 0;
        QTest::newRow("case differs")
            << QStringList{"pipgeometry"} << false << "PiPGeometry" << false << false << 0;
        QTest::newRow("one of two keys")
            << QStringList{"ClipPos", "Volume"} << false << "Volume" << false << false << 1;
    }

    void watcher()
    {
        QFETCH(QStringList, watched);
        QFETCH(bool, otherClip);
        QFETCH(QString, changed);
        QFETCH(bool, twice);
        QFETCH(bool, blocked);
        QFETCH(int, emitted);

        QScopedPointer<Document> doc(DocTest::newProject(nullptr, Enums::Simple));
        const QString row = doc->mainVideoTrack(true);
        const QString first = doc->addClip(Enums::VideoClip, row, QStringLiteral("{video}"),
                                           Time(0), DocTest::sec(5));
        const QString second = doc->addClip(Enums::VideoClip, row, QStringLiteral("{video}"),
                                            DocTest::sec(5), DocTest::sec(5));
        ClipPropertyWatcher watcher;
        QVERIFY(!watcher.isWatching());
        // A repeated watch with the same arguments must still report each change once.
        watcher.watch(doc.data(), doc->clip(first), watched);
        if (twice)
            watcher.watch(doc.data(), doc->clip(first), watched);
        QVERIFY(watcher.isWatching());
        // blockSignals comes from QObject and silences valueChanged while the watch itself stays
        // on.
        watcher.blockSignals(blocked);
        QSignalSpy values(&watcher, &ClipPropertyWatcher::valueChanged);

        // x 0.1, width 0.5 and height 0.4 with the other fields at their defaults; the received
        // value is compared with == after passing through a QVariant.
        ClipProperties::PiPGeometryStruct geometry;
        geometry.x = 0.1;
        geometry.width = 0.5;
        geometry.height = 0.4;
        const bool volume = changed == QLatin1String("Volume");
        const QVariant value = volume ? QVariant(150) : QVariant::fromValue(geometry);
        // The write goes to the second clip in the "other clip" row, so the watcher of the first
        // must stay silent.
        doc->setClipPropertyUndoable(otherClip ? second : first, changed, value);
        QCOMPARE(values.count(), emitted);
        if (emitted) {
            // The signal carries the key first and the new value second.
            QCOMPARE(values.at(0).at(0).toString(), changed);
            if (volume)
                QCOMPARE(values.at(0).at(1).toInt(), 150);
            else
                QVERIFY(values.at(0).at(1).value<ClipProperties::PiPGeometryStruct>() == geometry);
        }
    }

    void watcherStates()
    {
        // Checks the watcher's states: a position report on a shift, idle after empty or null
        // arguments and unwatch, and ending when the document goes.
        QScopedPointer<Document> doc(DocTest::newProject(nullptr, Enums::Simple));
        const QString row = doc->mainVideoTrack(true);
        const QString uuid = doc->addClip(Enums::VideoClip, row, QStringLiteral("{video}"), Time(0),
                                          DocTest::sec(5));
        const auto clip = doc->clip(uuid);
        ClipPropertyWatcher watcher;
        QSignalSpy values(&watcher, &ClipPropertyWatcher::valueChanged);

        // A shift moves the watched clip: its new place is reported.
        watcher.watch(doc.data(), clip, QStringLiteral("ClipPos"));
        // Shifting the span from 0 to 100 s by 2 s moves the clip to 2 s, which the ClipPos watch
        // reports.
        doc->shiftClips(row, {Time(0), DocTest::sec(100)}, DocTest::sec(2), {});
        QCOMPARE(values.count(), 1);
        QCOMPARE(values.at(0).at(1).value<Time>(), DocTest::sec(2));

        // An empty key list after a valid watch leaves the watcher idle.
        watcher.watch(doc.data(), clip, QStringList());
        // The empty list idles the watcher, so the later Volume write adds no signal.
        QVERIFY(!watcher.isWatching());
        doc->setClipPropertyUndoable(uuid, QStringLiteral("Volume"), 120);
        QCOMPARE(values.count(), 1);

        // A null document or a null clip leaves the watcher idle.
        watcher.watch(nullptr, clip, QStringLiteral("Volume"));
        QVERIFY(!watcher.isWatching());
        watcher.watch(doc.data(), nullptr, QStringLiteral("Volume"));
        QVERIFY(!watcher.isWatching());

        watcher.watch(doc.data(), clip, QStringLiteral("Volume"));
        QVERIFY(watcher.isWatching());
        watcher.unwatch();
        QVERIFY(!watcher.isWatching());
        doc->setClipPropertyUndoable(uuid, QStringLiteral("Volume"), 130);
        QCOMPARE(values.count(), 1);

        // A document that goes ends the watch.
        watcher.watch(doc.data(), clip, QStringLiteral("Volume"));
        // Destroying the document must end the watch without an unwatch call.
        doc.reset();
        QVERIFY(!watcher.isWatching());
    }

    void sheet()
    {
        // Sets several non-default values so every page shows something to look at, then grabs all
        // seven pages.
        PanelFixture f;
        QTRY_VERIFY(f.followsDocument());
        const auto clip = f.add(Enums::VideoClip, QStringLiteral("{video}"));
        const QString uuid = clip->uuid();
        f.doc->setClipPropertyUndoable(uuid, QStringLiteral("Hue"), 40);
        f.doc->setClipPropertyUndoable(uuid, QStringLiteral("Brightness"), -35);
        f.doc->setClipPropertyUndoable(uuid, QStringLiteral("Reverse"), true);
        f.doc->setClipPropertyUndoable(uuid, QStringLiteral("Volume"), 250);
        f.doc->setClipPropertyUndoable(uuid, QStringLiteral("FadeIn"),
                                       QVariant::fromValue(Time::fromMsec(1200)));
        f.doc->setClipPropertyUndoable(uuid, QStringLiteral("FrameScaleStrategy"),
                                       QVariant::fromValue(Enums::Crop));
        f.doc->setClipPropertyUndoable(uuid, QStringLiteral("CropRect"),
                                       QRectF(0.1, 0.1, 0.6, 0.6));
        f.panel->setDocClip(clip);
        // The main window's dark ground, which the panel's texts are made for.
        f.panel->setAutoFillBackground(true);
        QPalette palette = f.panel->palette();
        palette.setColor(QPalette::Window, QColor(0x29, 0x29, 0x29));
        f.panel->setPalette(palette);
        f.panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.panel.data(), TestWaits::kCeilingMs));

        const QList<Page> pages{Page::Prop_General, Page::Prop_Audio,   Page::Prop_Crop,
                                Page::Prop_Text,    Page::Prop_Filters, Page::Prop_Pip,
                                Page::Prop_Stickers};
        QList<QPixmap> shots;
        for (Page page : pages) {
            f.panel->setPage(page);
            // The 50 ms wait lets the new page lay out and paint before the grab.
            QTest::qWait(50);
            shots << f.panel->grab();
        }
        const QPixmap &first = shots.first();
        const qreal ratio = first.devicePixelRatio();
        const QSize cell = first.size();
        // Two columns by four rows for seven shots; the eighth cell stays black, and shot 6 lands
        // at column 0, row 3.
        QImage sheet(QSize(cell.width() * 2, cell.height() * 4), QImage::Format_RGB32);
        sheet.fill(Qt::black);
        QPainter painter(&sheet);
        // Laid out pixel for pixel, whatever the ratio the shots were taken at.
        for (int i = 0; i < shots.size(); ++i) {
            // The cell size comes from the first shot in device pixels, and ratio 1 makes each
            // shot draw at that size.
            QImage shot = shots.at(i).toImage();
            shot.setDevicePixelRatio(1);
            painter.drawImage(QPoint((i % 2) * cell.width(), (i / 2) * cell.height()), shot);
        }
        painter.end();
        const QString path =
            QDir(QCoreApplication::applicationDirPath())
                .filePath(QStringLiteral("clipproperties-sheet-%1x.png").arg(qRound(ratio)));
        // The file name carries the rounded pixel ratio; the save is verified before the path is
        // logged.
        QVERIFY(sheet.save(path));
        qInfo() << "Sheet written to" << path;
    }
};

int main(int argc, char **argv)
{
    // The application object reads its settings: keep them out of the real home.
    return ProgramTest::run<TestClipPropertiesWidget>(argc, argv, {QStringLiteral("tst_clippropertieswidget")});
}

#include "tst_clippropertieswidget.moc"
