/*
 * Draws one project as a fixed-size card: a preview area on top and a title strip below, which
 * holds the in-place title edit and the menu button. The document is held through a guarded
 * pointer, so every method returns early or empty once it is gone. Document signals only schedule
 * repaints, except the last-export path, which also creates or removes the open-folder button.
 * Painting reads the document's thumbnail parameters and asks the thumbnail cache for a picture by
 * clip type. It then overlays the caption band, the duration badge and the info badge, using style
 * values that applyStyle caches.
 */
#include "ui/myvideos/myvideosclipwidget.h"

#include "application.h"
#include "document/document.h"
#include "shared/logger.h"
#include "style.h"
#include "ui/properties/doctitlelineedit.h"
#include "ui/thumbs/thumbcache.h"
#include "ui/widgets/badgeshadow.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int kPreviewColorId = 1001;
constexpr int kPreviewMarginsId = 1001;
constexpr int kContentMarginsId = 1002;
constexpr int kTitleStripHeightId = 1023;
constexpr int kBackgroundColorId = 1014;
constexpr int kPreviewSizeId = 1004;
constexpr int kMenuButtonId = 1015;
constexpr int kOpenFolderButtonId = 1037;
constexpr int kTitleEditId = 1014;
constexpr int kTitleMaxLength = 255;
constexpr int kCaptionBandHeight = 40;

// Converts to device-independent pixels; for example, a 200×80 pixmap at ratio 2 gives 100×40. A
// ratio of zero or less counts as 1, which avoids dividing by zero.
QSize logicalSize(const QPixmap &pixmap)
{
    const double ratio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
    return QSize(qRound(pixmap.width() / ratio), qRound(pixmap.height() / ratio));
}

QString openFolderText()
{
    return QCoreApplication::translate("MainWindow_MyVideos", "Open folder");
}

} // namespace

class MyVideosClipWidget::Private
{
public:
    QPointer<Document> document;
    QPointer<VorButton> openFolderButton;
    QHBoxLayout *titleRow = nullptr;
    DocTitleLineEdit *titleEdit = nullptr;
    VorButton *menuButton = nullptr;
    QColor previewColor;
    QMargins previewMargins;
    QMargins contentMargins;
    int titleStripHeight = 0;
    QColor backgroundColor;
};

MyVideosClipWidget::MyVideosClipWidget(Document *document, QWidget *parent)
    : AbstractClipWidget(parent), d(std::make_unique<Private>())
{
    setTileKind(0);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Caches the screen ratio for the clip painter; paintEvent refreshes it whenever the widget's
    // ratio differs, for example after moving to another screen.
    setDevicePixelRatio(devicePixelRatioF());

    d->document = document;
    // At this point the margins and strip height are still zero, so the button's position is
    // provisional; the applyStyle call at the end moves it again.
    if (document)
        updateOpenFolderButton(document->lastExportedPath());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    d->titleRow = new QHBoxLayout;
    d->titleRow->setContentsMargins(0, 0, 0, 0);
    d->titleRow->setSpacing(0);
    layout->addLayout(d->titleRow);
    const VorStyle *style = VorStyle::instance();
    d->titleEdit = new DocTitleLineEdit(this);
    d->menuButton = style->createButton(kMenuButtonId, nullptr, this);
    d->titleRow->addWidget(d->titleEdit);
    d->titleRow->addWidget(d->menuButton);
    style->setupLineEdit(d->titleEdit, kTitleEditId, kTitleMaxLength);
    d->titleEdit->setDocument(document);

    if (document) {
        connect(document, &Document::graphicalDurationChanged, this, [this] { update(); });
        connect(document, &Document::thumbnailChanged, this, [this] { update(); });
        connect(document, &Document::aspectRatioChanged, this, [this] { update(); });
        connect(document, &Document::lastExportedPathChanged, this, [this](const QString &path) {
            updateOpenFolderButton(path);
            update();
        });
    }
    // Focusing the title marks the card as checked (selected), so editing and selecting stay in
    // step.
    connect(d->titleEdit, &EditableLabel::focused, this, [this] { setChecked(true); });
    connect(d->titleEdit, &EditableLabel::clearFocusRequest, this, [this] { setFocus(); });
    // Emits clicked before the menu request, so listeners can select this card first. The button
    // geometry is already in card coordinates because the button is a child of the card.
    connect(d->menuButton, &VorButton::clicked, this, [this] {
        emit clicked();
        emit contextMenuRequested(d->menuButton->geometry());
    });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        emit clicked();
        emit contextMenuRequested(QRect(pos, QSize(0, 0)));
    });

    // Every style value used by painting and layout is cached here before the first paint; the
    // qualified calls pin this class's versions.
    MyVideosClipWidget::applyStyle();
    MyVideosClipWidget::retranslate();
}

MyVideosClipWidget::~MyVideosClipWidget() = default;

Document *MyVideosClipWidget::document() const
{
    return d->document;
}

QDateTime MyVideosClipWidget::modifiedTime() const
{
    return d->document ? d->document->modifiedTime() : QDateTime();
}

void MyVideosClipWidget::focusTitle()
{
    d->titleEdit->setFocus(Qt::OtherFocusReason);
}

QString MyVideosClipWidget::infoText() const
{
    if (!d->document)
        return QString();
    QString text = Enums::aspectToString(d->document->aspectRatio());
    const QSize size = d->document->size();
    // The frame size is appended only when there is a last export and a non-empty size. For
    // example, 1920×1080 adds " (1920×1080)".
    if (!d->document->lastExportedPath().isEmpty() && !size.isNull() && !size.isEmpty())
        text += QStringLiteral(" (%1×%2)").arg(size.width()).arg(size.height());
    return text;
}

QString MyVideosClipWidget::captionText(const QString &title)
{
    QString text = title;
    // Replaces characters one for one, so the length never changes: "A\r\nB" becomes "A  B", with
    // two spaces.
    for (QChar &c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

bool MyVideosClipWidget::isExportedVideoFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A symlink is rejected even when it points at a video. The suffix is lowercased first, so
    // "clip.MP4" passes if "mp4" is an export extension.
    return info.isFile() && !info.isSymLink() &&
           exportExtensions().contains(info.suffix().toLower());
}

DocTitleLineEdit *MyVideosClipWidget::titleEdit() const
{
    return d->titleEdit;
}

VorButton *MyVideosClipWidget::menuButton() const
{
    return d->menuButton;
}

VorButton *MyVideosClipWidget::openFolderButton() const
{
    return d->openFolderButton;
}

void MyVideosClipWidget::applyStyle()
{
    AbstractClipWidget::applyStyle();
    const VorStyle *style = VorStyle::instance();
    d->previewColor = style->color(kPreviewColorId);
    d->previewMargins = style->margins(kPreviewMarginsId);
    d->contentMargins = style->margins(kContentMarginsId);
    d->titleStripHeight = style->metric(kTitleStripHeightId);
    d->backgroundColor = style->color(kBackgroundColorId);
    // The card is the preview size plus the title strip below it; for example, a 240×135 preview
    // with a 40 px strip gives 240×175.
    setFixedSize(style->size(kPreviewSizeId) + QSize(0, d->titleStripHeight));
    layoutOpenFolderButton();
    update();
}

void MyVideosClipWidget::retranslate()
{
    if (d->openFolderButton)
        d->openFolderButton->setToolTip(openFolderText());
    AbstractClipWidget::retranslate();
}

void MyVideosClipWidget::updateOpenFolderButton(const QString &path)
{
    // Only a name this program could have exported gets the button; whether the file is still
    // there is asked when the button is pressed.
    const bool wanted = d->document && !path.isEmpty() && !d->document->size().isNull() &&
                        exportExtensions().contains(QFileInfo(path).suffix().toLower());
    if (wanted) {
        // Returns early so repeated path changes keep the one existing button instead of stacking
        // new ones.
        if (d->openFolderButton)
            return;
        d->openFolderButton = VorStyle::instance()->createButton(kOpenFolderButtonId,
                                                                 ":/svg/folder-outline.svg", this);
        d->openFolderButton->setToolTip(openFolderText());
        connect(d->openFolderButton.data(), &VorButton::clicked, this,
                &MyVideosClipWidget::openFolder);
        d->openFolderButton->show();
        layoutOpenFolderButton();
    } else if (d->openFolderButton) {
        d->openFolderButton->hide();
        // Deletion is deferred because this can run from the button's own click: openFolder clears
        // the path, and that path change leads back here.
        d->openFolderButton->deleteLater();
        d->openFolderButton = nullptr;
        layoutOpenFolderButton();
    }
}

void MyVideosClipWidget::layoutOpenFolderButton()
{
    if (!d->openFolderButton)
        return;
    // Bottom-left corner of the preview, inside its margins. For example, a height of 175, a strip
    // of 40, a bottom margin of 8 and a button height of 24 put the button at y = 103.
    d->openFolderButton->move(d->previewMargins.left(), height() - d->titleStripHeight -
                                                            d->previewMargins.bottom() -
                                                            d->openFolderButton->height());
}

void MyVideosClipWidget::openFolder()
{
    Document *document = d->document;
    if (!document)
        return;
    const QString path = document->lastExportedPath();
    VorUi *ui = VorUi::instance();
    // The path is checked against the disk again at click time, because the button was created
    // from the file name alone.
    if (isExportedVideoFile(path) && ui && ui->openLinkInExplorer(path))
        return;
    // A path that no longer names an exported video is forgotten; the button goes with it.
    document->setLastExportedPath(QString());
}

void MyVideosClipWidget::resizeEvent(QResizeEvent *event)
{
    AbstractClipWidget::resizeEvent(event);
    layoutOpenFolderButton();
}

void MyVideosClipWidget::paintEvent(QPaintEvent *)
{
    Document *document = d->document;
    if (!document)
        return;
    // Uses a fuzzy compare so tiny floating-point differences do not reset the painter's ratio on
    // every paint.
    if (!qFuzzyCompare(ClipPainter::devicePixelRatio(), devicePixelRatioF()))
        setDevicePixelRatio(devicePixelRatioF());

    QPainter painter(this);
    painter.fillRect(rect(), d->backgroundColor);
    const QRect preview = rect().adjusted(0, 0, 0, -d->titleStripHeight);
    // An unchecked card keeps a 1 px frame of background on its top, left and right edges; a
    // checked card paints edge to edge.
    if (!isChecked())
        painter.setClipRect(preview.adjusted(1, 1, -1, 0));
    painter.fillRect(preview, d->previewColor);

    const ThumbnailParams params = document->thumbnailParams();
    Time position = params.point;
    ThumbCache *cache = ThumbCache::instance();
    // A zero thumbnail point means none was chosen, so a fraction of the media length is used
    // instead. For example, a factor of 0.3 on a 10 s clip gives 3 s.
    if (position.isZero() && cache)
        position = params.mediaDuration * cache->libraryThumbPositionFactor();
    if (cache) {
        QPixmap picture;
        const double ratio = ClipPainter::devicePixelRatio();
        // Video and photo clips come from the media file, and colour clips from their brush. Any
        // other type gets a placeholder, and only a project that has a non-zero duration logs a
        // warning, so empty projects stay silent.
        switch (params.clipType) {
        case Enums::VideoClip:
        case Enums::PhotoClip:
            picture = cache->mediaThumbForClipWidget(
                QString(), params.filePath, Enums::ClipType(params.clipType), preview.size(), ratio,
                position.ticks(), false, false, 0, this);
            break;
        case Enums::ColorClip:
            picture = cache->colorThumb(params.libraryUuid, params.brush, preview.size(), ratio);
            break;
        default:
            picture = cache->noMediaThumb(params.clipType, preview.size(), ratio);
            if (!document->graphicalDuration().isZero())
                qCWarning(lcMainWindow)
                    << "Can't generate project preview for clipType:" << params.clipType;
            break;
        }
        // Drawn unscaled at the origin, because the cache was asked for exactly the preview size
        // at the painter's ratio.
        painter.drawPixmap(QPoint(0, 0), picture);
    }

    const QRect content = preview.marginsRemoved(d->contentMargins);
    const QString caption = captionText(params.title);
    if (!caption.isEmpty()) {
        QRect textRect = content;
        // The title stops 1 px left of the close button, so the two never overlap.
        if (isCloseButtonShown())
            textRect.setRight(closeButtonRect().left() - 1);
        if (!textRect.isEmpty()) {
            // The band always spans the full width and the top 40 px, whatever the text width. It
            // fades from about 75% black (alpha 192) to fully transparent.
            const QRect band(0, 0, width(), kCaptionBandHeight);
            QLinearGradient gradient(band.topLeft(), band.bottomLeft());
            gradient.setColorAt(0.0, QColor(0, 0, 0, 192));
            gradient.setColorAt(0.9, QColor(0, 0, 0, 8));
            gradient.setColorAt(1.0, QColor(0, 0, 0, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(gradient);
            painter.drawRect(band);
            const QPixmap title = titlePixmap(caption, textRect.size());
            if (!title.isNull())
                painter.drawPixmap(textRect.topLeft(), title);
        }
    }

    const QPixmap duration = durationPixmap(document->graphicalDuration());
    const QRect durationRect =
        VorPainting::alignedRect(Qt::AlignRight | Qt::AlignBottom, content, logicalSize(duration));
    painter.drawPixmap(durationRect, duration);

    const QPixmap info = badgePixmap(infoText());
    QRect infoArea = content;
    // The info badge sits bottom-right in the space above the duration badge, kept apart from it
    // by the content's top margin.
    infoArea.setBottom(durationRect.top() - d->contentMargins.top());
    painter.drawPixmap(
        VorPainting::alignedRect(Qt::AlignRight | Qt::AlignBottom, infoArea, logicalSize(info)),
        info);
    // Clipping is lifted so the children's badge shadows are not cut by the 1 px frame clip.
    painter.setClipping(false);
    BadgeShadow::paintChildren(&painter, this);
}
