/*
 * Reads and writes the crop state of video and photo clips as one of a few presets, and holds the
 * rectangle math behind it. readInfo gathers a clip's scale strategy, crop rectangle, blur flag,
 * rotation and size, and names the preset they match. writePreset goes the other way: it turns a
 * preset into property changes for one clip or for every clip of the main video track, grouped in
 * one undo macro. Crop rectangles are fractions of the unrotated image, 0 to 1 on each axis.
 * cropRectWithChangedAspect works in the rotated frame and maps its result back with rotateRect.
 */
#include "document/croplogic.h"

#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"

#include <QDebug>
#include <QSizeF>
#include <QVariant>
#include <cmath>

namespace {

// The whole image as a crop; readInfo treats it, like an empty rectangle, as no crop at all.
const QRectF cropUnitRect(0, 0, 1, 1);
// Written for the bar presets; isEmpty is true for it, so readInfo reads it back as bars.
const QRectF cropNullRect(0, 0, 0, 0);

// Relative comparison: a and b match when their gap is at most one part in 10^12 of the smaller
// magnitude. So 1.0 and 1.0000000000001 match, while a nonzero value never matches 0.
bool cropFuzzyEqual(double a, double b)
{
    return std::abs(a - b) * 1000000000000. <= std::min(std::abs(a), std::abs(b));
}

// Accepts the enum itself or an int equal to Fit or Crop; anything else, an invalid variant
// included, falls back to Fit.
Enums::FrameScaleStrategy cropStrategyOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Enums::FrameScaleStrategy>())
        return value.value<Enums::FrameScaleStrategy>();
    bool ok = false;
    const int v = value.toInt(&ok);
    if (ok && (v == Enums::Fit || v == Enums::Crop))
        return Enums::FrameScaleStrategy(v);
    return Enums::Fit;
}

// A variant of any other type, or none, gives a default-constructed RotateFlipStruct.
ClipProperties::RotateFlipStruct cropRotateFlipOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<ClipProperties::RotateFlipStruct>())
        return value.value<ClipProperties::RotateFlipStruct>();
    return ClipProperties::RotateFlipStruct();
}

// Rotation from the RotateFlip property added to the clip's own rotation; writePreset uses it to
// orient the image.
int cropTotalRotation(const DocClip &clip)
{
    return cropRotateFlipOf(clip.property(ClipProperties::RotateFlip)).angle + clip.rotation();
}

// Quarter turns swap width and height: 1920x1080 at 90, 270 or -90 degrees gives 1080x1920, while
// multiples of 180 leave it as it is.
QSize cropOrientedSize(QSize size, int rotation)
{
    if (rotation % 180 != 0)
        size.transpose();
    return size;
}

} // namespace

bool qFuzzyCompare(const QRectF &a, const QRectF &b)
{
    return cropFuzzyEqual(a.x(), b.x()) && cropFuzzyEqual(a.y(), b.y()) &&
           cropFuzzyEqual(a.width(), b.width()) && cropFuzzyEqual(a.height(), b.height());
}

// Only shrinks: 200x100 within 100x100 becomes 100x50, while 50x50 comes back unchanged.
QSizeF boundedSize(const QSizeF &size, const QSizeF &bound)
{
    if (size.width() <= bound.width() && size.height() <= bound.height())
        return size;
    return size.scaled(bound, Qt::KeepAspectRatio);
}

bool Enums::isVideoOrPhotoClipType(ClipType type)
{
    return type == VideoClip || type == PhotoClip;
}

namespace CropLogic {

// A missing document or clip is logged. A clip of any type but video or photo gives the default
// CropInfo, whose preset is Invalid, without a warning.
CropInfo readInfo(Document *doc, const QString &clipUuid)
{
    if (!doc) {
        qWarning() << "Null doc!";
        return CropInfo();
    }
    const QSharedPointer<DocClip> clip = doc->clip(clipUuid);
    if (!clip) {
        qWarning() << "Null clip!";
        return CropInfo();
    }
    if (!Enums::isVideoOrPhotoClipType(clip->type()))
        return CropInfo();
    return readInfo(clip, doc->aspectRatio());
}

CropInfo readInfo(QSharedPointer<const DocClip> clip, double docAspect)
{
    // Zero (within 1e-12), negative and NaN ratios are refused, since the preset test below builds
    // a rectangle of that ratio.
    if (std::abs(docAspect) <= 1e-12 || docAspect < 0 || std::isnan(docAspect)) {
        qWarning() << "Invalid doc aspect!" << docAspect;
        return CropInfo();
    }
    if (!clip) {
        qWarning() << "Null clip!";
        return CropInfo();
    }
    CropInfo info;
    info.frameScaleStrategy = cropStrategyOf(clip->property(ClipProperties::FrameScaleStrategy));
    info.cropRect = clip->property(ClipProperties::CropRect).toRectF();
    info.blurBackground = clip->property(ClipProperties::BlurBackground).toBool();
    info.rotateFlip = cropRotateFlipOf(clip->property(ClipProperties::RotateFlip));
    info.imageSize = clip->imageSize();
    info.rotation = clip->rotation();
    // Both rotations together decide the orientation; sourceAspect stays 0 when the image size has
    // no height.
    const int total = info.rotateFlip.angle + info.rotation;
    const QSize oriented = cropOrientedSize(info.imageSize, total);
    info.sourceAspect = oriented.height() != 0 ? double(oriented.width()) / oriented.height() : 0.0;

    // Fit, the whole image or no rectangle all mean bars, told apart by the blur flag. Otherwise a
    // rectangle equal to what RemoveBlackBars would write for this project ratio reads back as
    // that preset, and anything else is Custom. For a 1440x1080 image in a 16/9 project that
    // rectangle is (0, 0.125) to (1, 0.875).
    const CropPreset bars = info.blurBackground ? CropPreset::BlurredBars : CropPreset::BlackBars;
    if (info.frameScaleStrategy == Enums::Fit || qFuzzyCompare(info.cropRect, cropUnitRect) ||
        info.cropRect.isEmpty())
        info.preset = bars;
    else if (qFuzzyCompare(info.cropRect, cropRectWithChangedAspect(cropUnitRect, docAspect,
                                                                    info.imageSize, total)))
        info.preset = CropPreset::RemoveBlackBars;
    else
        info.preset = CropPreset::Custom;
    return info;
}

// Custom is refused, since it has no rectangle of its own. An empty clipUuid applies the preset to
// every clip of the main video track; clips that are missing or are not video or photo are
// skipped.
void writePreset(Document *doc, const QString &clipUuid, CropPreset preset)
{
    if (!doc) {
        qWarning() << "Null doc!";
        return;
    }
    if (preset == CropPreset::Custom) {
        qWarning() << "Trying to set 'Custom' preset through CropLogic::writePresetTo()!";
        return;
    }
    QStringList uuids;
    if (!clipUuid.isEmpty()) {
        uuids.append(clipUuid);
    } else {
        const QString main = doc->mainVideoTrack(false);
        if (main.isEmpty()) {
            qWarning() << "Can't find graphic track!";
            return;
        }
        uuids = doc->clipsOfTrack(main);
    }
    const double docAspect = doc->aspectRatio();
    // The undo macro opens at the first clip that really changes, so a call that changes nothing
    // opens no macro at all.
    bool macroOpen = false;
    for (const QString &uuid : qAsConst(uuids)) {
        const QSharedPointer<DocClip> clip = doc->clip(uuid);
        if (!clip || !Enums::isVideoOrPhotoClipType(clip->type()))
            continue;
        const Enums::FrameScaleStrategy strategy =
            cropStrategyOf(clip->property(ClipProperties::FrameScaleStrategy));
        const QRectF rect = clip->property(ClipProperties::CropRect).toRectF();
        const bool blur = clip->property(ClipProperties::BlurBackground).toBool();
        Enums::FrameScaleStrategy newStrategy = strategy;
        QRectF newRect = rect;
        bool newBlur = blur;
        switch (preset) {
        case CropPreset::BlackBars:
        case CropPreset::BlurredBars:
            newStrategy = Enums::Fit;
            newRect = cropNullRect;
            newBlur = preset == CropPreset::BlurredBars;
            break;
        case CropPreset::RemoveBlackBars: {
            const int total = cropTotalRotation(*clip);
            const QSize oriented = cropOrientedSize(clip->imageSize(), total);
            const double aspect =
                oriented.height() != 0 ? double(oriented.width()) / oriented.height() : 0.0;
            // When the oriented image already has the project's shape, Fit with a blurred
            // background is written instead of a crop.
            if (cropFuzzyEqual(aspect, docAspect)) {
                newStrategy = Enums::Fit;
                newRect = cropNullRect;
                newBlur = true;
            } else {
                // Otherwise the clip is cropped to the largest centred rectangle of the project's
                // shape, for example (0, 0.125) to (1, 0.875) for a 1440x1080 image in 16/9.
                newStrategy = Enums::Crop;
                newRect =
                    cropRectWithChangedAspect(cropUnitRect, docAspect, clip->imageSize(), total);
            }
            break;
        }
        // Invalid changes nothing, so the comparison below skips the clip.
        default:
            break;
        }
        // Only properties that differ are written, each as its own undoable step inside the macro.
        const bool strategyDiffers = newStrategy != strategy;
        const bool rectDiffers = !qFuzzyCompare(newRect, rect);
        const bool blurDiffers = newBlur != blur;
        if (!strategyDiffers && !rectDiffers && !blurDiffers)
            continue;
        if (!macroOpen) {
            doc->beginMacro(ClipProperties::undoCommandText(ClipProperties::CropRect));
            macroOpen = true;
        }
        if (strategyDiffers)
            doc->setClipPropertyUndoable(uuid, ClipProperties::FrameScaleStrategy,
                                         QVariant::fromValue(newStrategy), false);
        if (rectDiffers)
            doc->setClipPropertyUndoable(uuid, ClipProperties::CropRect, newRect, false);
        if (blurDiffers)
            doc->setClipPropertyUndoable(uuid, ClipProperties::BlurBackground, newBlur, false);
    }
    if (macroOpen)
        doc->endMacro();
}

// Fits a rectangle of the given width-to-height ratio around rect, growing its short side, and
// keeps it within the image. Bad ratios and images smaller than 1x1 return rect as given.
QRectF cropRectWithChangedAspect(const QRectF &rect, double aspect, QSize size, int rotation)
{
    if (std::abs(aspect) <= 1e-12 || aspect < 0 || std::isnan(aspect)) {
        qWarning() << "Invalid aspect!" << aspect;
        return rect;
    }
    if (size.width() < 1 || size.height() < 1) {
        qWarning() << "Empty source size!";
        return rect;
    }
    if (rotation % 180 != 0)
        size.transpose();
    const double w = size.width();
    const double h = size.height();
    // Scaled to pixels of the oriented image, so that the ratio compares real shapes.
    const QRectF p(QPointF(rect.left() * w, rect.top() * h),
                   QPointF(rect.right() * w, rect.bottom() * h));
    QSizeF t;
    // Widens whichever side falls short. For the unit rect on a 1440x1080 image at 16/9 this gives
    // 1920x1080; that is too wide, and the step below scales it down to 1440x810.
    if (p.width() / p.height() >= aspect)
        t = QSizeF(p.width(), p.width() / aspect);
    else
        t = QSizeF(p.height() * aspect, p.height());
    if (t.width() > w || t.height() > h)
        t = t.scaled(QSizeF(w, h), Qt::KeepAspectRatio);
    QRectF q(QPointF(0, 0), t);
    // Centred on the old rectangle, then pushed back inside the image edge by edge. In the example
    // the result spans 135 to 945 of 1080 rows, which is 0.125 to 0.875.
    q.moveCenter(p.center());
    if (q.left() < 0)
        q.moveLeft(0);
    if (q.top() < 0)
        q.moveTop(0);
    if (q.right() > w)
        q.moveRight(w);
    if (q.bottom() > h)
        q.moveBottom(h);
    QRectF n(QPointF(q.left() / w, q.top() / h), QPointF(q.right() / w, q.bottom() / h));
    // The result was found in the rotated frame; turning it back by the rotation gives fractions
    // of the stored image.
    rotateRect(n, rotation, true);
    return n;
}

// Turns a rectangle of the unit square by a quarter turn and keeps it in the unit square; inverse
// turns the other way.
void rotateRect(QRectF &rect, int angle, bool inverse)
{
    int a = inverse ? -angle : angle;
    // Brings any angle into 0..359: -90 becomes 359 - 89 = 270, and 450 becomes 90.
    if (a < 0)
        a = 359 - ((-1 - a) % 360);
    else if (a >= 360)
        a = a % 360;
    if (a == 0)
        return;
    QMatrix m;
    // At 90 degrees the rotation maps (x, y) to (-y, x), so the result lands left of the square
    // and is moved back by one width; 180 and 270 are moved back likewise. For example, (0, 0.125)
    // to (1, 0.875) at 90 becomes (0.125, 0) to (0.875, 1).
    m.rotate(a);
    QRectF r = m.mapRect(rect);
    switch (a) {
    case 90:
        r.translate(1, 0);
        break;
    case 180:
        r.translate(1, 1);
        break;
    case 270:
        r.translate(0, 1);
        break;
    // Angles that are not quarter turns reset the rectangle to the whole image.
    default:
        qWarning() << "Invalid rotateFlip angle:" << a;
        rect = cropUnitRect;
        return;
    }
    rect = r;
}

// A horizontal flip maps x to 1 - x and a vertical flip maps y to 1 - y, both within the unit
// square; invert gives the reverse mapping.
QMatrix flipMatrix(bool hFlip, bool vFlip, bool invert)
{
    QMatrix m;
    if (hFlip)
        m = m * QMatrix(-1, 0, 0, 1, 1, 0);
    if (vFlip)
        m = m * QMatrix(1, 0, 0, -1, 0, 1);
    if (invert)
        m = m.inverted();
    return m;
}

void flipRect(QRectF &rect, bool hFlip, bool vFlip, bool invert)
{
    // Without a flip the rectangle is left exactly as it is.
    if (!hFlip && !vFlip)
        return;
    rect = flipMatrix(hFlip, vFlip, invert).mapRect(rect);
}

// Plain rotation about the origin, without the shift back into the unit square that rotateRect
// adds.
QMatrix rotationMatrix(int angle)
{
    QMatrix m;
    m.rotate(angle);
    return m;
}

} // namespace CropLogic
