/*
 * Declares the crop preset logic for video and photo clips: the preset enum and the CropInfo
 * snapshot that readInfo fills, the writer writePreset and the unit-square rectangle helpers.
 * Outside the namespace it also declares a fuzzy QRectF comparison and a clip type test.
 */
#pragma once

#include "document/types.h"

#include <QMatrix>
#include <QObject>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QString>

class DocClip;
class Document;

// Crop presets of video and photo clips whose shape differs from the project's.
namespace CropLogic {
// Together with Q_ENUM_NS below, this gives CropPreset values names in Qt's meta-object system.
Q_NAMESPACE

enum class CropPreset {
    BlackBars = 0,
    BlurredBars = 1,
    RemoveBlackBars = 2,
    Custom = 3,
    Invalid = 4
};
Q_ENUM_NS(CropPreset)

struct CropInfo
{
    // Stays Invalid when readInfo cannot read the clip.
    CropPreset preset = CropPreset::Invalid;
    double sourceAspect = 0.0;
    Enums::FrameScaleStrategy frameScaleStrategy = Enums::Fit;
    // Fractions of the unrotated image; all zero means no crop.
    QRectF cropRect = QRectF(0, 0, 0, 0);
    bool blurBackground = true;
    QSize imageSize;
    int rotation = 0;
    ClipProperties::RotateFlipStruct rotateFlip;
};

CropInfo readInfo(Document *doc, const QString &clipUuid);
CropInfo readInfo(QSharedPointer<const DocClip> clip, double docAspect);
void writePreset(Document *doc, const QString &clipUuid, CropPreset preset);
QRectF cropRectWithChangedAspect(const QRectF &rect, double aspect, QSize size, int rotation);
void rotateRect(QRectF &rect, int angle, bool inverse);
QMatrix flipMatrix(bool hFlip, bool vFlip, bool invert);
void flipRect(QRectF &rect, bool hFlip, bool vFlip, bool invert);
QMatrix rotationMatrix(int angle);

} // namespace CropLogic

// Rectangles compared coordinate by coordinate with qFuzzyCompare.
bool qFuzzyCompare(const QRectF &a, const QRectF &b);
QSizeF boundedSize(const QSizeF &size, const QSizeF &bound);

namespace Enums {
bool isVideoOrPhotoClipType(ClipType type);
}
