/*
 * Draws each glyph run one cluster group at a time. drawGlyphRun splits the run into groups of
 * glyphs that share a cluster and asks every animator in the range's TextAnimationCollection for
 * its progress. applyAnimations folds each animator's values into the renderer's opacity, blur and
 * matrix fields, which are reset for every group. The group is then drawn, with its shadow, under
 * the combined transform. A blurred group is first drawn untransformed onto a side surface,
 * blurred in software, and drawn back under the combined transform.
 */
#include "core/directwrite/animatedtextrenderer.h"

#include "core/directwrite/textanimationcollection.h"
#include "core/directwrite/textanimator.h"
#include "platform/text/gaussianblur.h"

#include <algorithm>

namespace P = TextAnimationProperty;

int animationTime(float fraction)
{
    return int(double(fraction) * 1000.0);
}

// The new renderer is written only when out is non-null; with a null out nothing is created.
void AnimatedTextRenderer::create(float pixelsPerDip, AnimatedTextRenderer **out)
{
    if (out)
        *out = new AnimatedTextRenderer(pixelsPerDip);
}

// Each property is weighted by the progress q. Offsets are multiplied by q. Scales go from 1 at q
// 0 to the track value at q 1, so a Scale of 0.8 at q 0.5 gives 0.9. The scale matrix's
// translation part p - p*s keeps the pivot p fixed. Matrices are assigned rather than composed, so
// a later animator's offset, scale or rotation replaces an earlier one's.
void AnimatedTextRenderer::applyAnimations(TextAnimator &a, int t, QPointF p, float q)
{
    const auto has = [&a](int id) { return a.properties.contains(id); };
    const auto v = [&a, t](int id) { return a.properties.value(id).valueAt(t); };
    float x = has(P::Offset) ? v(P::Offset) * q : 0.f;
    float y = x;
    if (has(P::OffsetX))
        x = v(P::OffsetX) * q;
    if (has(P::OffsetY))
        y = v(P::OffsetY) * q;
    // Only a nonzero offset replaces the matrix, so an animator without one leaves the translation
    // an earlier animator set.
    if (x != 0.f || y != 0.f)
        translateMatrix = QTransform::fromTranslate(x, y);

    float sx = has(P::Scale) ? 1.f - q + q * v(P::Scale) : 1.f;
    float sy = sx;
    if (has(P::ScaleX))
        sx = 1.f - q + q * v(P::ScaleX);
    if (has(P::ScaleY))
        sy = 1.f - q + q * v(P::ScaleY);
    if (sx != 1.f || sy != 1.f)
        scaleMatrix = QTransform(sx, 0, 0, sy, p.x() - p.x() * sx, p.y() - p.y() * sy);

    if (has(P::Opacity)) {
        const float o = v(P::Opacity);
        // Mode 0 adds o - q: starting from 1, with q 1 and o 0.4 the opacity becomes 0.4. Mode 1
        // subtracts the same amount, 3 keeps the lower value, 4 keeps the higher, and any other
        // mode replaces the opacity. drawGlyphRun clamps the result to 0..1.
        switch (a.opacityMode) {
        case 0:
            opacity += o - q;
            break;
        case 1:
            opacity -= o - q;
            break;
        case 3:
            opacity = std::min(opacity, o);
            break;
        case 4:
            opacity = std::max(opacity, o);
            break;
        default:
            opacity = o;
            break;
        }
    }
    if (has(P::Rotation)) {
        // clockwise on screen (y down), about the pivot
        QTransform r;
        r.translate(p.x(), p.y());
        r.rotate(double(v(P::Rotation)) * q);
        r.translate(-p.x(), -p.y());
        rotateMatrix = r;
    }
    // Blur adds up over all animators and is clamped to 0..1 after the last one.
    if (has(P::Blur))
        blur += v(P::Blur) * q;
}

plat::Result AnimatedTextRenderer::drawGlyphRun(void *clientContext, float baselineX,
                                                float baselineY, const textlayer::GlyphRun &run,
                                                textlayer::DrawingEffect *drawingEffect)
{
    auto *context = static_cast<TextDrawContext *>(clientContext);
    if (!context || !context->deviceContext || !context->brush)
        return plat::kOk;
    textlayer::DeviceContext *dc = context->deviceContext;
    const QTransform world = dc->transform();
    const bool leftToRight = run.bidiLevel % 2 == 0;
    const QSizeF targetSize = dc->size();
    auto *collection = static_cast<TextAnimationCollection *>(drawingEffect);
    const int t = animationTime(context->time);
    const int n = run.glyphs.size();
    QPointF pen(baselineX, baselineY);

    // Glyphs whose clusterMap entry equals that of glyph f form one group, so a cluster moves as a
    // single unit. For example, clusterMap {0, 0, 1} gives the groups [0, 1] and [2].
    for (int f = 0; f < n;) {
        int last = f;
        while (last + 1 < n && run.clusterMap.value(last + 1) == run.clusterMap.value(f))
            ++last;
        textlayer::GlyphRun group;
        group.font = run.font;
        group.bidiLevel = run.bidiLevel;
        float width = 0.f;
        for (int i = f; i <= last; ++i) {
            group.glyphs.append(run.glyphs[i]);
            group.advances.append(run.advances.value(i));
            group.offsets.append(run.offsets.value(i));
            group.clusterMap.append(i - f);
            width += run.advances.value(i);
        }
        const QRectF bounds = dc->glyphRunWorldBounds(pen, group);

        // The working state starts fresh for every group, so one group's animation never carries
        // over to the next.
        opacity = 1.f;
        blur = 0.f;
        scaleMatrix = translateMatrix = rotateMatrix = QTransform();
        if (collection) {
            for (int k = 0; k < collection->count(); ++k) {
                TextAnimator *animator = collection->at(k);
                if (!animator)
                    continue;
                float progress = 0.f;
                QPointF pivot;
                // Basis 5 treats the whole text as one piece: progress is always 1 and the pivot
                // is the centre of the target.
                if (animator->basis == 5) {
                    progress = 1.f;
                    pivot = QPointF(targetSize.width() / 2, targetSize.height() / 2);
                } else {
                    // computeWordStarts always ends its list with the text length, so a mismatched
                    // last entry means the text changed since the starts were computed.
                    if (animator->basis == 3 &&
                        (animator->wordStarts.isEmpty() ||
                         animator->wordStarts.last() != context->text.size()))
                        animator->wordStarts = computeWordStarts(context->text);
                    progress = animator->progressAt(f, t);
                    // The pivot is the bottom centre of the group's bounds.
                    pivot = QPointF(bounds.center().x(), bounds.bottom());
                }
                applyAnimations(*animator, t, pivot, progress);
            }
            blur = std::clamp(blur, 0.f, 1.f);
            opacity = std::clamp(opacity, 0.f, 1.f);
        }
        context->brush->opacity = opacity;

        const bool blurring = blur > 0.f && context->blurSurface;
        std::shared_ptr<textlayer::Bitmap> remembered;
        QPointF origin = pen;
        // row vectors: turned about the pivot, then scaled, then moved, then the run's transform
        const QTransform groupTransform = rotateMatrix * scaleMatrix * translateMatrix * world;
        if (blurring) {
            remembered = dc->target();
            dc->setTarget(context->blurSurface);
            dc->clear(Qt::transparent);
            const QSizeF surface = context->blurSurface->size();
            // The group is placed near the middle of the blur surface and drawn with only the
            // world transform; the animated transform applies when the blurred image is drawn
            // back.
            origin = QPointF((surface.width() - std::abs(bounds.width())) / 2,
                             (std::abs(bounds.height()) + surface.height()) / 2);
            dc->setTransform(world);
        } else {
            dc->setTransform(groupTransform);
        }
        if (context->shadowBrush && context->shadowOffset.x() != 0.0 &&
            context->shadowOffset.y() != 0.0)
            dc->drawGlyphRun(origin + context->shadowOffset, group, *context->shadowBrush);
        dc->drawGlyphRun(origin, group, *context->brush);
        if (blurring) {
            dc->flush();
            const QImage blurred =
                textlayer::gaussianBlur(context->blurSurface->image(), blur * 40.f);
            dc->setTarget(remembered);
            dc->setTransform(groupTransform);
            // At a blur of 0.999 or more the group is not drawn back at all. The image is drawn at
            // pen - origin so that the surface's origin lands on the pen.
            if (blur < 0.999f)
                dc->drawImage(blurred, pen - origin);
        }

        // For an odd bidi level the pen moves left by the group's advance.
        pen.rx() += leftToRight ? width : -width;
        f = last + 1;
        dc->setTransform(world);
    }
    return plat::kOk;
}
