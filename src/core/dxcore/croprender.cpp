/*
 * Draws part of a source texture into a target with the crop pixel shader. draw derives scale,
 * crop and centre constants from the source, the target and the chosen rectangle. It loads the
 * shader once, uploads the constants, draws one quad and reports the inset rectangle the picture
 * fills. drawNormalized first turns a rectangle given in fractions into pixels.
 */
#include "core/dxcore/croprender.h"

#include "core/dxcore/dxlog.h"
#include "core/dxcore/dxtextureutils.h"
#include "core/dxcore/shadercatalogue.h"
#include "core/shadermanager.h"

#include <QSizeF>
#include <algorithm>
#include <cmath>

croprender::croprender(gfx::Device *device) : dxbaseengine(device) {}

croprender::~croprender() = default;

plat::Result croprender::drawNormalized(gfx::ShaderResourceView *source,
                                        gfx::RenderTargetView *target, const QRectF &sourceRect,
                                        QRect *targetRect, Qt::AspectRatioMode mode)
{
    gfx::TextureDesc desc;
    const plat::Result hr = textureDescOfView(source, &desc);
    if (plat::failed(hr))
        return hr;
    // For example, (0.25, 0, 0.5, 1) on a 1920×1080 source gives QRect(480, 0, 960, 1080); values
    // are truncated.
    const QRect pixels(int(sourceRect.x() * desc.width), int(sourceRect.y() * desc.height),
                       int(sourceRect.width() * desc.width),
                       int(sourceRect.height() * desc.height));
    return draw(source, target, pixels, targetRect, mode);
}

plat::Result croprender::draw(gfx::ShaderResourceView *source, gfx::RenderTargetView *target,
                              QRect sourceRect, QRect *targetRect, Qt::AspectRatioMode mode)
{
    gfx::TextureDesc td, sd;
    plat::Result hr = textureDescsOfViews(target, &td, source, &sd);
    if (plat::failed(hr))
        return hr;
    const double tw = td.width, th = td.height, sw = sd.width, sh = sd.height;
    // An empty or absent target rectangle means the whole target; a null source rectangle means
    // the whole source.
    const QRect area =
        (targetRect && !targetRect->isEmpty()) ? *targetRect : QRect(0, 0, td.width, td.height);
    const QRectF r = sourceRect.isNull() ? QRectF(0, 0, sw, sh) : QRectF(sourceRect);
    if (r.width() <= 0 || r.height() <= 0)
        return plat::kInvalidArg;

    // For example, a 1920×1080 source drawn into a 1080×1080 target with KeepAspectRatio gives
    // fitted 1080×607.5, a = 1.78, b = 1 and ratio 1. That yields scale 1, content 1080×607.5,
    // cropx 0 and cropy (1 − 607.5/1080)/2 = 0.21875.
    m_params.saspect = float(sw / sh);
    m_params.daspect = float(tw / th);
    const QSizeF fitted = QSizeF(sw, sh).scaled(tw, th, Qt::KeepAspectRatio);
    const double a = th / (r.height() * fitted.height() / sh);
    const double b = tw / (r.width() * fitted.width() / sw);
    double ratio = std::min(a, b);
    const QSizeF content = r.size().scaled(tw, th, mode);
    if (m_params.saspect < m_params.daspect)
        ratio *= double(m_params.saspect) / double(m_params.daspect);
    if (mode == Qt::KeepAspectRatioByExpanding)
        ratio *= r.width() / r.height();
    m_params.scale = float(1.0 / ratio);
    m_params.cropx = float((1.0 - content.width() / tw) * 0.5);
    m_params.cropy = float((1.0 - content.height() / th) * 0.5);
    // The exact centre of the rectangle (QRect::center would lose half a pixel).
    m_params.offsetx = float(r.center().x() / sw);
    m_params.offsety = float(r.center().y() / sh);
    m_params.dummy = 0.f;

    // The shader is loaded once, from a resource named after the crop id with its braces and
    // hyphens removed.
    if (!m_cropShader)
        hr = createPixelShaderFromResource(device(),
                                           QString::fromLatin1(ShaderIds::kCrop)
                                               .remove(QLatin1Char('{'))
                                               .remove(QLatin1Char('}'))
                                               .remove(QLatin1Char('-'))
                                               .prepend(QStringLiteral(":/"))
                                               .append(QStringLiteral(".shader")),
                                           &m_cropShader);
    if (plat::succeeded(hr))
        hr = updateConstantBuffer(&m_params, sizeof m_params, &m_constantBuffer);
    if (plat::failed(hr)) {
        // Never drawn with another pass's program or constants.
        qCWarning(lcDxEngine) << "Crop pass not drawn:" << plat::resultText(hr);
        return hr;
    }
    setPixelShader(m_cropShader);
    gfx::ShaderResourceView *views[] = {source};
    setPixelShaderResources(views, 1, 0);
    gfx::Buffer *buffers[] = {m_constantBuffer.get()};
    setPixelConstantBuffers(buffers, 1, 0);
    setSampler(BorderSampler);
    setViewport(QRectF(area));
    const plat::Result drawn = drawQuad(target, true);

    // The reported rectangle is inset symmetrically within the whole target. In the example, y =
    // ceil(0.21875 × 1080 + 0.5) = 237 and x = 0, because a zero crop gives 0.5, which is not
    // above 0.5. The result is (0, 237, 1080, 606).
    if (targetRect) {
        const double xArg = double(m_params.cropx) * tw + 0.5;
        const double yArg = double(m_params.cropy) * th + 0.5;
        const int x = xArg > 0.5 ? int(std::ceil(xArg)) : 0;
        const int y = yArg > 0.5 ? int(std::ceil(yArg)) : 0;
        *targetRect = QRect(x, y, td.width - 2 * x, td.height - 2 * y);
    }
    // A draw failure takes precedence over the earlier result.
    return plat::failed(drawn) ? drawn : hr;
}
