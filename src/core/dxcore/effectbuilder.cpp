/*
 * Turns an effect's property hash into the constant block its pixel program reads, or into a
 * padded float vector for legacy effects, and draws it. setProperties or setIdAndProperties fill
 * the block, and apply then sizes it to the target before drawing. The draw either goes through
 * the shared dxeffect path or, for the blur program id, is handed to a blur handler. That handler
 * sits in an atomic global that setBlurHandler installs, so it is shared by every builder.
 */
#include "core/dxcore/effectbuilder.h"

#include "core/dxcore/dxlog.h"
#include "core/dxcore/dxtextureutils.h"
#include "core/dxcore/shadercatalogue.h"
#include "document/effectpropertydata.h"

#include <QColor>
#include <QRectF>
#include <atomic>
#include <cstring>

namespace {

// One function pointer for all builders; atomic so installing and reading it from different
// threads is well defined.
std::atomic<effectBuilder::BlurHandler> g_blurHandler{nullptr};

const QString kDirectionKey = QStringLiteral("{56AFDD84-4CDF-4A2F-A6B9-00B1DCBB13D3}");
const QString kColorKey = QStringLiteral("{F52CE080-6E3D-45FB-AADE-3AB7D2B964F7}");
const QString kColor2Key = QStringLiteral("{9F314EBC-1AFA-4B24-8F2E-2750FD9427F6}");
const QString kAreaKey = QStringLiteral("{44E5FA15-AE25-4EAA-96B0-ED25C77750EC}");
const QString kBlendModeKey = QStringLiteral("{487F6BE5-FD33-4B94-9488-753DD498CF25}");
const QString kDummy1Key = QStringLiteral("{B598E4AD-8751-49E2-9E86-FDA957245D56}");
const QString kDummy2Key = QStringLiteral("{C6BD5A2F-9123-4AC3-B677-F0FCF6358931}");
const QString kDummy3Key = QStringLiteral("{F8E11A8E-38C0-4E24-BA73-866403222B91}");
const QString kGradientXKey = QStringLiteral("{0FF89B0E-AFCA-48F2-9321-8CA7F36D92CC}");
const QString kGradientYKey = QStringLiteral("{3656B173-606D-4AC2-8706-0C0EACED2662}");
const QString kGradientZKey = QStringLiteral("{69784D41-6060-4808-B284-6531A172D59D}");
const QString kTransformKey = QStringLiteral("{3DC03A18-CEA3-4194-A8CC-3195F85EC731}");
const QString kColorSettingsKey = QStringLiteral("{FEF0BCF3-6325-4C2C-A374-DE3E0B123DB9}");
const QString kLegacyKey = QStringLiteral("{0FAD26EA-19C0-42B4-9E90-6C27909876F9}");
const QString kProgressKey = QStringLiteral("progress");

void setColor(float out[4], const QVariant &value)
{
    const QColor c = qvariant_cast<QColor>(value);
    out[0] = float(c.redF());
    out[1] = float(c.greenF());
    out[2] = float(c.blueF());
    out[3] = float(c.alphaF());
}

} // namespace

// The block is the default parameter source; setParameterVector later points m_params at the
// vector instead.
effectBuilder::effectBuilder()
{
    name = QStringLiteral("effects builder");
    m_params = &m_block;
    m_paramsSize = int(sizeof m_block);
}

effectBuilder::effectBuilder(const QString &shaderId) : effectBuilder()
{
    id = shaderId;
}

void effectBuilder::setBlurHandler(BlurHandler handler)
{
    g_blurHandler.store(handler);
}

effectBuilder::BlurHandler effectBuilder::blurHandler()
{
    return g_blurHandler.load();
}

void effectBuilder::setIdAndProperties(const QString &shaderId, const QVariantHash &properties,
                                       int pass, float time)
{
    id = shaderId;
    setProperties(properties, pass, time);
}

// Constant data travels in 16-byte rows, so the vector is padded with zeros to a multiple of four
// floats. For example, 5 values become 8 floats, and m_paramsSize is 32 bytes.
void effectBuilder::setParameterVector(const QVector<float> &values)
{
    m_parameters = values;
    while (m_parameters.size() % 4 != 0)
        m_parameters.append(0.f);
    m_params = m_parameters.constData();
    m_paramsSize = int(m_parameters.size() * 4);
}

void effectBuilder::setProperties(const QVariantHash &properties, int pass, float time)
{
    using MediaItemsUuids::Effects::Properties::Data::ColorSettings;
    using MediaItemsUuids::Effects::Properties::Data::Transform;
    // Registration must come before the canConvert and value calls below, so that Transform and
    // ColorSettings variants are recognised.
    registerEffectPropertyDataTypes();

    m_pass = pass;
    // The real target size only arrives in apply, so it is reset to 1×1 here.
    m_targetWidth = m_targetHeight = 1;
    const auto legacy = properties.constFind(kLegacyKey);
    // A legacy effect carries one float and skips the block entirely: it becomes four floats (16
    // bytes), with three zeros of padding.
    if (legacy != properties.constEnd()) {
        setParameterVector({legacy.value().toFloat()});
        return;
    }
    ClipProperties1 &b = m_block;
    const auto has = [&](const QString &key) { return properties.contains(key); };
    const auto get = [&](const QString &key) { return properties.value(key); };

    // Each missing key gets a fixed default. The direction defaults to 0, and both colours default
    // to opaque black.
    b.direction = has(kDirectionKey) ? std::uint32_t(get(kDirectionKey).toInt()) : 0u;
    const float black[4] = {0.f, 0.f, 0.f, 1.f};
    std::memcpy(b.ucolor, black, sizeof black);
    if (has(kColorKey))
        setColor(b.ucolor, get(kColorKey));
    std::memcpy(b.ucolor2, black, sizeof black);
    if (has(kColor2Key))
        setColor(b.ucolor2, get(kColor2Key));
    // The area is stored as edges, not as a size: a rect at (0.25, 0, 0.5, 1) becomes {0.25, 0,
    // 0.75, 1}. A missing area gives {0, 0, 1, 1}.
    const QRectF area = has(kAreaKey) ? get(kAreaKey).toRectF() : QRectF(0, 0, 1, 1);
    b.area[0] = float(area.left());
    b.area[1] = float(area.top());
    b.area[2] = float(area.right());
    b.area[3] = float(area.bottom());
    // Unlike the other fields, a missing blend mode leaves the block's previous value in place.
    if (has(kBlendModeKey))
        b.blendmode = get(kBlendModeKey).toUInt();
    b.dummy1 = has(kDummy1Key) ? get(kDummy1Key).toUInt() : 0u;
    b.dummy2 = has(kDummy2Key) ? get(kDummy2Key).toUInt() : 0u;
    b.dummy3 = has(kDummy3Key) ? get(kDummy3Key).toUInt() : 0u;
    b.gradient_param[0] = has(kGradientXKey) ? get(kGradientXKey).toFloat() : 0.f;
    b.gradient_param[1] = has(kGradientYKey) ? get(kGradientYKey).toFloat() : 0.f;
    b.gradient_param[2] = has(kGradientZKey) ? get(kGradientZKey).toFloat() : 0.f;
    b.gradient_param[3] = 0.f;
    // A present value that cannot be converted still writes a default-constructed Transform. An
    // absent key writes the fixed zeros with 1 in the last slot.
    if (has(kTransformKey)) {
        const QVariant v = get(kTransformKey);
        const Transform t = v.canConvert<Transform>() ? v.value<Transform>() : Transform();
        b.transform[0] = float(t.offset.x());
        b.transform[1] = float(t.offset.y());
        b.transform[2] = t.scale;
        b.transform[3] = t.rotation;
    } else {
        b.transform[0] = b.transform[1] = b.transform[2] = 0.f;
        b.transform[3] = 1.f;
    }
    if (has(kColorSettingsKey)) {
        const QVariant v = get(kColorSettingsKey);
        const ColorSettings c =
            v.canConvert<ColorSettings>() ? v.value<ColorSettings>() : ColorSettings();
        b.color_settings[0] = c.contrast;
        b.color_settings[1] = c.brightness;
        b.color_settings[2] = c.hue;
        b.color_settings[3] = c.saturation;
    } else {
        std::memset(b.color_settings, 0, sizeof b.color_settings);
    }
    // The time argument is used unless the properties carry an explicit progress value, which
    // overrides it.
    b.progress = time;
    if (has(kProgressKey))
        b.progress = get(kProgressKey).toFloat();
}

// Odd passes step vertically and even passes step horizontally, by two texels in normalised units.
// For example, an even pass on an 800-wide target gives aux = {0.0025, 0}.
void effectBuilder::updateTexelStep()
{
    m_block.txsize[0] = float(m_targetWidth);
    m_block.txsize[1] = float(m_targetHeight);
    if (m_pass % 2 == 1) {
        m_block.aux[0] = 0.f;
        m_block.aux[1] = float(2.0 / double(m_targetHeight));
    } else {
        m_block.aux[0] = float(2.0 / double(m_targetWidth));
        m_block.aux[1] = 0.f;
    }
}

// The target description is read first, so a view whose texture description cannot be obtained
// fails before anything is drawn.
plat::Result effectBuilder::apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                                  gfx::RenderTargetView *target, bool clear, const QRectF &viewport)
{
    gfx::TextureDesc desc;
    const plat::Result hr = textureDescOfView(target, &desc);
    if (plat::failed(hr))
        return hr;
    m_targetWidth = desc.width;
    m_targetHeight = desc.height;
    updateTexelStep();
    // Blur draws go only through the installed handler, which receives the first input or null
    // when there are no inputs.
    if (id == QLatin1String(ShaderIds::kBlur)) {
        const BlurHandler blur = blurHandler();
        if (!blur) {
            qCWarning(lcDxEngine) << "Blur effect not drawn: no Gaussian blur installed";
            return plat::kNotImplemented;
        }
        return blur(engine, (inputs && count > 0) ? inputs[0] : nullptr, target, clear, viewport);
    }
    return dxeffect::apply(engine, inputs, count, target, clear, viewport);
}
