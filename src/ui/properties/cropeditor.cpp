/*
 * Shows a clip's source frame inside a working rect and lays a ResizerOverlay over it that edits
 * the crop. The working rect is the source size, turned as shown and shrunk to fit. The selection
 * lives in relative frame coordinates, and Private's converters turn, mirror and scale it to
 * screen and back. setParams takes the clip's values and replaces an empty crop with one of the
 * project aspect. setCropRect keeps the "Keep project aspect" box in step unless the user has set
 * it for this clip. paintEvent pulls frames from the frame source and caches the last one.
 */
#include "ui/properties/cropeditor.h"

#include "core/mediaprocessor.h"
#include "document/croplogic.h"
#include "shared/logger.h"
#include "ui.h"
#include "ui/player/player.h"
#include "ui/properties/checkboxflashanimation.h"
#include "ui/properties/editors/propertystyle.h"
#include "ui/widgets/resizeroverlay.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int kFlashAnimation = 1008;
constexpr int kFrameWidthMetric = 1006;
constexpr int kHandleSizeMetric = 1005;
constexpr int kAccentColor = 0;
// The full frame in relative coordinates, and also the bounds that every converted rectangle is
// clipped to.
const QRectF kWholeFrame(0, 0, 1, 1);

// True for quarter turns, where width and height trade places: 90 gives true, 180 gives false.
bool sidesSwapped(int angle)
{
    return angle % 180 != 0;
}

// The picture the player's media processor holds for the clip being edited.
QPixmap playerSourceFrame(const QSize &size)
{
    // A missing Ui, player or processor gives a null pixmap, which paintEvent treats as no frame
    // yet.
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    Player *player = ui ? ui->player() : nullptr;
    mediaprocessor *processor = player ? player->mediaProcessor() : nullptr;
    return processor ? processor->clipSourceFrame(size) : QPixmap();
}

} // namespace

// The crop compares fuzzily, so values within qFuzzyCompare's tolerance count as equal and
// setParams ignores them.
bool CropEditor::Params::operator==(const Params &o) const
{
    return sourcePath == o.sourcePath && sourceSize == o.sourceSize &&
           sourceRotation == o.sourceRotation && mediaTime == o.mediaTime &&
           clipType == o.clipType && qFuzzyCompare(clipCrop, o.clipCrop) &&
           rotateFlip == o.rotateFlip && docAspect == o.docAspect;
}

class CropEditor::Private
{
public:
    explicit Private(CropEditor *owner) : q(owner) {}

    // The source's own rotation adds to the clip's, so 90 plus 90 gives 180 and the sides are not
    // swapped.
    int totalAngle() const { return params.rotateFlip.angle + params.sourceRotation; }
    QRectF toScreen(const QRectF &relative) const;
    QRectF fromScreen(const QRectF &screen) const;
    double selectionAspect() const;
    bool hasAspect(double aspect) const;
    void updateWorkingRect();
    void applyAspect(double aspect);
    void onKeepAspectToggled(bool checked);

    CropEditor *q;
    QPointer<VorButton> checkBox;
    CheckBoxFlashAnimation *flash = nullptr;
    bool keepAspectTouched = false;
    ResizerOverlay *overlay = nullptr;
    Params params;
    // The last non-null frame, so a frame that is not ready yet does not blank the picture.
    QPixmap lastFrame;
    QRectF workingRect;
    FrameSource frameSource = playerSourceFrame;
};

// Turns, mirrors and clips the rectangle, then scales it to the working rect. Unturned, (0.25, 0,
// 0.5, 1) in a 400x300 working rect at (10, 20) becomes (110, 20, 200, 300).
QRectF CropEditor::Private::toScreen(const QRectF &relative) const
{
    QRectF r = relative;
    CropLogic::rotateRect(r, totalAngle(), false);
    CropLogic::flipRect(r, params.rotateFlip.hFlip, params.rotateFlip.vFlip, false);
    r &= kWholeFrame;
    const QRectF w = overlay->workingRect();
    return QRectF(r.left() * w.width(), r.top() * w.height(), r.width() * w.width(),
                  r.height() * w.height())
        .translated(w.topLeft());
}

// Runs toScreen's path backwards: it shifts and divides by the working rect, then flips and
// rotates in reverse order. In the same rect, (110, 20, 200, 300) gives back (0.25, 0, 0.5, 1).
QRectF CropEditor::Private::fromScreen(const QRectF &screen) const
{
    const QRectF w = overlay->workingRect();
    // Without a picture there is nothing to measure against: keep what is selected.
    if (w.width() <= 0 || w.height() <= 0)
        return overlay->relativeSelection();
    const QRectF shifted = screen.translated(-w.topLeft());
    QRectF r(shifted.left() / w.width(), shifted.top() / w.height(), shifted.width() / w.width(),
             shifted.height() / w.height());
    CropLogic::flipRect(r, params.rotateFlip.hFlip, params.rotateFlip.vFlip, true);
    CropLogic::rotateRect(r, totalAngle(), true);
    return r & kWholeFrame;
}

// Measures the selection in source pixels. Half the width of a 1920x1080 source gives 960x1080
// with aspect 0.89, and at a quarter turn the aspect is 1080/960 = 1.125.
double CropEditor::Private::selectionAspect() const
{
    const QRectF selection = overlay->relativeSelection();
    double width = selection.width() * params.sourceSize.width();
    double height = selection.height() * params.sourceSize.height();
    if (sidesSwapped(totalAngle()))
        std::swap(width, height);
    // A source of no size has no aspect; never divide by its zero height.
    return height > 0 ? width / height : 0.0;
}

bool CropEditor::Private::hasAspect(double aspect) const
{
    return VorPainting::fuzzyEqual(selectionAspect(), aspect);
}

// Only shrinks: a turned 1920x1080 source in 800x600 contents becomes 800x450, centred, while a
// smaller source keeps its size. An empty source size leaves a null rect.
void CropEditor::Private::updateWorkingRect()
{
    QRectF rect;
    if (!params.sourceSize.isEmpty()) {
        const QRectF contents = q->contentsRect();
        QSizeF size = params.sourceSize;
        if (sidesSwapped(totalAngle()))
            size.transpose();
        if (size.width() > contents.width() || size.height() > contents.height())
            size.scale(contents.size(), Qt::KeepAspectRatio);
        rect = VorPainting::alignedRectF(Qt::AlignCenter, contents, size) & contents;
    }
    workingRect = rect;
    overlay->setWorkingRect(rect);
}

// If the selection already has this aspect nothing moves; otherwise CropLogic reshapes the current
// selection for the source size and angle.
void CropEditor::Private::applyAspect(double aspect)
{
    if (hasAspect(aspect))
        return;
    q->setCropRect(CropLogic::cropRectWithChangedAspect(overlay->relativeSelection(), aspect,
                                                        params.sourceSize, totalAngle()));
}

// Checking the box snaps the selection to the project aspect. Unchecking marks the box as the
// user's choice, so setCropRect stops syncing it until another clip arrives.
void CropEditor::Private::onKeepAspectToggled(bool checked)
{
    if (checked)
        applyAspect(params.docAspect);
    else
        keepAspectTouched = true;
}

CropEditor::CropEditor(QWidget *parent) : QWidget(parent), d(new Private(this))
{
    d->overlay = new ResizerOverlay(this);
    // Made without a parent; the destructor deletes it if no layout ever took it.
    d->checkBox = VorStyle::instance()->createButton(PropertyStyle::CheckBoxType);
    d->flash = new CheckBoxFlashAnimation(d->checkBox);
    setFocusProxy(d->overlay);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Qt calls slots in the order they were connected, so the overlay takes the keep-aspect state
    // before the selection is snapped.
    connect(d->checkBox, &VorButton::toggled, d->overlay, &ResizerOverlay::setKeepAspect);
    connect(d->checkBox, &VorButton::toggled, this,
            [this](bool checked) { d->onKeepAspectToggled(checked); });
    connect(d->overlay, &ResizerOverlay::changeStarted, this, &CropEditor::changeStarted);
    connect(d->overlay, &ResizerOverlay::changeFinished, this, &CropEditor::changeFinished);
    connect(d->overlay, &ResizerOverlay::relativeSelectionChanged, this,
            &CropEditor::cropRectChanged);
    connect(d->overlay, &ResizerOverlay::needFlashKeepAspectCheck, d->flash,
            &CheckBoxFlashAnimation::flash);
    d->overlay->setFromScreenConverter([this](const QRectF &r) { return d->fromScreen(r); });
    d->overlay->setToScreenConverter([this](const QRectF &r) { return d->toScreen(r); });
    // Until a frame has been seen there is nothing to crop.
    d->overlay->hide();
}

CropEditor::~CropEditor()
{
    // The crop page's layout owns the check box once placed; an unplaced one goes with us.
    if (d->checkBox && !d->checkBox->parent())
        delete d->checkBox.data();
    delete d;
}

void CropEditor::setParams(Params p)
{
    if (p == d->params)
        return;
    qCDebug(lcCropWidget).nospace()
        << "Source path: " << p.sourcePath << ", sourceRotation: " << p.sourceRotation
        << ", clip crop: " << p.clipCrop << ", " << p.rotateFlip << ", docAspect: " << p.docAspect;
    // A new source path drops the cached frame, so the previous file's picture is not shown under
    // the new crop.
    if (p.sourcePath != d->params.sourcePath) {
        qCDebug(lcCropWidget) << "Path changed. Invalidate last thumb";
        d->lastFrame = QPixmap();
    }
    if (p.clipUuid != d->params.clipUuid)
        d->keepAspectTouched = false;
    // Stored before setCropRect, which reads the angle, source size and project aspect from
    // params.
    d->params = p;
    if (d->params.clipCrop.isEmpty()) {
        d->params.clipCrop = CropLogic::cropRectWithChangedAspect(
            kWholeFrame, d->params.docAspect, d->params.sourceSize, d->totalAngle());
        qCDebug(lcCropWidget) << "New crop is empty. Usr ideal remove bars crop:"
                              << d->params.clipCrop;
    }
    d->overlay->setAspectRatio(d->params.docAspect);
    setCropRect(d->params.clipCrop);
    d->updateWorkingRect();
    // A new size or angle may move the working rect, so the screen selection is rebuilt after it.
    d->overlay->updateScreenSelection();
    update();
}

CropEditor::Params CropEditor::params() const
{
    return d->params;
}

void CropEditor::setCropRect(const QRectF &rect)
{
    QRectF r = rect;
    // An empty rect shows the whole frame.
    if (r.isEmpty()) {
        qCDebug(lcCropWidget) << "Input crop is null. Change to:" << kWholeFrame
                              << "without writing back to clip";
        r = kWholeFrame;
    }
    const QRectF old = d->overlay->relativeSelection();
    if (!qFuzzyCompare(old, r)) {
        qCDebug(lcCropWidget) << "Change cropRect from: " << old << "to:" << r;
        d->overlay->setRelativeSelection(r);
        d->updateWorkingRect();
    } else {
        qCDebug(lcCropWidget) << "CropRect not changed: " << old;
    }
    // Until the user touches the box, it is checked exactly when the selection has the project
    // aspect. For example, the whole frame of a 1920x1080 source with a 16/9 project checks it.
    if (!d->keepAspectTouched) {
        const bool matches = d->hasAspect(d->params.docAspect);
        // No signal goes out, so onKeepAspectToggled neither reshapes the selection nor marks the
        // box touched; the overlay is told directly.
        d->checkBox->setCheckedNoSignal(matches);
        d->overlay->setKeepAspect(matches);
    }
}

QRectF CropEditor::cropRect() const
{
    return d->overlay->relativeSelection();
}

VorButton *CropEditor::keepAspectCheckBox() const
{
    return d->checkBox;
}

void CropEditor::setFrameSource(FrameSource source)
{
    d->frameSource = source ? std::move(source) : FrameSource(playerSourceFrame);
    update();
}

QRectF CropEditor::workingRect() const
{
    return d->workingRect;
}

ResizerOverlay *CropEditor::overlay() const
{
    return d->overlay;
}

QPixmap CropEditor::lastFrame() const
{
    return d->lastFrame;
}

void CropEditor::retranslate()
{
    d->checkBox->setText(PropertyStyle::tr("Keep project aspect"));
}

void CropEditor::applyStyle()
{
    VorStyle *style = VorStyle::instance();
    d->flash->setupAnimation(style->animationParams(kFlashAnimation));
    ResizerOverlay::Appearance look;
    look.shadeColor = QColor(0, 0, 0, 127);
    look.gripMargin = 4;
    look.frameWidth = style->metric(kFrameWidthMetric);
    look.frameInset = 0;
    look.frameColor = style->color(kAccentColor);
    look.handleSize = style->metric(kHandleSizeMetric);
    look.handleInset = 0;
    look.handleFrameWidth = 0;
    look.handleFrameColor = QColor();
    look.handleColor = style->color(kAccentColor);
    d->overlay->setAppearance(look);
}

// Each paint asks the source again. A null answer keeps the last frame on screen, and the overlay
// appears only once some frame has been seen.
void CropEditor::paintEvent(QPaintEvent *)
{
    const QRect target = d->workingRect.toAlignedRect();
    // Asked in device pixels, so the picture stays sharp on high-density screens.
    const QSize pixels = target.size() * devicePixelRatioF();
    const QPixmap frame = target.isEmpty() ? QPixmap() : d->frameSource(pixels);
    if (!frame.isNull())
        d->lastFrame = frame;
    if (!d->lastFrame.isNull()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, d->lastFrame);
    }
    d->overlay->setVisible(!d->lastFrame.isNull());
}

// The overlay spans the whole widget, and the working rect follows the new contents size.
void CropEditor::resizeEvent(QResizeEvent *)
{
    d->overlay->resize(size());
    d->updateWorkingRect();
}
