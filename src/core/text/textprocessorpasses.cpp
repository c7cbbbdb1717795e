// The pass machinery of the text processor: one list of caption passes, each with its prepared
// properties, texture image and children, applied one after another through two pool textures.
#include "core/dxcore/dxengine.h"
#include "core/dxcore/dxresourcemanager.h"
#include "core/dxcore/dxtextureutils.h"
#include "core/dxcore/render.h"
#include "core/text/textclipcontext.h"
#include "core/text/texteffectranges.h"
#include "core/text/textprocessor.h"
#include "shared/logger.h"
#include "shared/simpleimagecache.h"

#include <QImageReader>
#include <QPointF>
#include <algorithm>
#include <utility>

namespace {
namespace K = TextEffectKeys;

// Nulls the pointer after release, so repeated calls on one variable at the end of runEntries do
// nothing.
void giveBackTexture(dxresource *&texture)
{
    if (texture) {
        texture->release();
        texture = nullptr;
    }
}

float rangedProgress(const QVariantHash &properties, float progress)
{
    const auto it = properties.constFind(K::ProgressRange);
    if (it == properties.constEnd())
        return progress;
    const QPointF range = it.value().toPointF();
    const float from = float(range.x());
    const float to = float(range.y());
    return from + (to - from) * progress;
}

// A range that cannot convert falls back to the defaults (no rotation, zero offset, scale 1); the
// result is written under Transform, replacing any fixed value.
void setTransform(QVariantHash &properties, float progress)
{
    const auto it = properties.constFind(K::TransformRange);
    if (it == properties.constEnd())
        return;
    const QVariant v = it.value();
    const TransformRanges ranges =
        v.canConvert<TransformRanges>() ? v.value<TransformRanges>() : TransformRanges();
    properties.insert(K::Transform, QVariant::fromValue(ranges.at(progress)));
}

void setColorSettings(QVariantHash &properties, float progress)
{
    const auto it = properties.constFind(K::ColorSettingsRange);
    if (it == properties.constEnd())
        return;
    const QVariant v = it.value();
    const ::ColorSettingsRange ranges = v.canConvert<::ColorSettingsRange>()
                                            ? v.value<::ColorSettingsRange>()
                                            : ::ColorSettingsRange();
    properties.insert(K::ColorSettings, QVariant::fromValue(ranges.at(progress)));
}

// An image fits when one side equals the target's and the other is not larger, as KeepAspectRatio
// scaling would produce; 1920×800 fits 1920×1080.
bool fits(const QImage &image, const QSize &target)
{
    return (image.width() == target.width() && image.height() <= target.height()) ||
           (image.height() == target.height() && image.width() <= target.width());
}
} // namespace

QImage TextProcessor::textureImage(const QString &path, bool *reloaded)
{
    *reloaded = false;
    // A cached image scaled for another target size is dropped and the file is read again.
    if (m_textureImages->contains(path)) {
        const QImage cached = m_textureImages->get(path);
        if (fits(cached, m_targetSize))
            return cached;
        m_textureImages->remove(path);
    }
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcTextProcessor) << "Caption texture not loaded:" << path << reader.errorString();
        return image;
    }
    if (!fits(image, m_targetSize))
        image = image.scaled(m_targetSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_textureImages->insert(path, image);
    *reloaded = true;
    return image;
}

// `view` null: in place over the texture in *slot (given back once the first pass has read it);
// otherwise `view` is read and *slot receives the result (null on failure or an empty list).
plat::Result TextProcessor::runEntries(TextClipContext *context, const QString &clipUuid,
                                       const QRectF &rect, qint64 time, bool intro,
                                       const QList<TextEffectEntry> &entries, float progress,
                                       gfx::ShaderResourceView *view, dxresource **slot)
{
    if (!context || !context->textEngine())
        return plat::kInvalidArg;
    const bool inPlace = view == nullptr;
    dxengine *engine = context->textEngine();
    dxresourcemanager *pool = engine->resourceManager();
    const bool keepImages = (context->textOptions() & TextClipContext::KeepTextureImages) != 0;

    // `current` and `spare` alternate as output: each pass writes into spare, then the two are
    // swapped.
    dxresource *current = nullptr; // result of the previous entry
    dxresource *spare = nullptr;
    dxresource *image = nullptr; // texture image slot, kept for the entries that follow
    plat::Result last = plat::kOk;
    bool stop = false;

    for (int n = 0; n < entries.size() && !stop; ++n) {
        const TextEffectEntry &entry = entries.at(n);
        QVariantHash properties = entry.properties;
        if (!properties.contains(K::Area))
            properties.insert(K::Area, rect);
        if (properties.contains(K::Time)) {
            // Passes that read the time get the bucketed time and, in Dummy2, the phase: 1 in the
            // intro, 0 after.
            properties.insert(K::Time, qint64(time / 10000));
            properties.insert(K::Dummy2, intro ? 1 : 0);
        }
        const float entryProgress = rangedProgress(properties, progress);
        setTransform(properties, entryProgress);
        setColorSettings(properties, entryProgress);

        const auto path = properties.constFind(K::TextureImage);
        if (path != properties.constEnd()) {
            const QString file = path.value().toString();
            bool reloaded = false;
            const QImage picture = textureImage(file, &reloaded);
            if (picture.isNull()) {
                // A texture image that cannot be read stops the whole list with kFileNotFound.
                last = plat::kFileNotFound;
                break;
            }
            // The kept GPU copy is used only when reading from a view, with the option on and the
            // file not just reloaded.
            dxresource *stored = (!inPlace && keepImages && !reloaded)
                                     ? context->clipTexture(clipUuid, file)
                                     : nullptr;
            if (stored) {
                if (!image) {
                    last = pool->getResource(&image, dxresource::Default);
                    if (plat::failed(last))
                        break;
                }
                stored->copyTo(image);
            } else {
                if (inPlace)
                    giveBackTexture(image);
                dxresource *upload = nullptr;
                last = pool->getResource(&upload, dxresource::Input);
                if (plat::failed(last))
                    break;
                QRect placed;
                last = uploadImageToTexture(pool->device(), picture, upload->srv(), &placed, false);
                if (plat::succeeded(last) && !image)
                    last = pool->getResource(&image, dxresource::Default);
                if (plat::succeeded(last)) {
                    render pass;
                    pass.setFlip(false, true);
                    pass.setFitInside(false);
                    // In place, the placed sub-rect of the upload is drawn. Otherwise the whole
                    // upload is scaled by its size over the placed size, the larger of the two
                    // axes: a 2048-wide upload with 1920 placed gives s ≈ 1.067.
                    if (inPlace) {
                        last =
                            pass.draw(engine, upload->srv(), image->rtv(), true, placed, QRectF());
                    } else {
                        const float s =
                            std::max(float(upload->width()) / float(std::max(1, placed.width())),
                                     float(upload->height()) / float(std::max(1, placed.height())));
                        pass.setScale(s);
                        last =
                            pass.draw(engine, upload->srv(), image->rtv(), true, QRect(), QRectF());
                    }
                    if (plat::failed(last))
                        giveBackTexture(image);
                }
                giveBackTexture(upload);
                if (plat::failed(last))
                    break;
                if (!inPlace && keepImages) {
                    dxresource *keep = context->clipTexture(clipUuid, file);
                    if (!keep) {
                        last = pool->getResource(&keep, dxresource::Storage);
                        if (plat::failed(last))
                            break;
                        context->setClipTexture(clipUuid, file, keep);
                    }
                    image->copyTo(keep);
                }
            }
            // Each child reads the image, writes into spare and the two swap, so the image ends as
            // the last child's output.
            for (const TextEffectEntry &child : entry.children) {
                QVariantHash childProperties = child.properties;
                if (!childProperties.contains(K::Area))
                    childProperties.insert(K::Area, rect);
                const float childProgress = rangedProgress(childProperties, progress);
                setTransform(childProperties, progress);
                setColorSettings(childProperties, entryProgress);
                if (!spare) {
                    last = pool->getResource(&spare, dxresource::Default);
                    if (plat::failed(last)) {
                        stop = true;
                        break;
                    }
                }
                m_builder.setIdAndProperties(child.shaderId, childProperties, 0, childProgress);
                gfx::ShaderResourceView *inputs[] = {image->srv()};
                const plat::Result applied =
                    m_builder.apply(engine, inputs, 1, spare->rtv(), true, QRectF());
                std::swap(image, spare);
                // Only in-place runs stop on a failed child; when reading from a view the child
                // result is not checked.
                if (inPlace) {
                    last = applied;
                    if (plat::failed(applied)) {
                        stop = true;
                        break;
                    }
                }
            }
            if (stop)
                break;
        }

        if (!spare) {
            last = pool->getResource(&spare, dxresource::Default);
            if (plat::failed(last))
                break;
        }
        // The first input is the previous pass's output, or for the first pass the caller's
        // texture or view; the second is the texture image, null when the pass has none.
        gfx::ShaderResourceView *first =
            current ? current->srv() : (inPlace ? (*slot)->srv() : view);
        gfx::ShaderResourceView *inputs[] = {first, image ? image->srv() : nullptr};
        m_builder.setIdAndProperties(entry.shaderId, properties, 0, entryProgress);
        m_builder.apply(engine, inputs, 2, spare->rtv(), true, QRectF());
        std::swap(current, spare);
        // The caller's texture is released as soon as the first pass has read it.
        if (inPlace && n == 0)
            giveBackTexture(*slot);
    }

    if (inPlace) {
        if (current) {
            // After a first pass *slot is already null, so this does nothing; when no pass ran,
            // *slot is kept as it was.
            giveBackTexture(*slot);
            *slot = current;
        }
    } else if (plat::succeeded(last)) {
        *slot = current;
    } else {
        giveBackTexture(current);
        *slot = nullptr;
    }
    // What remains of the ping-pong pair and the image is released; the result is already out
    // through *slot.
    giveBackTexture(spare);
    giveBackTexture(image);
    return last;
}
