/*
 * Shows every project of the document storage as a card on a scrolling page, in one group widget
 * per local day of last modification, with the newest day at the top. The storage's signals drive
 * insertDoc and removeDoc, which keep two maps in step: groupsMap from day to its group widget and
 * cards, and clipsMap from document to card. Cards send remove, open and context-menu requests
 * back to Private, which asks the user where needed and then calls the storage. A change to the
 * current document's modification time can move its card to another day, and opening or creating a
 * project emits finished.
 */
#include "ui/myvideos/myvideoslibrary.h"

#include "application.h"
#include "document/document.h"
#include "project/documentsstorage.h"
#include "shared/logger.h"
#include "shared/settingsprovider.h"
#include "style.h"
#include "ui.h"
#include "ui/myvideos/exportdocumentdialog.h"
#include "ui/myvideos/importdocumentdialog.h"
#include "ui/myvideos/myvideosclipwidget.h"
#include "ui/myvideos/myvideosgroupwidget.h"
#include "ui/properties/doctitlelineedit.h"
#include "ui/widgets/clipsscrollarea.h"
#include "ui/widgets/clipwidgetsgroup.h"
#include "ui/widgets/pagetoolbar.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMap>
#include <QPointer>
#include <QScrollBar>
#include <QVector>

namespace {
// Translation context for this page's texts; the upload entries of the context menu name the same
// string literally in QT_TRANSLATE_NOOP.
const char kMyVideosContext[] = "MainWindow_MyVideos";
// Ids handed to VorStyle for metrics, margins, font size and menu button kind; only the style
// gives them meaning.
constexpr int kToolbarSpacingId = 1009;
constexpr int kToolbarButtonId = 1005;
constexpr int kFontSizeId = 1011;
constexpr int kGroupsMarginsId = 1009;
constexpr int kMenuButtonType = 8;

QString pageText(const char *text)
{
    return QCoreApplication::translate(kMyVideosContext, text);
}

// Converts to local time before taking the date, so a change at 23:30 UTC lands on the next day at
// UTC+2. An invalid time gives an invalid date, which gathers all such projects into one group.
QDate localDay(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().date() : QDate();
}

// QDir::AllEntries without QDir::Hidden leaves hidden entries out, so a folder holding only hidden
// files counts as empty.
bool isEmptyFolder(const QDir &dir)
{
    return dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace

class MyVideosLibrary::Private : public QObject
{
public:
    // One day's group: its widget and its cards in insertion order. A group exists only while it
    // holds at least one card.
    struct Group
    {
        MyVideosGroupWidget *widget = nullptr;
        QVector<MyVideosClipWidget *> cards;
    };

    explicit Private(MyVideosLibrary *page) : q(page) {}

    void insertDoc(Document *document);
    void removeDoc(Document *document);
    void selectDoc(Document *document);
    void onClipModTimestampChanged();
    void onClipRemoveClicked(MyVideosClipWidget *card);
    void onClipDoubleClicked(MyVideosClipWidget *card);
    void onClipContextMenuRequested(MyVideosClipWidget *card, const QRect &triggerRect);
    void openDocument(Document *document);
    void removeDocument(Document *document);
    void createDocument();
    void exportDocument(Document *document);
    bool confirmReplace(const QString &path);
    void importDocument();
    QMap<QDate, Group>::iterator groupOf(MyVideosClipWidget *card);
    MyVideosClipWidget *selectedCard() const;

    MyVideosLibrary *q;
    QPointer<DocumentsStorage> storage;
    ClipsScrollArea *scrollArea = nullptr;
    QVBoxLayout *groupsLayout = nullptr;
    VorButton *createButton = nullptr;
    VorButton *importButton = nullptr;
    // QMap keeps days ascending, but the layout shows them newest first, so iterating this map
    // does not follow the shown order.
    QMap<QDate, Group> groupsMap;
    // Every card here is also in exactly one group's cards; insertDoc and removeDoc update both
    // maps together.
    QMap<Document *, MyVideosClipWidget *> clipsMap;
};

MyVideosLibrary::MyVideosLibrary(QWidget *parent)
    : PageWithToolbar(PageToolbar::Title, parent), IDocumentDependent(0, this), d(new Private(this))
{
    // Registers the page's resources before the buttons below load their icons from them.
    Q_INIT_RESOURCE(myvideos);
    const VorStyle *style = VorStyle::instance();
    toolbar()->addSpacing(style->metric(kToolbarSpacingId));
    d->createButton = style->createButton(kToolbarButtonId, ":/svg/add-media-10.svg");
    d->createButton->setObjectName(QStringLiteral("CreateProjectButton"));
    toolbar()->addWidget(d->createButton);
    d->importButton = style->createButton(kToolbarButtonId, ":/svg/import-document.svg");
    d->importButton->setObjectName(QStringLiteral("ImportProjectButton"));
    toolbar()->addWidget(d->importButton);
    toolbar()->addStretch();

    auto *content = new QWidget;
    d->scrollArea = new ClipsScrollArea(content, this);
    d->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    d->scrollArea->setFocusPolicy(Qt::WheelFocus);
    contentLayout()->addWidget(d->scrollArea);
    // The stretch stays the last item of the layout, keeping the groups at the top; insertDoc
    // relies on it being last when it picks an index.
    d->groupsLayout = new QVBoxLayout(content);
    d->groupsLayout->setSpacing(0);
    d->groupsLayout->addStretch();

    Application *app = Application::instance();
    // Without an application or a storage the page stays empty, and create and import do nothing.
    d->storage = app ? app->documentsStorage() : nullptr;
    if (d->storage) {
        // The connections use d as context, so they end when Private is destroyed. A full storage
        // list may repeat documents already shown; insertDoc skips those.
        connect(d->storage, &DocumentsStorage::storageChanged, d,
                [this](const DocumentsStorage::DocumentsList &docs) {
                    for (Document *doc : docs)
                        d->insertDoc(doc);
                });
        connect(d->storage, &DocumentsStorage::documentAdded, d,
                [this](Document *doc) { d->insertDoc(doc); });
        connect(d->storage, &DocumentsStorage::documentAboutToBeRemoved, d,
                [this](Document *doc) { d->removeDoc(doc); });
    }
    connect(d->createButton, &VorButton::clicked, d, [this] { d->createDocument(); });
    connect(d->importButton, &VorButton::clicked, d, [this] { d->importDocument(); });

    retranslate();
}

MyVideosLibrary::~MyVideosLibrary()
{
    delete d;
}

ClipsScrollArea *MyVideosLibrary::scrollArea() const
{
    return d->scrollArea;
}

VorButton *MyVideosLibrary::createButton() const
{
    return d->createButton;
}

VorButton *MyVideosLibrary::importButton() const
{
    return d->importButton;
}

QList<MyVideosGroupWidget *> MyVideosLibrary::groupWidgets() const
{
    QList<MyVideosGroupWidget *> groups;
    // Walks the layout rather than groupsMap so the list comes in shown order, newest day first;
    // the trailing stretch has no widget and is skipped.
    for (int i = 0; i < d->groupsLayout->count(); ++i) {
        if (auto *group = qobject_cast<MyVideosGroupWidget *>(d->groupsLayout->itemAt(i)->widget()))
            groups.append(group);
    }
    return groups;
}

MyVideosClipWidget *MyVideosLibrary::clipWidget(Document *document) const
{
    // Null for a document that has no card.
    return d->clipsMap.value(document);
}

void MyVideosLibrary::retranslate()
{
    PageWithToolbar::retranslate();
    toolbar()->setTitle(pageText("My projects"));
    d->createButton->setText(pageText("Create new project"));
    d->importButton->setText(pageText("Import project"));
    // Group titles are recomputed here as well, which is the only place the day words are
    // refreshed.
    for (const Private::Group &group : qAsConst(d->groupsMap)) {
        group.widget->updateTitle();
        for (MyVideosClipWidget *card : group.cards)
            card->retranslate();
    }
}

void MyVideosLibrary::applyStyle()
{
    PageWithToolbar::applyStyle();
    const VorStyle *style = VorStyle::instance();
    style->applyFontSize(this, kFontSizeId);
    d->groupsLayout->setContentsMargins(style->margins(kGroupsMarginsId));
    d->scrollArea->applyStyle();
    if (Style *program = Style::instance())
        program->setupScrollBar(d->scrollArea->verticalScrollBar(), false, true);
    for (const Private::Group &group : qAsConst(d->groupsMap)) {
        group.widget->applyStyle();
        for (MyVideosClipWidget *card : group.cards)
            card->applyStyle();
    }
}

void MyVideosLibrary::onDocumentChanged(Document *document)
{
    // Follows the current document's modification time so its card can change day groups; while
    // the page is hidden, selecting waits for showEvent.
    if (document) {
        addConnection(connect(document, &Document::modifiedTimeChanged, d,
                              [this] { d->onClipModTimestampChanged(); }));
    }
    if (isVisible())
        d->selectDoc(document);
}

void MyVideosLibrary::showEvent(QShowEvent *event)
{
    // Selects and scrolls to the current project's card before showing, then focuses the scroll
    // area.
    d->selectDoc(document());
    PageWithToolbar::showEvent(event);
    d->scrollArea->setFocus();
}

void MyVideosLibrary::keyPressEvent(QKeyEvent *event)
{
    // Every key is accepted except Cancel, which is ignored so Esc reaches the parent. All other
    // keys act only while a card is selected, so Ctrl+N creates a project only then too.
    event->accept();
    if (event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    MyVideosClipWidget *card = d->selectedCard();
    if (!card)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The keypad modifier counts as plain, so keypad Enter opens the card just as Return does.
    const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier;
    if (event->matches(QKeySequence::Delete)) {
        // Emitting the card's own signals sends keys through the same handlers as mouse clicks:
        // Delete asks before removing, Enter opens the project.
        emit card->closeClicked();
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        emit card->doubleClicked();
    } else if (event->key() == Qt::Key_F2 && plain) {
        card->focusTitle();
    } else if (event->key() == Qt::Key_N && modifiers == Qt::ControlModifier) {
        emit d->createButton->clicked();
    }
}

QString MyVideosLibrary::importFolderCandidate(const QString &chosenFolder,
                                               const QString &packagePath)
{
    const QDir chosen(chosenFolder);
    if (isEmptyFolder(chosen))
        return chosen.absolutePath();
    // The base name of a file name holds no separator and is never "..": the project stays
    // inside the chosen folder.
    QString base = QFileInfo(packagePath).baseName();
    if (base.isEmpty())
        base = QStringLiteral("project");
    QString name = base;
    // Example: chosen "/p" holds files and the package is "/x/trip.pkg", so base is "trip". If
    // "/p/trip" is a folder with content and "/p/trip_1" does not exist, "/p/trip_1" is returned.
    // baseName stops at the first dot, so "trip.v2.pkg" also gives "trip". A broken symlink fails
    // exists() but still counts as taken, and a symlink to an empty folder is never reused.
    for (int n = 1;; ++n) {
        const QFileInfo candidate(chosen.absoluteFilePath(name));
        if (!candidate.exists() && !candidate.isSymLink())
            return candidate.absoluteFilePath();
        if (candidate.isDir() && !candidate.isSymLink() &&
            isEmptyFolder(QDir(candidate.absoluteFilePath())))
            return candidate.absoluteFilePath();
        name = base + QLatin1Char('_') + QString::number(n);
    }
}

// ---------------------------------------------------------------------------------------------

void MyVideosLibrary::Private::insertDoc(Document *document)
{
    if (!document) {
        qCWarning(lcMainWindow) << "Trying to add null doc";
        return;
    }
    // storageChanged and importDocument may both hand over a document that already has a card.
    if (clipsMap.contains(document)) {
        qCWarning(lcMainWindow) << "Trying to existing doc";
        return;
    }
    const QDate day = localDay(document->modifiedTime());
    auto group = groupsMap.find(day);
    if (group == groupsMap.end()) {
        auto *widget = new MyVideosGroupWidget(day, scrollArea->widget());
        int index = -1;
        // Finds the first group older than this day and inserts before it, else before the
        // trailing stretch. Example: groups 10 May, 8 May, stretch; 9 May finds 8 May at index 1
        // and lands between them, 7 May finds none and goes to index 2. With only the stretch
        // present, index is 0.
        if (groupsLayout->count() >= 2) {
            for (int i = 0; i < groupsLayout->count(); ++i) {
                auto *other =
                    qobject_cast<MyVideosGroupWidget *>(groupsLayout->itemAt(i)->widget());
                if (other && other->date() < day) {
                    index = i;
                    break;
                }
            }
        }
        if (index < 0)
            index = groupsLayout->count() - 1;
        groupsLayout->insertWidget(index, widget);
        group = groupsMap.insert(day, Group{widget, {}});
    }
    // The card is created as a child of its group widget; addClipWidget then places it inside the
    // group by its modification time.
    auto *card = new MyVideosClipWidget(document, group->widget);
    group->cards.append(card);
    group->widget->addClipWidget(card);
    card->show();
    clipsMap.insert(document, card);
    // Registering with the scroll area's group makes the card part of the selection that
    // selectedCard reads.
    scrollArea->group()->registerClipWidget(card);
    const QPointer<MyVideosClipWidget> guarded(card);
    connect(card, &AbstractClipWidget::closeClicked, this,
            [this, guarded] { onClipRemoveClicked(guarded); });
    connect(card, &AbstractClipWidget::doubleClicked, this,
            [this, guarded] { onClipDoubleClicked(guarded); });
    connect(card, &MyVideosClipWidget::contextMenuRequested, this,
            [this, guarded](const QRect &rect) { onClipContextMenuRequested(guarded, rect); });
}

QMap<QDate, MyVideosLibrary::Private::Group>::iterator
MyVideosLibrary::Private::groupOf(MyVideosClipWidget *card)
{
    // Linear search over every group's cards; end() when the card is in none.
    for (auto it = groupsMap.begin(); it != groupsMap.end(); ++it) {
        if (it->cards.contains(card))
            return it;
    }
    return groupsMap.end();
}

void MyVideosLibrary::Private::removeDoc(Document *document)
{
    if (!document) {
        qCWarning(lcMainWindow) << "Trying to remove null doc";
        return;
    }
    if (!clipsMap.contains(document)) {
        qCWarning(lcMainWindow) << "Doc is not registered in MyVideos clipsMap:" << document;
        return;
    }
    // Held in a QPointer because deleting an emptied group widget also destroys the card created
    // as its child; the final delete then sees null instead of deleting it twice.
    QPointer<MyVideosClipWidget> card = clipsMap.take(document);
    auto group = groupOf(card);
    if (group != groupsMap.end()) {
        group->cards.removeAll(card.data());
        // A group goes away with its last card, so no empty day heading stays on the page.
        if (group->cards.isEmpty()) {
            delete group->widget;
            groupsMap.erase(group);
        }
    } else {
        qCWarning(lcMainWindow) << "Doc is not registered in any group:" << document;
    }
    delete card.data();
}

void MyVideosLibrary::Private::selectDoc(Document *document)
{
    MyVideosClipWidget *card = clipsMap.value(document);
    if (!card)
        return;
    // Does nothing for a document without a card; otherwise checks the card and scrolls until it
    // is visible.
    card->setChecked(true);
    scrollArea->ensureWidgetVisible(card);
}

void MyVideosLibrary::Private::onClipModTimestampChanged()
{
    // Only the current document is watched (see onDocumentChanged), so the changed document is
    // read from the page rather than from a sender.
    Document *document = q->document();
    if (!document) {
        qCWarning(lcMainWindow) << "Null doc mod timestamp changed, something wrong, ignore";
        return;
    }
    MyVideosClipWidget *card = clipsMap.value(document);
    if (!card) {
        qCWarning(lcMainWindow) << "No visible clipwidget for doc:" << document << ", ignore";
        return;
    }
    auto group = groupOf(card);
    if (group == groupsMap.end()) {
        qCWarning(lcMainWindow) << "Doc is not registered in any group:" << document << ", ignore";
        return;
    }
    // On the same day the card is only placed again within its group. On another day the card is
    // destroyed and a new one is inserted into the new day's group, created if needed, and the old
    // group goes if left empty.
    if (localDay(document->modifiedTime()) == group->widget->date()) {
        group->widget->addClipWidget(card);
        return;
    }
    removeDoc(document);
    insertDoc(document);
}

MyVideosClipWidget *MyVideosLibrary::Private::selectedCard() const
{
    // Null when nothing is selected or the selection is not a project card.
    return qobject_cast<MyVideosClipWidget *>(scrollArea->group()->selection().data());
}

void MyVideosLibrary::Private::openDocument(Document *document)
{
    Application *app = Application::instance();
    // Switches the application's document only when it differs, but finishes the page in every
    // case, even without an application or document.
    if (app && document && app->currentDocument() != document)
        app->setCurrentDocument(document);
    emit q->finished();
}

void MyVideosLibrary::Private::onClipDoubleClicked(MyVideosClipWidget *card)
{
    if (!card) {
        qCWarning(lcMainWindow) << "Sender is nullptr, ignore";
        return;
    }
    openDocument(card->document());
}

void MyVideosLibrary::Private::onClipRemoveClicked(MyVideosClipWidget *card)
{
    if (!card || !card->document()) {
        qCWarning(lcMainWindow) << "Sender is nullptr, ignore";
        return;
    }
    removeDocument(card->document());
}

void MyVideosLibrary::Private::removeDocument(Document *document)
{
    VorUi *ui = VorUi::instance();
    if (!ui || !document)
        return;
    // The message box waits for the user; the QPointer lets the removal be skipped if the document
    // was destroyed meanwhile, and storage is checked again for the same reason.
    const QPointer<Document> guarded(document);
    // The title is the user's text: shown as typed, never read as markup.
    const int answer = ui->messageBox(
        QCoreApplication::translate("Dialog_RemoveFromMyVideos", "Delete project \"%1\"?")
            .arg(VorLabel::plainToHtml(document->title())),
        QCoreApplication::translate("Dialog_RemoveFromMyVideos", "Are you sure?"), VorUi::Question,
        QCoreApplication::translate("Dialog_RemoveFromMyVideos", "No"),
        QCoreApplication::translate("Dialog_RemoveFromMyVideos", "Yes"));
    // Removal needs an answer of 2, which this code pairs with the second button, "Yes", as
    // confirmReplace does with "Replace".
    if (answer == 2 && guarded && storage)
        storage->removeDocument(guarded);
}

void MyVideosLibrary::Private::createDocument()
{
    if (!storage)
        return;
    // The storage creates and opens the new project; the page finishes right after.
    storage->createAndOpenDocument();
    emit q->finished();
}

void MyVideosLibrary::Private::onClipContextMenuRequested(MyVideosClipWidget *card,
                                                          const QRect &triggerRect)
{
    if (!card) {
        qCWarning(lcMainWindow) << "Sender is nullptr, ignore";
        return;
    }
    Document *document = card->document();
    if (!document) {
        qCWarning(lcMainWindow) << "Document in clicked item is nullptr, ignore";
        return;
    }
    // triggerRect is in card coordinates; only its corner is mapped to global coordinates, so the
    // anchor keeps its size. An empty size later means the menu opens at the cursor.
    const QRect anchor(card->mapToGlobal(triggerRect.topLeft()), triggerRect.size());
    auto *menu = new VorPopupMenu(Qt::Vertical, q);
    menu->setObjectName(QStringLiteral("MyVideosMenu"));
    menu->setBorderWidth(0);
    // Deleted when closed, so each request builds a fresh menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<MyVideosClipWidget> guarded(card);
    // Wraps each action so it runs only if the card and its document still exist when the item is
    // chosen, passing the document read at that moment.
    const auto withDocument = [guarded](const std::function<void(Document *)> &action) {
        return [guarded, action] {
            if (guarded && guarded->document())
                action(guarded->document());
        };
    };

    menu->addAction(QStringLiteral(":/svg/edit.svg"), pageText("Resume project"),
                    withDocument([this](Document *doc) { openDocument(doc); }), kMenuButtonType);
    menu->addAction(QStringLiteral(":/svg/duplicate.svg"), pageText("Duplicate"),
                    withDocument([this](Document *doc) {
                        // The copy is selected as soon as the storage returns it; selectDoc does
                        // nothing if no card exists for it yet.
                        if (Document *copy = storage ? storage->duplicateDocument(doc) : nullptr)
                            selectDoc(copy);
                    }),
                    kMenuButtonType);
    menu->addAction(QStringLiteral(":/svg/export-document.svg"), pageText("Export project"),
                    withDocument([this](Document *doc) { exportDocument(doc); }), kMenuButtonType);

    const QString path = document->lastExportedPath();
    // The path comes from the project file, which a package may carry: only a video this
    // program exported is offered to other programs.
    const bool exported = MyVideosClipWidget::isExportedVideoFile(path);
    // A stored path that fails the check is cleared from the project, so it is not offered again.
    if (!exported && !path.isEmpty())
        document->setLastExportedPath(QString());
    if (exported) {
        menu->addAction(
            QStringLiteral(":/svg/play-16.svg"), pageText("Play video"),
            [path] {
                // The path is checked again when the item is chosen, since the file may have
                // changed after the menu opened.
                if (MyVideosClipWidget::isExportedVideoFile(path))
                    VorUi::instance()->openLinkInSuitableApp(path);
            },
            kMenuButtonType);
        menu->addAction(
            QStringLiteral(":/svg/folder-outline.svg"), pageText("Open folder"),
            [path] {
                if (MyVideosClipWidget::isExportedVideoFile(path))
                    VorUi::instance()->openLinkInExplorer(path);
            },
            kMenuButtonType);
        menu->addDelimiter(QColor(), 5, 2);
        // Parallel arrays: index i pairs a service name with its menu text, which pageText
        // translates when the menu is built.
        const QStringList services = {QStringLiteral("Youtube"), QStringLiteral("GoogleDrive"),
                                      QStringLiteral("DropBox")};
        const char *const texts[] = {QT_TRANSLATE_NOOP("MainWindow_MyVideos", "Upload Youtube"),
                                     QT_TRANSLATE_NOOP("MainWindow_MyVideos", "Upload GoogleDrive"),
                                     QT_TRANSLATE_NOOP("MainWindow_MyVideos", "Upload DropBox")};
        for (int i = 0; i < services.size(); ++i) {
            const QString service = services.at(i);
            menu->addAction(
                QStringLiteral(":/svg/folder-outline.svg"), pageText(texts[i]),
                [path, service] {
                    auto *ui = qobject_cast<Ui *>(VorUi::instance());
                    if (ui && MyVideosClipWidget::isExportedVideoFile(path))
                        ui->uploadFile(path, service, QString());
                },
                kMenuButtonType);
        }
        menu->addDelimiter(QColor(), 5, 2);
    }
    menu->addAction(QStringLiteral(":/svg/trash.svg"), pageText("Delete"),
                    withDocument([this](Document *doc) { removeDocument(doc); }), kMenuButtonType);
    Application *app = Application::instance();
    // This entry appears only in maintenance mode, and its text is not translated.
    if (app && app->maintenanceMode()) {
        menu->addAction(
            QStringLiteral(":/svg/folder-outline.svg"), QStringLiteral("SHOW PROJECT IN EXPLORER"),
            withDocument([this](Document *doc) {
                if (storage)
                    VorUi::instance()->openLinkInExplorer(storage->documentFolderPath(doc));
            }),
            kMenuButtonType);
    }

    if (anchor.size().isNull())
        VorPopup::showAtCursor(menu);
    else
        menu->placeNearRect(qobject_cast<VorWindow *>(q->window()), anchor, Qt::TopEdge,
                            Qt::AlignRight, true, QPoint(0, 0), 1);
}

void MyVideosLibrary::Private::exportDocument(Document *document)
{
    if (!storage || !document)
        return;
    const QPointer<Document> guarded(document);
    ExportDocumentDialog dialog(document->title(), q);
    QMap<int, qint64> sizes;
    // The storage's size keys are converted to int for the dialog; the chosen mode is later cast
    // back to ExportDocumentMode.
    const auto media = storage->mediaFilesSizes(document);
    for (auto it = media.constBegin(); it != media.constEnd(); ++it)
        sizes.insert(int(it.key()), it.value());
    dialog.setModeSizes(sizes);
    // A package of the same name is the user's file: it is replaced only when the user says
    // so; otherwise the dialog comes back for another name or folder.
    do {
        // Leaves without exporting when the dialog is not accepted, when the project was destroyed
        // while it ran, or when no mode was chosen.
        if (dialog.exec() != 1 || !guarded || dialog.mode() < 0)
            return;
    } while (!confirmReplace(dialog.filePath()));
    storage->exportDocument(guarded, dialog.filePath(),
                            DocumentsStorage::ExportDocumentMode(dialog.mode()));
}

bool MyVideosLibrary::Private::confirmReplace(const QString &path)
{
    const QFileInfo target(path);
    // A path with nothing at it needs no question; a broken symlink is still asked about, since
    // isSymLink holds for it.
    if (!target.exists() && !target.isSymLink())
        return true;
    const char *context = "Dialog_ExportProject";
    // Name and folder are escaped so they show as typed, and the folder uses native separators.
    const QString message =
        QCoreApplication::translate(context, "The file %1 already exists in %2. Replace it?")
            .arg(VorLabel::plainToHtml(target.fileName()),
                 VorLabel::plainToHtml(QDir::toNativeSeparators(target.absolutePath())));
    const int answer = VorUi::instance()->messageBox(
        message, QCoreApplication::translate(context, "Export project"), VorUi::Question,
        QCoreApplication::translate(context, "No"), QCoreApplication::translate(context, "Replace"),
        QString(), nullptr, QString(), q);
    // Only the second button, "Replace", returns true.
    return answer == 2;
}

void MyVideosLibrary::Private::importDocument()
{
    VorUi *ui = VorUi::instance();
    if (!storage || !ui)
        return;
    SettingsProvider *settings = SettingsProvider::instance();
    // Starts from the last imported file when settings exist, and the new choice is stored before
    // the import dialog, even if that dialog is then cancelled.
    const QString chosen = ui->getOpenFileName(
        QCoreApplication::translate("Dialog_ImportProject", "Select project file to import"),
        QStringLiteral("*.") + projectPackageSuffix(),
        settings ? settings->get_importProjectFilePath() : QString());
    if (chosen.isEmpty())
        return;
    if (settings)
        settings->set_importProjectFilePath(chosen);
    ImportDocumentDialog dialog(chosen, q);
    if (dialog.exec() != 1)
        return;
    const QString packagePath = dialog.filePath();
    const QString target = importFolderCandidate(dialog.targetFolder(), packagePath);
    // Whether the target already was a folder decides both whether mkdir runs and what a failed
    // import restores. QDir().mkdir creates only the last level, so a missing parent makes it
    // fail.
    const bool existed = QFileInfo(target).isDir();
    if (!existed && !QDir().mkdir(target)) {
        qCWarning(lcMainWindow) << "Can't create folder" << target;
        ui->messageBox(QCoreApplication::translate("Errors", "Can't create folder \"%1\"")
                           .arg(VorLabel::plainToHtml(QDir::toNativeSeparators(target))),
                       QString(), VorUi::Info);
        return;
    }
    Document *document = storage->importDocument(packagePath, target);
    if (!document) {
        // A failed import takes its media folder away when it is left empty: a folder made here
        // goes, one the user already had comes back.
        if (existed && !QFileInfo::exists(target))
            QDir().mkdir(target);
        return;
    }
    // insertDoc skips the document if documentAdded already gave it a card; selectDoc then checks
    // it and scrolls to it.
    insertDoc(document);
    selectDoc(document);
}
