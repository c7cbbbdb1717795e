/*
 * Holds a caption's settings and draws the caption. render binds and clears the target, and makes
 * the format and then the layout only when they are missing. After each new layout it lets the
 * subclass rebuild its animation list, splits that list into glyph ranges with their animators,
 * and draws at the given time. The static helpers build stock animators, and animationFraction
 * gives the 0..1 time that render takes.
 */
#include "core/directwrite/texteffect.h"

#include "core/directwrite/textanimationcollection.h"
#include "core/directwrite/textengine.h"
#include "core/dxcore/dxresource.h"
#include "core/text/textpresetids.h"
#include "document/docclip.h"
#include "document/properties.h"

#include <algorithm>
#include <map>

texteffect::texteffect() = default;
texteffect::~texteffect() = default;

// Drops the brush made with the old colour; render makes a new one from color before each draw.
void texteffect::setColor(const QColor &colour)
{
    color = colour;
    brush.reset();
}

void texteffect::setText(const QString &value)
{
    if (text != value)
        text = value; // a layout already made keeps the old text
}

// When a format exists the change applies at once; otherwise the value is kept until render makes
// the format.
plat::Result texteffect::setTextAlignment(int alignment)
{
    if (alignment == textAlignment)
        return plat::kOk;
    textAlignment = alignment;
    return format ? format->setTextAlignment(alignment) : plat::kOk;
}

plat::Result texteffect::setParagraphAlignment(int alignment)
{
    if (alignment == paragraphAlignment)
        return plat::kOk;
    paragraphAlignment = alignment;
    return format ? format->setParagraphAlignment(alignment) : plat::kOk;
}

void texteffect::appendWholeText(const TextAnimator &animator)
{
    TextAnimation a;
    a.start = 0;
    a.length = text.size();
    a.animator = animator;
    a.animator.count = text.size();
    animations.append(a);
}

// Opacity stays at 1 until 950 and reaches 0 at 1000 thousandths; mode 3 takes the minimum with
// the other opacity.
TextAnimator texteffect::fadeOut()
{
    TextAnimator a;
    TextAnimationTrack opacity(0.f, 1.f, 0.f);
    opacity.setKeyframe(0, 1.f);
    opacity.setKeyframe(950, 1.f);
    opacity.setKeyframe(1000, 0.f);
    a.properties.insert(TextAnimationProperty::Opacity, opacity);
    a.shape = 0;
    a.seed = -1;
    a.opacityMode = 3;
    return a;
}

// For example, flight(200, 700, 900) sets the offset to -1 at 0, to 1 from 200 to 700, and back to
// -1 at 900.
TextAnimator texteffect::flight(int arrive, int leave, int gone)
{
    TextAnimator a;
    a.shape = 1;
    a.endTrack.defaultValue = 1.f;
    a.offsetTrack.defaultValue = -1.f;
    a.offsetTrack.setKeyframe(0, -1.f);
    a.offsetTrack.setKeyframe(arrive, 1.f);
    a.offsetTrack.setKeyframe(leave, 1.f);
    a.offsetTrack.setKeyframe(gone, -1.f);
    a.amountTrack.defaultValue = 1.f;
    a.easing = QEasingCurve(QEasingCurve::InBack);
    return a;
}

TextAnimator texteffect::reveal()
{
    TextAnimator a;
    a.properties.insert(TextAnimationProperty::Opacity, TextAnimationTrack(0.f, 1.f, 0.f));
    return a;
}

// Each animation adds its start and end as keys, and keys that already exist keep their lists. It
// then registers its animator on every key in [start, end) present at that moment. For example,
// [0,3) with A and [3,6) with B give ranges [0,3){A} and [3,6){B}; the last key starts no range.
// The pointers address the list's elements, so they stay valid only while the list is not resized.
QVector<texteffect::Range> texteffect::rangesOf(QVector<TextAnimation> &list)
{
    std::map<int, QVector<TextAnimator *>> keys;
    for (TextAnimation &a : list) {
        const int end = a.start + a.length;
        keys.emplace(a.start, QVector<TextAnimator *>());
        keys.emplace(end, QVector<TextAnimator *>());
        for (auto it = keys.find(a.start); it != keys.end() && it->first < end; ++it)
            it->second.append(&a.animator);
    }
    QVector<Range> ranges;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        auto next = std::next(it);
        if (next == keys.end())
            break;
        ranges.append(Range{it->first, next->first, it->second});
    }
    return ranges;
}

plat::Result texteffect::render(textengine *engine, dxresource *target, float time, bool clear)
{
    if (!engine || !target)
        return plat::kPointer;
    std::shared_ptr<textlayer::Bitmap> bitmap;
    plat::Result hr = engine->bindTarget(target->rtv(), &bitmap);
    if (plat::failed(hr))
        return hr;
    engine->setTarget(bitmap);
    engine->clearTarget();

    // Once a format is made, the old layout is dropped so that it is rebuilt with the new format.
    // A failed step discards the format, so the next render tries again.
    if (!format) {
        hr = engine->createTextFormat(fontFamily, fontSize, &format);
        if (plat::succeeded(hr))
            hr = format->setTextAlignment(textAlignment);
        if (plat::succeeded(hr))
            hr = format->setParagraphAlignment(paragraphAlignment);
        if (plat::succeeded(hr)) {
            layout.reset();
            if (fontFamily == QLatin1String("Gidugu"))
                format->setUniformLineSpacing(130.f * engine->scale(), 100.f * engine->scale());
        } else {
            format.reset();
        }
    }
    // The layout fills the context minus both margins. Each new layout restarts the animation
    // list, which the subclass fills again from the current text.
    if (format && !layout) {
        const QSizeF box = engine->contextSize();
        hr = engine->createTextLayout(text, *format, float(box.width()) - 2 * marginX,
                                      float(box.height()) - 2 * marginY, &layout);
        animations.clear();
        buildAnimations();
    }
    if (layout) {
        // Each render recomputes the ranges and gives each range a fresh collection of its
        // animators over its characters.
        m_ranges = rangesOf(animations);
        for (const Range &r : qAsConst(m_ranges)) {
            TextAnimationCollection *collection = nullptr;
            TextAnimationCollection::create(&collection);
            for (TextAnimator *a : r.animators)
                collection->add(a);
            layout->setDrawingEffect(collection, r.start, r.end - r.start);
            collection->release(); // the layout keeps it
        }
    }
    if (plat::succeeded(hr) && layout) {
        brush = std::make_unique<textlayer::SolidBrush>(textlayer::SolidBrush{color, 1.f});
        // A shadow is drawn only when the offset is nonzero, in half-transparent black, with the
        // offset scaled by the engine scale.
        const bool shadow = shadowOffset.x() != 0.0 || shadowOffset.y() != 0.0;
        if (shadow)
            shadowBrush = std::make_unique<textlayer::SolidBrush>(
                textlayer::SolidBrush{QColor(0, 0, 0, 128), 1.f});
        TextDrawContext context;
        context.text = text;
        context.time = time;
        context.brush = brush.get();
        context.shadowBrush = shadow ? shadowBrush.get() : nullptr;
        context.shadowOffset = shadow ? shadowOffset * engine->scale() : QPointF();
        engine->drawLayout(context, *layout, QPointF(marginX, marginY), clear);
    }
    engine->setTarget(nullptr);
    return hr;
}

float texteffect::animationFraction(const DocClip &clip, qint64 frameTime)
{
    const QString preset = clip.property(ClipProperties::TextPreset).toString();
    const QVariant durationValue = clip.property(ClipProperties::TextDuration);
    qint64 duration =
        (preset == TextPresetIds::Blur || preset == TextPresetIds::Adventure) ? 60000000 : 40000000;
    if (durationValue.isValid()) {
        if (durationValue.canConvert<Time>())
            duration = durationValue.value<Time>().ticks();
        else
            duration = durationValue.toLongLong();
    }
    // A missing, non-numeric, zero, negative or NaN speed counts as 1.
    bool ok = false;
    double speed = clip.property(ClipProperties::TextAnimationSpeed).toDouble(&ok);
    if (!ok || !(speed > 0.0))
        speed = 1.0;
    // For example, Summer with no TextDuration at speed 2 gives 40000000 / 2 = 20000000 ticks,
    // under a 30000000 content duration, so a frame 10000000 ticks after content start gives 0.5.
    // Only the top is capped, so frames before the content start give negative values.
    const double length =
        std::min(double(duration) / speed, double(clip.contentDuration().ticks()));
    if (!(length > 0.0))
        return 1.f;
    return float(std::min(1.0, double(frameTime - clip.contentStart().ticks()) / length));
}
