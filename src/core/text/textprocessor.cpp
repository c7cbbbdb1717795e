/*
 * Composes one caption onto a frame. The clip's text is rasterised into a QImage cached under
 * textCacheKey, uploaded, and run through the preset's text passes. It is then laid over the frame
 * after the background passes, covered by the overlay passes and, outside the intro, dissolved
 * with the frame. Three stages are kept per clip as TextClipContext textures: the uploaded text,
 * the text layer and the finished caption. Each is tagged in a hash with the key string of the
 * inputs it was made from and is reused only while that key matches. Pool textures pass between
 * stages by pointer, and one that is not handed out through *out is given back.
 */
#include "core/text/textprocessor.h"

#include "core/dxcore/dxengine.h"
#include "core/dxcore/dxresourcemanager.h"
#include "core/dxcore/dxtextureutils.h"
#include "core/dxcore/render.h"
#include "core/text/textanimationtiming.h"
#include "core/text/textclipcontext.h"
#include "core/text/texteffectranges.h"
#include "core/text/textpresetids.h"
#include "core/text/textrender.h"
#include "core/text/textrenderfactory.h"
#include "document/docclip.h"
#include "document/properties.h"
#include "shared/logger.h"
#include "shared/simpleimagecache.h"

#include <QCryptographicHash>
#include <cstring>

namespace {
// The uploaded text before its passes, with the text key it was made from in m_textKeys.
const QString kTextTexture = QStringLiteral("text");
// The text after its passes, with the inputs it was drawn for in m_textLayerKeys.
const QString kTextLayerTexture = QStringLiteral("textLayer");
// The finished caption over a frame, and that frame, with the inputs they were made for in
// m_captions.
const QString kCaptionFrameTexture = QStringLiteral("captionFrame");
const QString kCaptionTexture = QStringLiteral("caption");

// Nulls the caller's pointer after release, so a later call on the same variable does nothing;
// renderTextClip calls it freely on paths where the texture may already be gone.
void giveBack(dxresource *&texture)
{
    if (texture) {
        texture->release();
        texture = nullptr;
    }
}

// Whether two textures hold the same pixels.
bool samePixels(const gfx::Texture *a, const gfx::Texture *b)
{
    // A null texture or a size mismatch gives false; otherwise sizeInBytes bytes are compared as
    // one block starting at row 0 of each texture.
    return a && b && a->width() == b->width() && a->height() == b->height() &&
           std::memcmp(a->row(0), b->row(0), a->sizeInBytes()) == 0;
}

// Recursive over children: one Time key anywhere in the tree makes the whole list time-dependent,
// which adds the time to the layer and caption keys.
bool usesTime(const QList<TextEffectEntry> &entries)
{
    for (const TextEffectEntry &e : entries) {
        if (e.properties.contains(TextEffectKeys::Time) || usesTime(e.children))
            return true;
    }
    return false;
}

// Keeps a copy of `source` under `name` with the clip; false when no texture could be had.
bool keepCopy(TextClipContext *context, const QString &uuid, const QString &name,
              gfx::Texture *source)
{
    // Reuses the Storage texture already kept under `name` and creates and registers one only the
    // first time; each call then overwrites it with `source`.
    dxresourcemanager *pool = context->textEngine()->resourceManager();
    dxresource *keep = context->clipTexture(uuid, name);
    if (!keep) {
        if (plat::failed(pool->getResource(&keep, dxresource::Storage)) || !keep)
            return false;
        context->setClipTexture(uuid, name, keep);
    }
    return plat::succeeded(pool->device()->copyResource(keep->texture(), source));
}

// Takes the enum itself or anything convertible to int; a value that converts to neither gives 0,
// which textBandRect treats as the whole frame.
int positionOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<ClipProperties::PositionEnum>())
        return int(value.value<ClipProperties::PositionEnum>());
    bool ok = false;
    const int position = value.toInt(&ok);
    return ok ? position : 0;
}

// Draws `source` one to one into `target` (fill mode, scale 1), clearing it when asked.
plat::Result drawWhole(dxengine *engine, gfx::ShaderResourceView *source, dxresource *target,
                       bool clear)
{
    // With fit-inside off and scale 1 the source is neither letterboxed nor resized; clear false
    // lets text be composited over a frame already drawn into `target`.
    render pass;
    pass.setFitInside(false);
    pass.setScale(1.0);
    return pass.draw(engine, source, target->rtv(), clear, QRect(), QRectF());
}
} // namespace

TextProcessor::TextProcessor()
    : m_textImages(QSharedPointer<simpleimagecache>::create(10)),
      m_textureImages(QSharedPointer<simpleimagecache>::create(5)),
      m_renderFactory(QSharedPointer<TextRenderFactory>::create())
{
    // Must run before pass properties holding TransformRanges or ColorSettingsRange are converted
    // out of QVariant in runEntries.
    registerTextEffectTypes();
    qCDebug(lcTextProcessor) << "Instance created:" << static_cast<void *>(this);
}

TextProcessor::~TextProcessor()
{
    qCDebug(lcTextProcessor) << "Instance destroyed:" << static_cast<void *>(this);
}

void TextProcessor::setTargetSize(const QSize &size)
{
    // Rasterised text and its rect depend on the target size, so both caches are dropped; kept GPU
    // layers stay, but textLayerKey includes the size, so they stop matching.
    m_targetSize = size;
    m_textImages->clear();
    m_textRects.clear();
}

void TextProcessor::clearTextImages()
{
    m_textImages->clear();
}

void TextProcessor::dropClip(const QString &clipUuid)
{
    m_textKeys.remove(clipUuid);
    m_textLayerKeys.remove(clipUuid);
    m_captions.remove(clipUuid);
    // Text cache keys begin with the clip uuid (see textCacheKey), so a prefix match on
    // m_textRects finds the clip's entries, and the same key removes the image.
    for (auto it = m_textRects.begin(); it != m_textRects.end();) {
        if (it.key().startsWith(clipUuid)) {
            m_textImages->remove(it.key());
            it = m_textRects.erase(it);
        } else {
            ++it;
        }
    }
}

QString TextProcessor::textCacheKey(const QString &clipUuid, const QString &html,
                                    const QString &presetUuid, int position, float size,
                                    const QColor &colour)
{
    // Hexadecimal: raw digest bytes read as text lose everything after a zero byte and fold
    // invalid sequences together, so two texts could share one cached image.
    const QByteArray digest =
        QCryptographicHash::hash(html.toUtf8(), QCryptographicHash::Md5).toHex();
    // The '_' keeps position and size apart: position 1 with size 21.5 gives "1_21.5" and position
    // 12 with size 1.5 gives "12_1.5", where plain concatenation would give "121.5" for both.
    return clipUuid + QString::fromLatin1(digest) + presetUuid + QString::number(position) +
           QLatin1Char('_') + QString::number(double(size), 'g', 6) +
           (colour.isValid() ? colour.name() : QString());
}

QRectF TextProcessor::textBandRect(int position, double l, double t, double r, double b)
{
    // Positions 1, 4 and 7 get a band from the left edge, 3, 6 and 9 a band reaching the right
    // edge, 2 a band from the top and 8 one reaching the bottom; 5 and any other value get the
    // whole frame. Example for 3: l = 0.6, r = 0.9 gives left = 0.6 - 0.1 = 0.5, so the rect is
    // (0.5, 0, 0.5, 1), the text mirrored within the band; for 1, l = 0.1 and r = 0.4 give width
    // 0.5.
    switch (position) {
    case 1:
    case 4:
    case 7:
        return QRectF(0, 0, std::min(l + r, 1.0), 1);
    case 2:
        return QRectF(0, 0, 1, std::min(t + b, 1.0));
    case 3:
    case 6:
    case 9: {
        const double left = l - (1 - r);
        return QRectF(left, 0, 1 - left, 1);
    }
    case 8: {
        const double top = t - (1 - b);
        return QRectF(0, top, 1, 1 - top);
    }
    default:
        return QRectF(0, 0, 1, 1);
    }
}

plat::Result TextProcessor::renderTextClip(const QSharedPointer<const DocClip> &clip,
                                           TextClipContext *context, gfx::ShaderResourceView *frame,
                                           dxresource **out, qint64 time, qint64 clipStart,
                                           qint64 contentStart, qint64 length)
{
    // All of these are dereferenced below, so a missing one is rejected before any pool texture is
    // taken.
    if (!clip || !context || !context->textEngine() || !frame || !out)
        return plat::kInvalidArg;
    dxengine *engine = context->textEngine();
    dxresourcemanager *pool = engine->resourceManager();
    if (clipStart < 0)
        clipStart = clip->position().ticks();
    if (length <= 0)
        length = clip->duration().ticks();
    if (contentStart < 0)
        contentStart = clip->contentStart().ticks();
    // Before the clip starts nothing is drawn: success is returned and *out is left as it was.
    if (time < clipStart)
        return plat::kOk;

    const TextAnimationTiming timing(length, clip->textAnimationTimeFactor());
    bool intro = true;
    const float progress = timing.progressAt(time, contentStart, &intro);
    float frameProgress = 0.f;
    // Up to contentStart the frame passes run at progress 0; after it, a negative progress means
    // nothing is drawn at this time.
    if (time > contentStart) {
        if (progress < 0.f)
            return plat::kOk;
        frameProgress = progress;
    }

    const QVariantHash properties = clip->properties();
    const QString html = properties.value(ClipProperties::Html).toString();
    const QString preset = properties.value(ClipProperties::TextPreset).toString();
    // Effects are built on first use per preset string and kept in m_presetEffects for later
    // frames.
    QSharedPointer<TextPresetEffects> effects = m_presetEffects.value(preset);
    if (!effects) {
        effects = builtinTextEffects(preset);
        m_presetEffects.insert(preset, effects);
    }

    QColor colour;
    // An invalid or missing colour leaves the renderer's own fill and adds nothing to the cache
    // key.
    if (preset == TextPresetIds::Classic || preset == TextPresetIds::NoPreset) {
        const QVariant value = clip->property(ClipProperties::TextColor);
        const QColor c = value.value<QColor>();
        if (c.isValid())
            colour = c;
    }
    // Defaults: position 5 when unset, size 1 when unset or not numeric.
    int position = 5;
    const QVariant positionValue = properties.value(ClipProperties::TextPosition);
    if (positionValue.isValid())
        position = positionOf(positionValue);
    float size = 1.f;
    const QVariant sizeValue = properties.value(ClipProperties::TextSize);
    if (sizeValue.isValid()) {
        bool ok = false;
        size = sizeValue.toFloat(&ok);
        if (!ok)
            size = 1.f;
    }

    // The first clip drawn without a target size takes the pool's texture size, which also clears
    // the text caches.
    if (!m_targetSize.isValid() || m_targetSize.isEmpty())
        setTargetSize(QSize(pool->width(), pool->height()));

    const QString key = textCacheKey(clip->uuid(), html, preset, position, size, colour);
    // On a miss the text is rasterised once, and its image and text rect are stored under the same
    // key so that lookups and dropClip stay paired.
    if (!m_textImages->contains(key)) {
        QScopedPointer<TextRender> renderer(
            m_renderFactory->create(html, preset, m_targetSize, position, size));
        if (colour.isValid()) {
            QBrush brush = renderer->fill;
            brush.setColor(colour);
            renderer->fill = brush;
        }
        QImage image;
        renderer->render(&image);
        m_textImages->insert(key, image);
        m_textRects.insert(key, renderer->textRect.toRect());
    }
    const QImage image = m_textImages->get(key);
    const QRect rect = m_textRects.value(key);
    // An empty image would divide by zero below.
    const double w = std::max(1, image.width());
    const double h = std::max(1, image.height());
    // The text rect is normalised to 0..1 of the image; a rect left of 192 in a 1920-wide image
    // gives l = 0.1.
    const double l = rect.left() / w;
    const double t = rect.top() / h;
    const double r = rect.right() / w;
    const double b = rect.bottom() / h;
    const QRectF textRect(l, t, r - l, b - t);
    const QRectF bandRect = textBandRect(position, l, t, r, b);

    const QString uuid = clip->uuid();
    const bool keepText = (context->textOptions() & TextClipContext::KeepTextTexture) != 0;

    // The finished caption depends on the frame under it and on the inputs of its passes: over
    // the same frame with the same inputs (a still picture, a paused player, the steady part of
    // a caption) it is the picture kept from the frame before. The picture is kept once a frame
    // comes again, so that moving video pays only for a copy of its frame.
    const QString captionKey =
        keepText ? this->captionKey(key, progress, frameProgress, intro, time, *effects)
                 : QString();
    // The inputs repeat when the kept key matches, a frame copy exists and its pixels equal the
    // new frame's.
    bool sameInputs = false;
    if (keepText) {
        const auto kept = m_captions.constFind(uuid);
        dxresource *under = context->clipTexture(uuid, kCaptionFrameTexture);
        sameInputs = kept != m_captions.constEnd() && kept->key == captionKey && under &&
                     samePixels(frame->texture(), under->texture());
        dxresource *caption = context->clipTexture(uuid, kCaptionTexture);
        // Only a picture kept on a repeat (pictured) is replayed; it is copied to a fresh Default
        // texture so the caller can own and release the result while the kept one stays, and the
        // kept result code is returned.
        if (sameInputs && kept->pictured && caption) {
            dxresource *copy = nullptr;
            if (plat::succeeded(pool->getResource(&copy, dxresource::Default)) && copy) {
                caption->copyTo(copy);
                *out = copy;
                return kept->result;
            }
        }
    }

    dxresource *text = nullptr;
    // A negative progress (before contentStart) skips the text, while the frame passes below still
    // run at frameProgress.
    if (progress >= 0.f) {
        // The text passes give the same layer for the same inputs: through a caption's steady
        // part it is drawn once and copied afterwards.
        const QString layerKey =
            keepText ? textLayerKey(key, progress, intro, time, effects->textEntries) : QString();
        // The kept layer is used only when the key it was stored with equals the current one;
        // otherwise it is redrawn and the key replaced.
        dxresource *layer = keepText && m_textLayerKeys.value(uuid) == layerKey
                                ? context->clipTexture(uuid, kTextLayerTexture)
                                : nullptr;
        plat::Result hr = plat::kOk;
        if (layer) {
            hr = pool->getResource(&text, dxresource::Default);
            if (plat::succeeded(hr))
                layer->copyTo(text);
        } else {
            hr = drawTextLayer(context, uuid, key, image, textRect, time, intro,
                               effects->textEntries, progress, &text);
            if (plat::succeeded(hr) && text && keepText) {
                dxresource *keep = context->clipTexture(uuid, kTextLayerTexture);
                if (!keep && plat::succeeded(pool->getResource(&keep, dxresource::Storage)))
                    context->setClipTexture(uuid, kTextLayerTexture, keep);
                if (keep) {
                    text->copyTo(keep);
                    m_textLayerKeys.insert(uuid, layerKey);
                }
            }
        }
        // A failed text stage does not fail the caption: the text is dropped and the frame passes
        // continue.
        if (plat::failed(hr))
            giveBack(text);
    }

    dxresource *working = nullptr;
    // The background result is not checked; when it yields no texture, `working` stays null and
    // the frame itself is used below.
    renderEffectEntriesFromView(context, uuid, bandRect, time, intro, frame,
                                effects->backgroundEntries, frameProgress, &working);

    if (text) {
        // Without a background output the frame is first copied into a new texture so the text can
        // be drawn over it; if that copy fails the text is dropped.
        if (!working && plat::succeeded(pool->getResource(&working, dxresource::Default)) &&
            plat::failed(drawWhole(engine, frame, working, true)))
            giveBack(working);
        if (working)
            drawWhole(engine, text->srv(), working, false);
        giveBack(text);
    }

    // `spare` tracks the pre-overlay texture: when the overlay makes a new one, the old one
    // becomes spare, which is reused or released later; when it makes none, `working` is still the
    // result and must not be released.
    dxresource *spare = working;
    dxresource *overlaid = nullptr;
    const plat::Result result = renderEffectEntriesFromView(
        context, uuid, bandRect, time, intro, working ? working->srv() : frame,
        effects->overlayEntries, frameProgress, &overlaid);
    if (overlaid)
        working = overlaid;
    else
        spare = nullptr;

    dxresource *handed = working;
    // Outside the intro the caption is dissolved with the original frame, reusing the spare
    // texture as the target when there is one to save an allocation.
    if (!intro && working) {
        dxresource *target = spare;
        spare = nullptr;
        if (target || plat::succeeded(pool->getResource(&target, dxresource::Default))) {
            m_builder.setIdAndProperties(TextShaderIds::Dissolve, properties, 0, progress);
            gfx::ShaderResourceView *inputs[] = {frame, working->srv()};
            m_builder.apply(engine, inputs, 2, target->rtv(), true, QRectF());
            giveBack(working);
            handed = target;
        }
    }
    giveBack(spare);

    // Only the overlay pass result decides success; on failure everything built is released and
    // *out is nulled.
    if (plat::succeeded(result)) {
        *out = handed;
        if (keepText && handed)
            keepCaption(context, uuid, captionKey, sameInputs, frame, handed, result);
    } else {
        giveBack(handed);
        *out = nullptr;
    }
    return result;
}

void TextProcessor::keepCaption(TextClipContext *context, const QString &uuid,
                                const QString &captionKey, bool sameInputs,
                                gfx::ShaderResourceView *frame, dxresource *caption,
                                plat::Result result)
{
    // First time a set of inputs is seen: keep a copy of the frame and the key, not yet pictured.
    // When the same inputs come again: keep the caption itself, so the call after that replays it.
    // A failed frame copy forgets the clip.
    if (sameInputs) {
        KeptCaption &kept = m_captions[uuid];
        kept.pictured = keepCopy(context, uuid, kCaptionTexture, caption->texture());
        kept.result = result;
    } else if (keepCopy(context, uuid, kCaptionFrameTexture, frame->texture())) {
        m_captions.insert(uuid, {captionKey, result, false});
    } else {
        m_captions.remove(uuid);
    }
}

// The caption's text, uploaded once per clip and kept, run through the text passes into *text.
plat::Result TextProcessor::drawTextLayer(TextClipContext *context, const QString &uuid,
                                          const QString &textKey, const QImage &image,
                                          const QRectF &textRect, qint64 time, bool intro,
                                          const QList<TextEffectEntry> &entries, float progress,
                                          dxresource **text)
{
    // Text comes from the kept upload when its key matches; otherwise it is uploaded through an
    // Input texture, drawn into a Default texture and, when kept, copied into Storage.
    dxengine *engine = context->textEngine();
    dxresourcemanager *pool = engine->resourceManager();
    const bool keepText = (context->textOptions() & TextClipContext::KeepTextTexture) != 0;
    // The kept upload serves only the text it was made of: an edited caption shows its new text.
    dxresource *stored = keepText && m_textKeys.value(uuid) == textKey
                             ? context->clipTexture(uuid, kTextTexture)
                             : nullptr;
    plat::Result hr = plat::kOk;
    if (stored) {
        hr = pool->getResource(text, dxresource::Default);
        if (plat::succeeded(hr))
            stored->copyTo(*text);
    } else {
        dxresource *input = nullptr;
        hr = pool->getResource(&input, dxresource::Input);
        if (plat::succeeded(hr)) {
            QRect placed;
            hr = uploadImageToTexture(pool->device(), image, input->srv(), &placed, false);
            if (plat::succeeded(hr))
                hr = pool->getResource(text, dxresource::Default);
            if (plat::succeeded(hr))
                hr = drawWhole(engine, input->srv(), *text, true);
            giveBack(input);
        }
        if (plat::succeeded(hr) && keepText) {
            dxresource *keep = context->clipTexture(uuid, kTextTexture);
            if (!keep) {
                hr = pool->getResource(&keep, dxresource::Storage);
                if (plat::succeeded(hr))
                    context->setClipTexture(uuid, kTextTexture, keep);
            }
            if (keep) {
                (*text)->copyTo(keep);
                m_textKeys.insert(uuid, textKey);
            }
        }
    }
    // The text passes run in place, so *text is replaced by their result.
    if (plat::succeeded(hr))
        hr = renderEffectEntries(context, uuid, textRect, time, intro, entries, progress, text);
    return hr;
}

QString TextProcessor::textLayerKey(const QString &textKey, float progress, bool intro, qint64 time,
                                    const QList<TextEffectEntry> &entries) const
{
    // Progress is written with 9 significant digits so that distinct float values give distinct
    // keys.
    QString key = textKey + QLatin1Char('|') + QString::number(double(progress), 'g', 9) +
                  QLatin1Char('|') + QString::number(m_targetSize.width()) + QLatin1Char('x') +
                  QString::number(m_targetSize.height());
    // Time is bucketed by integer division by 10000, the same value runEntries gives the Time
    // property, so frames within one bucket share a key.
    if (usesTime(entries))
        key += QLatin1Char('|') + QString::number(time / 10000) +
               (intro ? QLatin1String("i") : QLatin1String("o"));
    return key;
}

QString TextProcessor::captionKey(const QString &textKey, float progress, float frameProgress,
                                  bool intro, qint64 time, const TextPresetEffects &effects) const
{
    // The fade-out reads the intro flag whatever the passes do.
    QString key = textLayerKey(textKey, progress, intro, time, effects.textEntries) +
                  QLatin1Char('|') + QString::number(double(frameProgress), 'g', 9) +
                  (intro ? QLatin1String("|i") : QLatin1String("|o"));
    // The caption adds frameProgress and the phase, and adds the time only when a frame pass reads
    // it.
    if (usesTime(effects.backgroundEntries) || usesTime(effects.overlayEntries))
        key += QLatin1Char('|') + QString::number(time / 10000);
    return key;
}

plat::Result TextProcessor::renderEffectEntries(TextClipContext *context, const QString &clipUuid,
                                                const QRectF &rect, qint64 time, bool intro,
                                                const QList<TextEffectEntry> &entries,
                                                float progress, dxresource **slot)
{
    // In place needs an existing texture to read from; it may be replaced by the result.
    if (!slot || !*slot)
        return plat::kPointer;
    return runEntries(context, clipUuid, rect, time, intro, entries, progress, nullptr, slot);
}

plat::Result TextProcessor::renderEffectEntriesFromView(TextClipContext *context,
                                                        const QString &clipUuid, const QRectF &rect,
                                                        qint64 time, bool intro,
                                                        gfx::ShaderResourceView *view,
                                                        const QList<TextEffectEntry> &entries,
                                                        float progress, dxresource **out)
{
    // *out is nulled first so that an empty list or an early failure leaves the caller a null
    // result.
    if (!out || !view)
        return plat::kPointer;
    *out = nullptr;
    return runEntries(context, clipUuid, rect, time, intro, entries, progress, view, out);
}
