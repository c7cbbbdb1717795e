#include "core/videoprocessor.h"

#include "application.h"
#include "core/directwrite/earthquake.h"
#include "core/directwrite/texteffect.h"
#include "core/directwrite/textengine.h"
#include "core/dxcore/dxengine.h"
#include "core/dxcore/dximagerender.h"
#include "core/dxcore/dxresource.h"
#include "core/dxcore/dxresourcemanager.h"
#include "core/dxcore/dxtextureutils.h"
#include "core/dxcore/effectbuilder.h"
#include "core/dxcore/effects/gaussianblur.h"
#include "core/dxcore/effects/motion.h"
#include "core/dxcore/effects/tiltshift.h"
#include "core/dxcore/effects/transitionfactory.h"
#include "core/dxcore/render.h"
#include "core/idxvideoreader.h"
#include "core/mfreadervideo.h"
#include "core/mfvideohelper2.h"
#include "core/photocache.h"
#include "core/scrubbingservice.h"
#include "core/text/textprocessor.h"
#include "core/videoplayinfo.h"
#include "document/docclip.h"
#include "document/document.h"
#include "platform/files/regularfile.h"
#include "platform/gfx/texture.h"
#include "platform/media/bgratoyuv.h"
#include "platform/media/yuvfit.h"
#include "project/documentsstorage.h"
#include "project/imagehelpers.h"
#include "repositories/medialibraryitem.h"
#include "repositories/medialibrarymodel.h"

#include <QBrush>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVector>
#include <cmath>
#include <cstdint>

namespace {

const QString kFileExistsKey = QStringLiteral("{0776F3D9-F7D4-4542-8506-BDA07D839370}");
const QString kReaderStatusKey = QStringLiteral("{EEBE5134-C69A-498C-BA87-163FAA2168AB}");
const QString kShaderKey = QStringLiteral("{CAD03A6F-589E-4051-B38F-3E32BC0430C0}");
const QString kKindKey = QStringLiteral("{4A671068-EC02-4AA9-9E81-DBBCF613DAE8}");
const QString kMotionKind = QStringLiteral("{A3B445C3-868C-452E-8818-447A27B8DCF0}");
const QString kElapsedKey = QStringLiteral("{F8E11A8E-38C0-4E24-BA73-866403222B91}");
const QString kBandFromKey = QStringLiteral("{B598E4AD-8751-49E2-9E86-FDA957245D56}");
const QString kBandToKey = QStringLiteral("{C6BD5A2F-9123-4AC3-B677-F0FCF6358931}");
const QString kAreaKey = QStringLiteral("{44E5FA15-AE25-4EAA-96B0-ED25C77750EC}");
const QString kTiltShift = QStringLiteral("{1BC1F04F-8494-4804-AF65-C76978BACD40}");
// Programs that serve the two shader file names: the swing moves the quad and samples the
// picture unchanged; the directional blur has its own program.
const QString kCopyProgram = QStringLiteral("{BF42DF94-3DCD-47DE-A33B-6DA0A0C00B8C}");
const QString kDirectionalBlurProgram = QStringLiteral("{7347DF16-EB79-4A89-AECA-4F51AEC6215E}");

// Names of the pictures kept in a clip's render state, followed by what they were made for.
const QString kMaskPrefix = QStringLiteral("pipMask ");
const QString kCaptionPrefix = QStringLiteral("caption ");

constexpr qint64 kEncoderStep = 333333;
constexpr qint64 kEncoderLookAhead = 1666665;

// A pooled texture held by one scope; handed back unless taken.
class PoolTexture
{
public:
    PoolTexture() = default;
    explicit PoolTexture(dxresource *t) : m_t(t) {}
    ~PoolTexture() { reset(); }
    PoolTexture(const PoolTexture &) = delete;
    PoolTexture &operator=(const PoolTexture &) = delete;

    plat::Result acquire(VideoProcessorContext *context, dxresource::DxResourceType type)
    {
        reset();
        if (!context || !context->engine)
            return plat::kPointer;
        return context->engine->resourceManager()->getResource(&m_t, type);
    }
    dxresource *get() const { return m_t; }
    dxresource *take()
    {
        dxresource *t = m_t;
        m_t = nullptr;
        return t;
    }
    void reset(dxresource *t = nullptr)
    {
        if (m_t && m_t != t)
            m_t->release();
        m_t = t;
    }
    explicit operator bool() const { return m_t != nullptr; }

private:
    dxresource *m_t = nullptr;
};

void releaseTexture(dxresource *&t)
{
    if (t)
        t->release();
    t = nullptr;
}

// How far the repeated last picture of an ended stream may lag the time asked before the clip
// counts as unreadable: more than a video stream ends before its file (the sound may run on).
constexpr qint64 kFrozenLimit = 5000000;

bool isPictureClip(const DocClip *clip)
{
    return !clip || clip->isVisualType();
}

bool isStillClip(const DocClip &clip)
{
    return clip.type() == Enums::PhotoClip || clip.type() == Enums::ColorClip;
}

// Where a clip's picture lies in the frame: a little larger than the frame all round, so that
// no edge of it shows.
const QRectF kPicturePlace(-0.0025, -0.0025, 1.005, 1.005);

int readerStatus(const videoprocessor::ClipPtr &clip)
{
    return clip->cachedValue(kReaderStatusKey).toInt();
}

bool isUnusable(int status)
{
    return (status & 0x1) && (status & 0x6);
}

int intProperty(const DocClip &clip, const char *key)
{
    bool ok = false;
    const int v = clip.property(QLatin1String(key)).toInt(&ok);
    return ok ? v : 0;
}

ClipProperties::RotateFlipStruct rotateFlipOf(const DocClip &clip)
{
    const QVariant v = clip.property(QStringLiteral("RotateFlip"));
    if (v.canConvert<ClipProperties::RotateFlipStruct>())
        return v.value<ClipProperties::RotateFlipStruct>();
    return {};
}

// Whether the clip's picture is drawn as its reader decodes it: none of its own settings
// changes the picture (the frame's composition may still do: see composeI420).
bool drawnAsDecoded(const videoprocessor::ClipPtr &clip)
{
    const ClipProperties::RotateFlipStruct rf = rotateFlipOf(*clip);
    // drawClipPicture turns by right angles only.
    const int angle = rf.angle + clip->rotation();
    return !clip->property(QStringLiteral("Reverse")).toBool() &&
           !clip->property(QStringLiteral("PiP")).toBool() &&
           !clip->property(QStringLiteral("Autolevels")).toBool() &&
           intProperty(*clip, "Brightness") == 0 && intProperty(*clip, "Contrast") == 0 &&
           intProperty(*clip, "Saturation") == 0 && intProperty(*clip, "Hue") == 0 && angle != 90 &&
           angle != 180 && angle != 270 && !rf.hFlip && !rf.vFlip &&
           videoprocessor::clipCropRect(clip) == QRectF(0, 0, 1, 1);
}

// Whether every texel of the rectangle is opaque. An enlarged picture's outermost pixels take
// in some of the transparent border around it, and a fill under them would show.
bool isOpaque(gfx::ShaderResourceView *view, const QRect &rect)
{
    const gfx::Texture *texture = view ? view->texture() : nullptr;
    if (!texture || rect.isEmpty() ||
        !QRect(0, 0, texture->width(), texture->height()).contains(rect))
        return false;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const std::uint32_t *row = texture->row(y) + rect.left();
        std::uint32_t all = 0xFF000000u;
        for (int x = 0; x < rect.width(); ++x)
            all &= row[x];
        if ((all >> 24) != 0xFFu)
            return false;
    }
    return true;
}

// The parameters of a transition named by its library item (files of the older form): the
// transition property then names no clip of the document.
QVariantHash libraryTransitionProperties(const TransitionInfo &transition)
{
    Application *app = Application::instance();
    if (!app || transition.libraryUuid.isEmpty())
        return {};
    MediaLibraryModel *model = app->libraryModel(Enums::TransitionClip);
    if (!model)
        return {};
    const MediaLibraryItem item = model->itemByUuid(transition.libraryUuid);
    if (item.uuid != transition.libraryUuid)
        return {};
    return item.properties;
}

// The blurred glyphs of the animated captions are drawn on a scratch surface of the engine; it
// grows with the caption's size and is never shrunk.
plat::Result ensureBlurSurface(VideoProcessorContext *context, textengine *engine)
{
    const double factor = double(engine->scale()) * double(engine->textScale());
    const QSizeF wanted(80.0 * factor, 200.0 * factor);
    const QSizeF have = engine->targetSize();
    if (wanted.width() <= have.width() && wanted.height() <= have.height())
        return plat::kOk;
    dxresourcemanager *pool = context->engine->resourceManager();
    dxresource *surface = nullptr;
    const plat::Result r = pool->allocateUnpooled(&surface, int(std::ceil(wanted.width())),
                                                  int(std::ceil(wanted.height())));
    if (plat::failed(r) || !surface)
        return plat::failed(r) ? r : plat::kFail;
    engine->setTargetTexture(surface->texture()); // the engine keeps its own reference
    pool->destroyResource(surface);
    return plat::kOk;
}

// Decoded video is opaque: a picture of exactly the frame's shape, with whole edge pixels and not
// enlarged, covers every pixel of the frame with samples from inside the picture (it is drawn a
// little larger than the frame), so a blurred fill under it would never show. A shape that only
// nearly matches, or an enlarged picture whose edge pixels sample past its border, lets the fill
// show at the edges.
bool coversFrame(const DocClip &clip, const ClipRenderState *state, QSize shown, int angle,
                 const dxresource *frame)
{
    if (clip.type() != Enums::VideoClip || !state || !state->wholeEdges || shown.isEmpty() ||
        !frame)
        return false;
    if (angle == 90 || angle == 270)
        shown.transpose();
    return qint64(shown.width()) * frame->height() == qint64(shown.height()) * frame->width() &&
           shown.width() >= frame->width();
}

// The animated layout draws plain text: a caption written as rich text shows its words, not
// its tags.
QString captionText(const QString &html)
{
    return Qt::mightBeRichText(html) ? QTextDocumentFragment::fromHtml(html).toPlainText() : html;
}

// The overlay's mask, kept with the clip's render state (a pool reference it holds); null when
// it could not be uploaded: the overlay is then placed without one.
plat::Result overlayMaskTexture(VideoProcessorContext *context, const QString &clipUuid,
                                const ClipProperties::PiPGeometryStruct &g, dxresource **mask)
{
    *mask = nullptr;
    // The mask changes only with the geometry: it is painted once and kept with the clip.
    const QString key = kMaskPrefix + QStringLiteral("%1 %2 %3 %4 %5")
                                          .arg(g.x, 0, 'g', 17)
                                          .arg(g.y, 0, 'g', 17)
                                          .arg(g.width, 0, 'g', 17)
                                          .arg(g.height, 0, 'g', 17)
                                          .arg(int(g.shape));
    const std::shared_ptr<ClipRenderState> state = context->clipState(clipUuid);
    if (dxresource *kept = state->textures.value(key)) {
        *mask = kept;
        return plat::kOk;
    }
    PoolTexture texture;
    const plat::Result r = texture.acquire(context, dxresource::Input);
    if (plat::failed(r) || !texture)
        return plat::failed(r) ? r : plat::kFail;
    const QImage image =
        videoprocessor::overlayMask(g, QSize(texture.get()->width(), texture.get()->height()))
            .mirrored(false, true);
    QRect placed;
    if (plat::failed(uploadImageToMappedTexture(context->engine->device(), image,
                                                texture.get()->texture(), &placed, false)))
        return plat::kOk; // placed without a mask
    texture.get()->setRect(placed);
    *mask = texture.take();
    state->setOnlyTexture(kMaskPrefix, key, *mask);
    return plat::kOk;
}

} // namespace

videoprocessor::videoprocessor(QObject *parent) : QObject(parent) {}
videoprocessor::~videoprocessor() = default;

// ---------------------------------------------------------------------------------------------
// Composition

plat::Result videoprocessor::composeFrame(const VideoPlayInfo &info, VideoProcessorContext *context,
                                          dxresource **out)
{
    if (out)
        *out = nullptr;
    if (!context || !context->engine || !out)
        return plat::kFail;

    QSet<QString> keepReaders;
    QSet<QString> allClips;
    for (auto it = info.clips.cbegin(); it != info.clips.cend(); ++it) {
        allClips.insert(it.key());
        if (it.value() && it.value()->type() == Enums::VideoClip)
            keepReaders.insert(it.key());
    }
    context->parkUnusedReaders(keepReaders);
    context->releaseUnusedReaders(allClips);

    // The draw list: each main clip with its attachments, then the transition clips.
    QVector<ClipPtr> list;
    const auto appendMain = [&](const QString &uuid) {
        const ClipPtr main = info.clips.value(uuid);
        if (uuid.isEmpty() || !main)
            return;
        list.append(main);
        if (context->type == VideoProcessorContext::Crop)
            return;
        const auto appendFound = [&](const QStringList &uuids) {
            for (const QString &u : uuids) {
                if (const ClipPtr c = info.clips.value(u))
                    list.append(c);
            }
        };
        appendFound(main->property(QStringLiteral("MotionEffects")).toStringList() +
                    main->property(QStringLiteral("VideoEffects")).toStringList());
        const QStringList linked = main->property(QStringLiteral("LinkedClips")).toStringList();
        if (!linked.isEmpty()) {
            appendFound(linked);
            list.append(ClipPtr());
        }
        appendFound(main->property(QStringLiteral("TextEffects")).toStringList());
    };
    appendMain(info.mainUuid);
    appendMain(info.transitionTo);
    bool transitionClipDrawn = false;
    for (auto it = info.clips.cbegin(); it != info.clips.cend(); ++it) {
        if (it.value() && it.value()->type() == Enums::TransitionClip) {
            list.append(it.value());
            transitionClipDrawn = true;
        }
    }

    dxresourcemanager *pool = context->engine->resourceManager();
    const qint64 p = info.position;
    dxresource *mainFrame = nullptr;
    dxresource *overlay = nullptr;
    ClipPtr overlayClip;
    QString lastMain;
    QHash<QString, dxresource *> saved;
    plat::Result result = plat::kOk;

    const auto placeOverlay = [&]() {
        const plat::Result r = drawPictureInPicture(overlayClip, p, context, overlay, &mainFrame);
        releaseTexture(overlay);
        overlayClip.reset();
        return r;
    };

    for (int i = 0; i < list.size(); ++i) {
        const ClipPtr e = list.at(i);
        const bool isLast = i == list.size() - 1;
        if (isPictureClip(e.data())) {
            if (overlay && mainFrame)
                result = placeOverlay();
            if (e && e->property(QStringLiteral("PiP")).toBool()) {
                dxresource *t = nullptr;
                result = pool->getResource(&t, dxresource::Default);
                if (plat::succeeded(result) && t) {
                    overlayClip = e;
                    overlay = t;
                    result = drawClip(p, e, context, &overlay);
                    if (plat::failed(result))
                        break;
                }
            } else if (e) {
                // The picture so far is kept for a transition; the next main clip draws into a
                // texture of its own.
                dxresource *former = nullptr;
                if (mainFrame) {
                    dxresource *fresh = nullptr;
                    if (plat::succeeded(pool->getResource(&fresh, dxresource::Default)) && fresh) {
                        if (dxresource *old = saved.value(lastMain))
                            old->release();
                        saved.insert(lastMain, mainFrame);
                        former = mainFrame;
                        mainFrame = fresh;
                    }
                }
                bool haveTarget = mainFrame != nullptr;
                if (!mainFrame) {
                    result = pool->getResource(&mainFrame, dxresource::Default);
                    haveTarget = plat::succeeded(result) && mainFrame;
                }
                if (haveTarget) {
                    result = drawClip(p, e, context, &mainFrame);
                    if (plat::failed(result)) {
                        if (former)
                            former->copyTo(mainFrame); // the last good picture stays
                        break;
                    }
                    lastMain = e->uuid();
                }
            }
        } else if (!mainFrame) {
            continue;
        } else if (e->type() == Enums::EffectClip) {
            applyEffectClip(p, e, context, overlay ? &overlay : &mainFrame);
        } else if (e->type() == Enums::TextClip) {
            drawTextClip(p, e, context, overlay ? &overlay : &mainFrame);
        } else if (e->type() == Enums::TransitionClip && !context->cropPass) {
            const QString path = e->property(QStringLiteral("TransitionPath")).toString();
            const QStringList parts = path.isEmpty() ? QStringList() : path.split(QLatin1Char('_'));
            if (parts.size() == 2) {
                const QString a = parts.at(0);
                const QString b = parts.at(1);
                dxresource *outgoing = nullptr;
                dxresource *incoming = nullptr;
                bool incomingLent = false;
                bool outgoingLent = false;
                if (lastMain == a)
                    outgoing = mainFrame;
                else if (lastMain == b)
                    incoming = mainFrame;
                // The transition only reads its two pictures: a kept one is lent, not copied.
                if (!incoming && saved.value(b)) {
                    incoming = saved.value(b);
                    incoming->addRef();
                    incomingLent = true;
                }
                if (!outgoing && saved.value(a)) {
                    outgoing = saved.value(a);
                    outgoing->addRef();
                    outgoingLent = true;
                }
                if (incoming && outgoing) {
                    dxresource *former = mainFrame;
                    dxresource *formerOutgoing = outgoing;
                    dxresource *formerIncoming = incoming;
                    applyTransitions(info, context, incoming, &outgoing);
                    mainFrame = outgoing;
                    releaseTexture(incoming);
                    if (former != formerOutgoing && former != formerIncoming)
                        releaseTexture(former);
                } else {
                    if (incomingLent)
                        releaseTexture(incoming);
                    if (outgoingLent)
                        releaseTexture(outgoing);
                }
            }
        }
        if (isLast && overlay && mainFrame) {
            result = placeOverlay();
            if (plat::failed(result))
                break;
        }
    }

    // Older files name the transition's library item instead of a transition clip.
    if (!transitionClipDrawn && mainFrame && !context->cropPass && !info.transitionTo.isEmpty() &&
        info.transitionProgress > 0.0f && saved.contains(info.mainUuid) &&
        lastMain == info.transitionTo) {
        const QVariantHash props = libraryTransitionProperties(info.transitionInfo);
        const ClipPtr main = info.clips.value(info.mainUuid);
        dxresource *copy = nullptr;
        if (!props.isEmpty() && main &&
            plat::succeeded(pool->getResource(&copy, dxresource::Default)) && copy) {
            saved.value(info.mainUuid)->copyTo(copy);
            // A right transition leaves the main clip; a left one enters it.
            const bool right =
                transitionInfoFromVariant(main->property(QStringLiteral("RightTransition"))) ==
                info.transitionInfo;
            dxresource *outgoing = right ? copy : mainFrame;
            dxresource *incoming = right ? mainFrame : copy;
            applyLibraryTransition(info, context, props, incoming, &outgoing);
            releaseTexture(incoming);
            mainFrame = outgoing;
        }
    }

    releaseTexture(overlay);
    for (dxresource *t : qAsConst(saved)) {
        if (t)
            t->release();
    }
    *out = mainFrame;
    context->closeParkedReaders();
    context->engine->flush();
    pool->dumpUsageIfChanged();
    if (!mainFrame)
        return plat::kFail;
    return result;
}

bool videoprocessor::composeI420(const VideoPlayInfo &info, VideoProcessorContext *context,
                                 uchar *buffer, bool fullRange)
{
    if (!context || !buffer || !context->device ||
        context->type != VideoProcessorContext::Encoding || context->cropPass ||
        context->stillFrame || !info.transitionTo.isEmpty() || info.clips.size() != 1)
        return false;
    const ClipPtr clip = info.clips.value(info.mainUuid);
    if (!clip || clip->type() != Enums::VideoClip || !drawnAsDecoded(clip))
        return false;
    const QSize size = context->outputSize;
    if (size.isEmpty() || size.width() % 2 != 0 || size.height() % 2 != 0)
        return false;

    // The same readers stay open as for the composition of this frame.
    const QSet<QString> keep{info.mainUuid};
    context->parkUnusedReaders(keep);
    context->releaseUnusedReaders(keep);
    plat::media::VideoSamplePtr sample;
    QSize frameSize;
    const bool got = getImageFromReader(info.position, context, clip, &sample, &frameSize);
    context->closeParkedReaders();
    plat::media::YuvSource source;
    std::shared_ptr<const void> decoded;
    // A frame that could not be had goes the composition's way, which asks the reader again
    // (it hands out the same frame for the same time) and reports what failed.
    if (!got || !sample || sample->size() != size || !sample->yuv420(&source, &decoded))
        return false;
    context->clipState(clip->uuid())->failCount = 0;

    const plat::media::YuvPlanes planes =
        plat::media::i420Planes(buffer, size.width(), size.height());
    plat::media::YuvColour colour;
    colour.matrix = plat::media::YuvMatrix::Bt709;
    colour.fullRange = fullRange;
    plat::media::YuvFitRect place;
    place.left = kPicturePlace.left();
    place.top = kPicturePlace.top();
    place.width = kPicturePlace.width();
    place.height = kPicturePlace.height();
    const plat::media::YuvFit fit(source, size.width(), size.height(), colour, place);
    context->device->parallelRows(size.height() / 2,
                                  [&](int r0, int r1) { fit.run(source, planes, 2 * r0, 2 * r1); });
    return true;
}

plat::Result videoprocessor::drawClip(qint64 position, const ClipPtr &clip,
                                      VideoProcessorContext *context, dxresource **target)
{
    if (!clip || !context || !context->engine || !target)
        return plat::kFail;
    const bool cacheStill = (context->options & 0x01) && isStillClip(*clip);
    const QString name = context->typeName();
    if (cacheStill) {
        const std::shared_ptr<ClipRenderState> state = context->existingClipState(clip->uuid());
        if (state && state->textures.value(name)) {
            plat::Result r = plat::kOk;
            if (!*target)
                r = context->engine->resourceManager()->getResource(target, dxresource::Default);
            if (*target)
                state->textures.value(name)->copyTo(*target);
            return r;
        }
    }
    if (!getClipView(position, context, clip, target))
        return plat::kFail;
    if (cacheStill && *target) {
        dxresource *stored = nullptr;
        if (plat::succeeded(
                context->engine->resourceManager()->getResource(&stored, dxresource::Storage)) &&
            stored) {
            (*target)->copyTo(stored);
            context->clipState(clip->uuid())->setTexture(name, stored);
        }
    }
    return plat::kOk;
}

QSize videoprocessor::sizeForPixelCount(int pixelCount, double aspectRatio)
{
    if (pixelCount <= 0 || aspectRatio <= 0)
        return QSize();
    int h = int(std::sqrt(double(pixelCount) / aspectRatio));
    int w = int(h * aspectRatio);
    if (h % 2)
        ++h;
    if (w % 2)
        ++w;
    return QSize(w, h);
}

QSize videoprocessor::sizeForPixelCount(int pixelCount, const QSize &aspect)
{
    if (aspect.width() <= 0 || aspect.height() <= 0)
        return QSize();
    return sizeForPixelCount(pixelCount, double(aspect.width()) / aspect.height());
}

bool videoprocessor::hasStillTexture(VideoProcessorContext *context, const QString &clipUuid,
                                     const QString &contextName)
{
    if (!context)
        return false;
    const std::shared_ptr<ClipRenderState> state = context->existingClipState(clipUuid);
    if (!state)
        return false;
    for (auto it = state->textures.cbegin(); it != state->textures.cend(); ++it) {
        if (it.key().toLower() == contextName && it.value())
            return true;
    }
    return false;
}

void videoprocessor::resizeTextProcessor(VideoProcessorContext *context, const QSize &size)
{
    if (context && context->textProcessor && context->textProcessor->targetSize() != size)
        context->textProcessor->setTargetSize(size);
}

// ---------------------------------------------------------------------------------------------
// Fetching a clip's picture

bool videoprocessor::getClipView(qint64 position, VideoProcessorContext *context,
                                 const ClipPtr &clip, dxresource **target)
{
    if (!clip || !context || !context->engine)
        return false;
    dxresourcemanager *pool = context->engine->resourceManager();
    const bool reverse = clip->property(QStringLiteral("Reverse")).toBool();
    QImage image;
    PoolTexture texture;
    switch (clip->type()) {
    case Enums::PhotoClip:
        image = getPhotoImage(context, clip);
        if (image.isNull()) {
            context->noteUnreadableFile(clip->filePath());
            image = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
        }
        break;
    case Enums::ColorClip:
        image = colorClipImage(clip, context->outputSize, true);
        break;
    case Enums::VideoClip:
        if (!reverse || context->stillFrame) {
            if (plat::failed(texture.acquire(context, dxresource::Default)) || !texture)
                return false;
            const std::shared_ptr<ClipRenderState> state = context->clipState(clip->uuid());
            if (!getClipFrameView2(position, context, clip, texture.get())) {
                context->noteUnreadableFile(clip->filePath());
                const int k = state->failCount++;
                if (k == state->nextLogAt) {
                    if (state->nextLogAt != 0)
                        qWarning() << "Can't get frame view for clip: " << clip->uuid()
                                   << "event count" << state->nextLogAt;
                    else
                        qWarning() << "Can't get frame view for clip: " << clip->uuid();
                    state->nextLogAt = state->nextLogAt == 0 ? 10 : 50;
                }
                return false;
            }
            state->failCount = 0;
        } else if (context->type == VideoProcessorContext::Encoding) {
            image = getImageFromReaderForEncoder(position, context, clip);
        } else {
            image = getImageFromIndexedReader(position, context, clip);
        }
        break;
    default:
        return false;
    }

    QRect valid;
    if (!image.isNull()) {
        if (const auto state = context->existingClipState(clip->uuid()))
            state->opaquePicture = false; // not a decoded frame drawn whole
        if (plat::failed(texture.acquire(context, dxresource::Input)) || !texture)
            return false;
        const QSize box(texture.get()->width(), texture.get()->height());
        if (image.width() > box.width() || image.height() > box.height())
            image = image.scaled(box, Qt::KeepAspectRatio,
                                 reverse ? Qt::FastTransformation : Qt::SmoothTransformation);
        if (clip->property(QStringLiteral("Autolevels")).toBool())
            autoLevels(image);
        if (plat::failed(uploadImageToMappedTexture(pool->device(), image, texture.get()->texture(),
                                                    &valid, false))) {
            // Keep the previous good picture: nothing is drawn from a texture given back.
            return false;
        }
        texture.get()->setRect(valid);
    } else if (texture) {
        valid = texture.get()->rect();
    }
    if (!texture)
        return false;
    const plat::Result r = drawClipPicture(context, clip, texture.get()->srv(), target, valid);
    return plat::succeeded(r);
}

bool videoprocessor::getClipFrameView2(qint64 position, VideoProcessorContext *context,
                                       const ClipPtr &clip, dxresource *texture)
{
    if (!texture || !clip)
        return false;
    plat::media::VideoSamplePtr sample;
    QSize frameSize;
    const bool got = context->stillFrame
                         ? getImageFromScrubbingReader(context, clip, &sample, &frameSize)
                         : getImageFromReader(position, context, clip, &sample, &frameSize);
    if (!got || !sample)
        return false;
    const std::shared_ptr<mfvideohelper2> renderer = context->sampleRenderer();
    if (!renderer) {
        qWarning() << "can't create videohelper!!!";
        return false;
    }
    QRectF crop = (context->cropPass || context->type == VideoProcessorContext::Crop)
                      ? QRectF(0, 0, 1, 1)
                      : clipCropRect(clip);
    QRect placed(0, 0, texture->width(), texture->height());
    renderer->render(sample, texture->rtv(), &placed, frameSize, &crop, Qt::KeepAspectRatio);
    texture->setRect(placed);
    // Enlarged, the picture's edge pixels take in samples from past its border.
    const std::shared_ptr<ClipRenderState> state = context->clipState(clip->uuid());
    state->wholeEdges = frameSize.width() * crop.width() >= placed.width() &&
                        frameSize.height() * crop.height() >= placed.height();
    // Drawn whole at its own size, the picture is the frame's texels as they are.
    state->opaquePicture = sample->isOpaque() && crop == QRectF(0, 0, 1, 1) &&
                           sample->size() == QSize(texture->width(), texture->height()) &&
                           placed == QRect(0, 0, texture->width(), texture->height());
    return true;
}

bool videoprocessor::getImageFromReader(qint64 position, VideoProcessorContext *context,
                                        const ClipPtr &clip, plat::media::VideoSamplePtr *sample,
                                        QSize *frameSize)
{
    if (!isMediaFileAvailable(clip))
        return false;
    int status = readerStatus(clip);
    const qint64 mediaTime = clip->mediaTimeAt(position);
    mfreadervideo *reader = context->inquiryReader(clip->uuid(), clip->filePath(), status);
    clip->setCachedValue(kReaderStatusKey, status);
    if (!reader)
        return false;
    const plat::Result r = reader->getVideoFrame3(mediaTime, sample);
    context->setReaderStatistics(reader->statistics());
    if (plat::succeeded(r) && *sample) {
        // A stream that ended long before the time asked (a file cut short while it was read)
        // repeats its last picture: drawn, but not the clip's.
        if (reader->isEndOfStream() &&
            (*sample)->time() + kFrozenLimit < mediaTime + reader->firstTimestamp())
            context->noteUnreadableFile(clip->filePath());
        // Data that did not decode (a file overwritten while it was read, a damaged one) left
        // pictures out on the way to this one, however near it is to the time asked.
        if (reader->damagedCount() > 0)
            context->noteUnreadableFile(clip->filePath());
        *frameSize = reader->originalSize();
        context->clipState(clip->uuid())->mediaRotation = clip->rotation();
        return true;
    }
    if (!reader->isEndOfStream())
        qWarning() << "can't get frame from video reader " << clip->filePath();
    return false;
}

bool videoprocessor::getImageFromScrubbingReader(VideoProcessorContext *context,
                                                 const ClipPtr &clip,
                                                 plat::media::VideoSamplePtr *sample,
                                                 QSize *frameSize)
{
    if (!isMediaFileAvailable(clip) || isUnusable(readerStatus(clip)))
        return false;
    const QSharedPointer<scrubbingservice> service = context->scrubbingService();
    if (!service)
        return false;
    int rotation = 0;
    const bool ok =
        service->currentFrame(clip->uuid(), sample, frameSize, &rotation, !context->scrubbing);
    if (ok)
        context->clipState(clip->uuid())->mediaRotation = clip->rotation();
    return ok;
}

QString videoprocessor::indexFilePath(Document *document, const QString &libraryUuid)
{
    if (!document)
        return {};
    const QString folder = DocumentsStorage().ensureCommonPreviewCacheFolder(document);
    return idxvideosource::cacheFilePath(folder, libraryUuid);
}

QImage videoprocessor::getImageFromIndexedReader(qint64 position, VideoProcessorContext *context,
                                                 const ClipPtr &clip)
{
    if (!clip->property(QStringLiteral("Reverse")).toBool())
        return {};
    const std::shared_ptr<ClipRenderState> state = context->clipState(clip->uuid());
    std::shared_ptr<idxvideoreader> reader = state->indexReader;
    if (!reader) {
        const QString path = indexFilePath(context->document, clip->libraryUuid());
        if (path.isEmpty()) {
            qInfo() << "zero index reader:" << path;
            return {};
        }
        reader = std::make_shared<idxvideoreader>(path);
        state->indexReader = reader;
    }
    QRectF rect(0, 0, 1, 1);
    if (!context->cropPass) {
        const QRectF crop = clipCropRect(clip);
        rect = QRectF(QPointF(crop.left(), 1.0 - crop.bottom()),
                      QPointF(crop.right(), 1.0 - crop.top()));
    }
    return reader->frameAt(clip->mediaTimeAt(position), rect);
}

QImage videoprocessor::getImageFromReaderForEncoder(qint64 position, VideoProcessorContext *context,
                                                    const ClipPtr &clip)
{
    if (!clip->property(QStringLiteral("Reverse")).toBool() || !isMediaFileAvailable(clip))
        return {};
    int status = readerStatus(clip);
    mfreadervideo *reader = context->inquiryReader(clip->uuid(), clip->filePath(), status);
    clip->setCachedValue(kReaderStatusKey, status);
    if (!reader)
        return {};
    QRectF crop = context->cropPass ? QRectF(0, 0, 1, 1) : clipCropRect(clip);
    const std::shared_ptr<ClipRenderState> state = context->clipState(clip->uuid());
    state->mediaRotation = clip->rotation();
    if (state->encoderFrames.contains(position))
        return state->encoderFrames.value(position).copy();
    state->encoderFrames.clear();
    const std::shared_ptr<mfvideohelper2> renderer = context->sampleRenderer();
    // Past the clip's end a reversed clip's media time falls before its first frame: the
    // look-ahead starts inside the clip, or its last frames would never be decoded.
    const qint64 last = clip->end().ticks() - 1;
    for (qint64 t = position + kEncoderLookAhead; t >= position; t -= kEncoderStep) {
        if (t > last)
            continue;
        plat::media::VideoSamplePtr sample;
        const plat::Result r = reader->getVideoFrame3(clip->mediaTimeAt(t), &sample);
        context->setReaderStatistics(reader->statistics());
        if (plat::failed(r) || !sample) {
            qWarning() << "can't get frame from video reader " << clip->filePath();
            if (!reader->isEndOfStream())
                context->noteUnreadableFile(clip->filePath());
            break;
        }
        PoolTexture texture;
        if (plat::failed(texture.acquire(context, dxresource::Default)) || !texture || !renderer)
            continue;
        QRect placed(0, 0, texture.get()->width(), texture.get()->height());
        if (plat::succeeded(renderer->render(sample, texture.get()->rtv(), &placed,
                                             reader->originalSize(), &crop, Qt::KeepAspectRatio))) {
            std::shared_ptr<dximagerender> imageRender = context->imageRender();
            if (!imageRender) {
                imageRender = std::make_shared<dximagerender>(context->device.get());
                context->setImageRender(imageRender);
            }
            const int size = qMax(texture.get()->width(), texture.get()->height());
            const QImage image = imageRender->toImage(texture.get()->srv(), &placed, size,
                                                      Qt::KeepAspectRatio, false);
            if (!image.isNull())
                state->encoderFrames.insert(t, image);
        }
    }
    return state->encoderFrames.value(position).copy();
}

QImage videoprocessor::getPhotoImage(VideoProcessorContext *context, const ClipPtr &clip)
{
    if (!isMediaFileAvailable(clip))
        return {};
    int status = readerStatus(clip);
    if (isUnusable(status))
        return {};
    if (!(status & 0x1)) {
        QImageReader reader(clip->filePath());
        reader.setDecideFormatFromContent(true);
        if (QImageReader::supportedImageFormats().contains(reader.format())) {
            if (reader.size().isValid())
                reader.setScaledSize(reader.size().scaled(128, 128, Qt::KeepAspectRatio));
            const QImage probe = reader.read();
            status |= probe.isNull() ? 0x7 : 0x1;
            clip->setCachedValue(kReaderStatusKey, status);
        }
        if (isUnusable(status))
            return {};
    }
    switch (context->type) {
    case VideoProcessorContext::Encoding:
        return getPhotoImageForEncoder(context, clip);
    case VideoProcessorContext::Crop: {
        const QSharedPointer<photocache> cache = context->photoCache();
        return cache ? cache->sourceImage(clip->uuid()) : QImage();
    }
    default: {
        const QSharedPointer<photocache> cache = context->photoCache();
        if (!cache)
            return getPhotoImageForEncoder(context, clip);
        return cache->getImage(clip->uuid(), clip->filePath(), clipCropRect(clip),
                               context->stillFrame);
    }
    }
}

QImage videoprocessor::getPhotoImageForEncoder(VideoProcessorContext *context, const ClipPtr &clip)
{
    const bool keep = !(context->options & 0x01);
    if (keep) {
        const std::shared_ptr<ClipRenderState> state = context->existingClipState(clip->uuid());
        if (state && state->photoImage)
            return *state->photoImage;
    }
    QImage image = loadImageCropScaledFast(clip->filePath(), context->outputSize,
                                           clipCropRect(clip), Qt::KeepAspectRatio);
    if (!image.isNull()) {
        image = image.mirrored(false, true);
        if (image.bytesPerLine() != image.width() * 4)
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (keep)
        context->clipState(clip->uuid())->photoImage = std::make_shared<QImage>(image);
    return image;
}

QImage videoprocessor::colorClipImage(const ClipPtr &clip, const QSize &size, bool flip)
{
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    QBrush brush = clip ? clip->property(QStringLiteral("Brush")).value<QBrush>() : QBrush();
    // A plain colour needs no painter. A painter starts from the application's font, so this
    // thread then shares no font state with the interface while it draws the most common clip.
    if (brush.style() == Qt::SolidPattern) {
        image.fill(brush.color());
        return image;
    }
    // A new image holds whatever its memory held: translucent parts of the brush must not show
    // it through.
    image.fill(Qt::transparent);
    if (brush.gradient() && brush.gradient()->type() == QGradient::LinearGradient) {
        const auto *g = static_cast<const QLinearGradient *>(brush.gradient());
        const qreal s = qMin(size.width(), size.height());
        QTransform scale;
        scale.scale(s, flip ? -s : s);
        QPointF a = scale.map(g->start());
        QPointF b = scale.map(g->finalStop());
        const QPointF shift = QPointF(size.width() / 2.0, size.height() / 2.0) - (a + b) / 2.0;
        a += shift;
        b += shift;
        QLinearGradient moved(a, b);
        moved.setStops(g->stops());
        brush = QBrush(moved);
    }
    QPainter painter(&image);
    painter.fillRect(image.rect(), brush);
    return image;
}

void videoprocessor::autoLevels(QImage &image)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 bins[256] = {};
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            const int l = int(0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c));
            ++bins[qBound(0, l, 255)];
        }
    }
    qint64 largest = 0;
    for (qint64 b : bins)
        largest = qMax(largest, b);
    int low = -1;
    int high = 0;
    for (int i = 0; i < 256; ++i) {
        if (bins[i] * 255 / largest > 1) {
            if (low < 0)
                low = i;
            high = i;
        }
    }
    if (low < 0)
        low = 0;
    // A single significant level has no range to stretch: the picture stays as it is.
    if (high == low)
        return;
    const double lo = low / 256.0;
    const double range = high / 256.0 - lo;
    const auto level = [&](int c) {
        const int v = int(((c / 256.0) - lo) / range * 256.0);
        return v >= 256 ? 255 : (v <= 0 ? 0 : v);
    };
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            line[x] = qRgba(level(qRed(c)), level(qGreen(c)), level(qBlue(c)), 255);
        }
    }
}

bool videoprocessor::isMediaFileAvailable(const ClipPtr &clip)
{
    if (!clip)
        return false;
    int value = clip->cachedValue(kFileExistsKey).toInt();
    // A FIFO or a device in place of the media would stall the render thread in open().
    if (!(value & 0x1) && plat::files::isRegularFile(clip->filePath())) {
        value |= 0x1;
        clip->setCachedValue(kFileExistsKey, value);
    }
    return value != 0;
}

// ---------------------------------------------------------------------------------------------
// Picture pass and effect clips

QRectF videoprocessor::clipCropRect(const ClipPtr &clip)
{
    const QRectF whole(0, 0, 1, 1);
    if (!clip)
        return whole;
    if (clip->property(QStringLiteral("FrameScaleStrategy")).toInt() != Enums::Crop)
        return whole;
    const QRectF crop = clip->property(QStringLiteral("CropRect")).toRectF();
    return crop.isEmpty() ? whole : crop;
}

plat::Result videoprocessor::drawClipPicture(VideoProcessorContext *context, const ClipPtr &clip,
                                             gfx::ShaderResourceView *view, dxresource **target,
                                             QRect sourceRect)
{
    if (!view)
        return plat::kInvalidArg;
    if (!context || !context->engine || !clip || !target)
        return plat::kPointer;
    if (sourceRect.isNull()) {
        gfx::TextureDesc desc;
        const plat::Result r = textureDescOfView(view, &desc);
        if (plat::failed(r))
            return r;
        sourceRect = QRect(0, 0, desc.width, desc.height);
    }
    dxresourcemanager *pool = context->engine->resourceManager();
    plat::Result result = plat::kOk;
    if (!*target)
        result = pool->getResource(target, dxresource::Default);
    dxresource *t = *target;
    if (!t)
        return plat::failed(result) ? result : plat::kFail;

    const bool crop = context->cropPass;
    render pass;
    if (!crop) {
        pass.setBrightness(intProperty(*clip, "Brightness"));
        pass.setContrast(intProperty(*clip, "Contrast"));
        pass.setSaturation(intProperty(*clip, "Saturation"));
        pass.setHue(float(intProperty(*clip, "Hue")));
    }
    const ClipProperties::RotateFlipStruct rf = rotateFlipOf(*clip);
    int angle = rf.angle;
    if (clip->type() == Enums::VideoClip) {
        if (const auto state = context->existingClipState(clip->uuid()))
            angle = crop ? state->mediaRotation : angle + state->mediaRotation;
    }
    if (angle != 90 && angle != 180 && angle != 270)
        angle = 0;
    pass.setRotation(angle);
    pass.setFlip(crop ? false : rf.hFlip, crop ? false : rf.vFlip);

    const std::shared_ptr<ClipRenderState> state = context->existingClipState(clip->uuid());
    const bool blurFill = clip->property(QStringLiteral("BlurBackground")).toBool() && !crop &&
                          !clip->property(QStringLiteral("PiP")).toBool() &&
                          !(coversFrame(*clip, state.get(), sourceRect.size(), angle, t) &&
                            ((state && state->opaquePicture) || isOpaque(view, sourceRect)));
    if (blurFill) {
        PoolTexture work;
        result = work.acquire(context, dxresource::Default);
        if (plat::succeeded(result) && work) {
            pass.setSamplerType(1);
            pass.setFitInside(false);
            pass.draw(context->engine, view, work.get()->rtv(), true, sourceRect, QRectF());
            gaussianBlur blur;
            blur.setRadius(2.0f);
            gfx::ShaderResourceView *inputs[] = {work.get()->srv()};
            result = blur.apply(context->engine, inputs, 1, t->rtv(), true, QRectF());
        }
    }
    pass.setSamplerType(0);
    pass.setFitInside(true);
    pass.draw(context->engine, view, t->rtv(), !blurFill, sourceRect, kPicturePlace);
    t->setRect(QRect(0, 0, t->width(), t->height()));
    return result;
}

QString videoprocessor::effectProgramId(const QString &shaderId)
{
    if (shaderId.compare(QLatin1String("powerwave.hlsl"), Qt::CaseInsensitive) == 0)
        return kCopyProgram;
    if (shaderId.compare(QLatin1String("directionalblur.hlsl"), Qt::CaseInsensitive) == 0)
        return kDirectionalBlurProgram;
    return shaderId;
}

plat::Result videoprocessor::applyEffectClip(qint64 position, const ClipPtr &clip,
                                             VideoProcessorContext *context, dxresource **target)
{
    if (!clip || !context || !context->engine || !target || !*target)
        return plat::kPointer;
    if (clip->duration().isZero())
        return 1;
    QVariantHash props = clip->property(QStringLiteral("EffectProperties")).toHash();
    if (props.isEmpty() || !props.contains(kShaderKey))
        return plat::kOk;
    const qint64 elapsed = position - clip->position().ticks();
    const qint64 length = clip->duration().ticks();
    const QString shader = props.value(kShaderKey).toString();
    if (props.contains(kElapsedKey))
        props.insert(kElapsedKey, qint64(elapsed / 10000));
    const QString kind = props.value(kKindKey).toString();
    const float progress = float(elapsed) / float(length);

    const std::shared_ptr<ClipRenderState> state = context->clipState(clip->uuid());
    EffectPtr object = state->effect;
    dxeffect *fx = nullptr;
    const auto reuse = [&](auto *typed, auto make) {
        using T = std::remove_pointer_t<decltype(typed)>;
        if (object) {
            typed = dynamic_cast<T *>(object.get());
            return typed;
        }
        auto made = make();
        typed = made.get();
        object = made;
        return typed;
    };
    if (kind == kMotionKind) {
        if (auto *m = reuse(static_cast<motion *>(nullptr),
                            [&] { return std::make_shared<motion>(shader); })) {
            m->setProgress(progress);
            m->setProperties(props);
            fx = m;
        }
    } else if (shader.compare(QLatin1String("powerwave.hlsl"), Qt::CaseInsensitive) == 0) {
        if (auto *t = reuse(static_cast<transformation *>(nullptr), [&] {
                return std::make_shared<transformation>(effectProgramId(shader));
            })) {
            t->setProgress(progress);
            fx = t;
        }
    } else if (shader.compare(QLatin1String("directionalblur.hlsl"), Qt::CaseInsensitive) == 0) {
        if (auto *d = reuse(static_cast<directional *>(nullptr), [&] {
                return std::make_shared<directional>(effectProgramId(shader));
            })) {
            d->setProgress(progress);
            d->setProperties(props);
            fx = d;
        }
    } else if (shader.compare(kTiltShift, Qt::CaseInsensitive) == 0) {
        if (props.contains(kBandFromKey) && props.contains(kBandToKey)) {
            if (auto *t = reuse(static_cast<tiltshift *>(nullptr),
                                [&] { return std::make_shared<tiltshift>(); })) {
                t->setBand(int(props.value(kBandFromKey).toUInt()),
                           int(props.value(kBandToKey).toUInt()));
                fx = t;
            }
        }
    } else {
        if (auto *b = reuse(static_cast<effectBuilder *>(nullptr),
                            [&] { return std::make_shared<effectBuilder>(shader); })) {
            b->setProperties(props, 0, progress);
            fx = b;
        }
    }

    plat::Result result = plat::kOk;
    PoolTexture output;
    if (fx) {
        result = output.acquire(context, dxresource::Default);
        if (plat::succeeded(result) && output) {
            gfx::ShaderResourceView *inputs[] = {(*target)->srv()};
            result = fx->apply(context->engine, inputs, 1, output.get()->rtv(), true, QRectF());
        }
    }
    if (object)
        state->effect = object;
    if (plat::succeeded(result) && output) {
        output.get()->setRect(QRect(0, 0, output.get()->width(), output.get()->height()));
        (*target)->release();
        *target = output.take();
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Transitions

plat::Result videoprocessor::drawTransition(VideoProcessorContext *context, QVariantHash props,
                                            float progress, dxresource *incoming,
                                            dxresource **outgoing)
{
    const QString shader = props.value(kShaderKey).toString();
    PoolTexture output;
    if (plat::failed(output.acquire(context, dxresource::Default)) || !output)
        return plat::kFail;
    gfx::ShaderResourceView *inputs[] = {(*outgoing)->srv(), incoming->srv()};
    if (transitionFactory::isSupported(shader)) {
        transitionFactory fx(shader);
        fx.setProgress(progress);
        fx.apply(context->engine, inputs, 2, output.get()->rtv(), true, QRectF());
    } else {
        effectBuilder fx(shader);
        fx.setProperties(props, 0, progress);
        fx.apply(context->engine, inputs, 2, output.get()->rtv(), true, QRectF());
    }
    output.get()->setRect(QRect(0, 0, output.get()->width(), output.get()->height()));
    (*outgoing)->release();
    *outgoing = output.take();
    return plat::kOk;
}

int videoprocessor::applyTransitions(const VideoPlayInfo &info, VideoProcessorContext *context,
                                     dxresource *incoming, dxresource **outgoing)
{
    if (!context || !context->engine || !incoming || !outgoing || !*outgoing)
        return 1;
    for (const QString &uuid : info.effects) {
        const ClipPtr clip = info.clips.value(uuid);
        if (!clip || clip->type() != Enums::TransitionClip)
            continue;
        QVariantHash props = clip->property(QStringLiteral("EffectProperties")).toHash();
        if (props.isEmpty() || !props.contains(kShaderKey))
            continue;
        const qint64 length = clip->duration().ticks();
        const qint64 start = clip->position().ticks();
        const QRectF area = clip->property(QStringLiteral("Area")).toRectF();
        if (area.width() > 0 && area.height() > 0)
            props.insert(kAreaKey, area);
        const float progress = length ? float(info.position - start) / float(length) : 0.0f;
        drawTransition(context, props, progress, incoming, outgoing);
    }
    return 1;
}

int videoprocessor::applyLibraryTransition(const VideoPlayInfo &info,
                                           VideoProcessorContext *context,
                                           const QVariantHash &properties, dxresource *incoming,
                                           dxresource **outgoing)
{
    if (!context || !context->engine || !incoming || !outgoing || !*outgoing ||
        !properties.contains(kShaderKey))
        return 1;
    drawTransition(context, properties, info.transitionProgress, incoming, outgoing);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Overlays and captions

float videoprocessor::overlayOpacity(const ClipPtr &clip, qint64 position, bool editing)
{
    if (editing || !clip || clip->duration().ticks() <= 10000000)
        return 1.0f;
    double a = double(position - clip->position().ticks()) / 1500000.0;
    if (a < 0.0 || a > 1.0)
        a = double(clip->end().ticks() - position) / 1500000.0;
    if (a < 0.0 || a > 1.0)
        a = 1.0;
    return float(a);
}

QImage videoprocessor::overlayMask(const ClipProperties::PiPGeometryStruct &g, const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    const double m = qMin(w, h);
    const QRectF shape(g.x * w - g.width * m / 2.0, g.y * h - g.height * m / 2.0, g.width * m,
                       g.height * m);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 0, 0, 0));
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 0, 0, 255));
    painter.setBrush(QColor(0, 0, 0, 255));
    switch (g.shape) {
    case Enums::PiPShapeType::Rect:
        painter.drawRect(shape);
        break;
    case Enums::PiPShapeType::RoundRect:
        painter.drawRoundedRect(shape, 25, 25, Qt::RelativeSize);
        break;
    case Enums::PiPShapeType::Circle:
        painter.drawEllipse(shape);
        break;
    default:
        break;
    }
    return image;
}

double videoprocessor::overlayScale(const ClipPtr &clip, const ClipProperties::PiPGeometryStruct &g,
                                    const QSize &frame)
{
    QSize s0 = clip->imageSize();
    if (clip->rotation() % 180 != 0)
        s0.transpose();
    if (s0.isEmpty() || frame.isEmpty())
        return qMin(g.width, g.height);
    const QSize s1 = s0.scaled(frame, Qt::KeepAspectRatio);
    const double m = qMin(frame.width(), frame.height());
    const double k = qMax(m / s1.width(), m / s1.height());
    return k * qMin(g.width, g.height);
}

plat::Result videoprocessor::drawPictureInPicture(const ClipPtr &clip, qint64 position,
                                                  VideoProcessorContext *context,
                                                  dxresource *overlay, dxresource **mainFrame)
{
    if (!clip || !context || !context->engine || !overlay || !mainFrame || !*mainFrame)
        return plat::kFail;
    if (!clip->hasProperty(QStringLiteral("PiPGeometry")))
        return plat::kFail;
    const auto g =
        clip->property(QStringLiteral("PiPGeometry")).value<ClipProperties::PiPGeometryStruct>();
    dxresource *mask = nullptr;
    if (g.shape != Enums::PiPShapeType::SourceAspect) {
        const plat::Result r = overlayMaskTexture(context, clip->uuid(), g, &mask);
        if (plat::failed(r))
            return r;
    }
    dxresource *m = *mainFrame;
    const double scale = overlayScale(clip, g, QSize(m->width(), m->height()));
    const float opacity = overlayOpacity(clip, position, context->clipModeFlags & 8);
    render pass;
    pass.setTransform(true, g.x, g.y, scale, 0.0);
    return pass.drawTwoInputs(context->engine, overlay->srv(), mask ? mask->srv() : nullptr,
                              m->rtv(), false, overlay->rect(), QRectF(), opacity);
}

plat::Result videoprocessor::drawTextClip(qint64 position, const ClipPtr &clip,
                                          VideoProcessorContext *context, dxresource **target)
{
    if (!clip || !context || !context->engine || !target || !*target)
        return plat::kPointer;
    const QString html = clip->property(QStringLiteral("Html")).toString();
    if (html.isEmpty() || clip->duration().isZero())
        return 1;
    const QString preset = clip->property(QStringLiteral("TextPreset")).toString();
    const std::shared_ptr<ClipRenderState> state = context->clipState(clip->uuid());
    std::shared_ptr<texteffect> animated = std::dynamic_pointer_cast<texteffect>(state->effect);
    if (!animated) {
        animated.reset(textBuilder::create(preset));
        // The shake follows the clip, so that every play and export shows the same one.
        if (auto *shaking = dynamic_cast<earthquake *>(animated.get()))
            shaking->setShakeSeed(qHash(clip->uuid()));
        state->effect = animated;
    }

    if (!animated) {
        if (!context->textProcessor)
            return plat::kFail;
        resizeTextProcessor(context, context->outputSize);
        dxresource *slot = nullptr;
        const plat::Result r = context->textProcessor->renderTextClip(
            clip, context->textClipContext(), (*target)->srv(), &slot, position,
            clip->position().ticks(), clip->visibleStart().ticks(),
            clip->contentDuration().ticks());
        if (slot) {
            (*target)->release();
            *target = slot;
        }
        return plat::failed(r) ? r : plat::kOk;
    }

    QColor colour(Qt::white);
    if (clip->hasProperty(QStringLiteral("TextColor")))
        colour = clip->property(QStringLiteral("TextColor")).value<QColor>();
    const float fraction = texteffect::animationFraction(*clip, position);
    // A caption at the same animation time looks the same (after its end it stands still): it
    // is drawn again from the picture kept with the clip. The shaking preset moves with every
    // render, so it is always drawn.
    const bool keep = !dynamic_cast<earthquake *>(animated.get());
    const QString key = kCaptionPrefix + QString::number(double(fraction), 'g', 9) +
                        QLatin1Char(' ') + colour.name(QColor::HexArgb);
    dxresource *caption = keep ? state->textures.value(key) : nullptr;
    PoolTexture work;
    if (!caption) {
        textengine *engine = context->textEngine();
        if (!engine)
            return plat::kFail;
        plat::Result r = work.acquire(context, dxresource::Default);
        if (plat::failed(r) || !work)
            return plat::failed(r) ? r : plat::kFail;
        const int shorter = qMin((*target)->width(), (*target)->height());
        engine->setTextScale(
            clip->hasProperty(QStringLiteral("TextSize"))
                ? float(shorter * clip->property(QStringLiteral("TextSize")).toDouble() / 540.0)
                : 1.0f);
        r = ensureBlurSurface(context, engine);
        if (plat::failed(r))
            return r;
        const QVariant place = clip->property(QStringLiteral("TextPosition"));
        if (place.isValid())
            engine->setTextPosition(place.toInt());
        if (colour.isValid())
            animated->setColor(colour);
        animated->setText(captionText(html));
        animated->setTextAlignment(textAlignmentForPosition(place.toInt()));
        animated->setParagraphAlignment(paragraphAlignmentForPosition(place.toInt()));
        r = animated->render(engine, work.get(), fraction, true);
        if (plat::failed(r))
            return r;
        caption = work.get();
        if (keep)
            state->setOnlyTexture(kCaptionPrefix, key, work.take());
    }
    render pass;
    return pass.draw(context->engine, caption->srv(), (*target)->rtv(), false, QRect(), QRectF());
}
