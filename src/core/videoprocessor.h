#pragma once

#include "core/videoprocessorcontext.h"
#include "document/types.h"
#include "platform/common/result.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>

class DocClip;
class VideoPlayInfo;
class dxresource;

namespace gfx {
class ShaderResourceView;
}

// Composes the picture of one timeline position on the GPU of a rendering context: the drawing
// order of the clips, the fetch and the picture pass of each picture clip, effect clips,
// transitions, picture-in-picture overlays and captions. Stateless: every cache lives in the
// context.
class videoprocessor : public QObject
{
    Q_OBJECT
public:
    using ClipPtr = QSharedPointer<const DocClip>;

    explicit videoprocessor(QObject *parent = nullptr);
    ~videoprocessor() override;

    // Composition and drawing order.
    static plat::Result composeFrame(const VideoPlayInfo &info, VideoProcessorContext *context,
                                     dxresource **out);
    // An encoding context's frame that is one video clip shown as it was decoded (no effect,
    // caption, transition or overlay, no colour change, turn, flip or crop, a decoded 4:2:0
    // frame of the output's size) is made straight into the encoder's 4:2:0 picture (I420
    // layout, `buffer`), drawn into the frame as composeFrame draws it but without passing
    // through BGRA. False, with nothing written, for any other frame: composeFrame makes it.
    static bool composeI420(const VideoPlayInfo &info, VideoProcessorContext *context,
                            uchar *buffer, bool fullRange);
    static plat::Result drawClip(qint64 position, const ClipPtr &clip,
                                 VideoProcessorContext *context, dxresource **target);
    static QSize sizeForPixelCount(int pixelCount, double aspectRatio);
    static QSize sizeForPixelCount(int pixelCount, const QSize &aspect);
    static bool hasStillTexture(VideoProcessorContext *context, const QString &clipUuid,
                                const QString &contextName);
    static void resizeTextProcessor(VideoProcessorContext *context, const QSize &size);

    // Fetching a clip's picture.
    static bool getClipView(qint64 position, VideoProcessorContext *context, const ClipPtr &clip,
                            dxresource **target);
    static bool getClipFrameView2(qint64 position, VideoProcessorContext *context,
                                  const ClipPtr &clip, dxresource *texture);
    static bool getImageFromReader(qint64 position, VideoProcessorContext *context,
                                   const ClipPtr &clip, plat::media::VideoSamplePtr *sample,
                                   QSize *frameSize);
    static bool getImageFromScrubbingReader(VideoProcessorContext *context, const ClipPtr &clip,
                                            plat::media::VideoSamplePtr *sample, QSize *frameSize);
    static QImage getImageFromIndexedReader(qint64 position, VideoProcessorContext *context,
                                            const ClipPtr &clip);
    static QImage getImageFromReaderForEncoder(qint64 position, VideoProcessorContext *context,
                                               const ClipPtr &clip);
    static QImage getPhotoImage(VideoProcessorContext *context, const ClipPtr &clip);
    static QImage getPhotoImageForEncoder(VideoProcessorContext *context, const ClipPtr &clip);
    static QImage colorClipImage(const ClipPtr &clip, const QSize &size, bool flip);
    static void autoLevels(QImage &image);
    static bool isMediaFileAvailable(const ClipPtr &clip);
    // The frame-index file of a clip's media in the project's preview cache; empty when the
    // library uuid is not a canonical braced uuid.
    static QString indexFilePath(Document *document, const QString &libraryUuid);

    // Picture pass and effect clips.
    static plat::Result drawClipPicture(VideoProcessorContext *context, const ClipPtr &clip,
                                        gfx::ShaderResourceView *view, dxresource **target,
                                        QRect sourceRect);
    static QRectF clipCropRect(const ClipPtr &clip);
    static plat::Result applyEffectClip(qint64 position, const ClipPtr &clip,
                                        VideoProcessorContext *context, dxresource **target);
    // The program that serves an effect clip's shader id; "powerwave.hlsl" and
    // "directionalblur.hlsl" name no program of their own.
    static QString effectProgramId(const QString &shaderId);

    // Transitions.
    static int applyTransitions(const VideoPlayInfo &info, VideoProcessorContext *context,
                                dxresource *incoming, dxresource **outgoing);
    // A transition of the older file form, whose transition property names a library item
    // instead of a transition clip.
    static int applyLibraryTransition(const VideoPlayInfo &info, VideoProcessorContext *context,
                                      const QVariantHash &properties, dxresource *incoming,
                                      dxresource **outgoing);
    static plat::Result drawTransition(VideoProcessorContext *context, QVariantHash props,
                                       float progress, dxresource *incoming, dxresource **outgoing);

    // Overlays and captions.
    static plat::Result drawPictureInPicture(const ClipPtr &clip, qint64 position,
                                             VideoProcessorContext *context, dxresource *overlay,
                                             dxresource **mainFrame);
    static plat::Result drawTextClip(qint64 position, const ClipPtr &clip,
                                     VideoProcessorContext *context, dxresource **target);
    static float overlayOpacity(const ClipPtr &clip, qint64 position, bool editing);
    static QImage overlayMask(const ClipProperties::PiPGeometryStruct &g, const QSize &size);
    static double overlayScale(const ClipPtr &clip, const ClipProperties::PiPGeometryStruct &g,
                               const QSize &frame);
};
