/*
 * Draws a source texture through a transform matrix and colour adjustments kept in m_block. The
 * setters only store values; draw and drawTwoInputs first run updateMatrices, which sizes the fit
 * from the source and target textures and lets buildTransform write the matrix and aspects into
 * m_block. They then swap in a program id for one dxeffect::apply call and restore it. apply
 * itself does nothing and returns kOk.
 */
#include "core/dxcore/render.h"

#include "core/dxcore/dxtextureutils.h"
#include "core/dxcore/matrixfunctions.h"

#include <QSizeF>
#include <algorithm>
#include <cmath>

namespace {
// Program ids swapped into id during a draw: transform only when no colour adjustment is active,
// and the mask variants for two-input draws.
const QString kTransformOnlyId = QStringLiteral("4BE968C5B8B24E2DA46BAD794F8F3DBF");
const QString kMaskId = QStringLiteral("110FDB920F2546C6B6184CE18D5C2BB1");
const QString kMaskColorId = QStringLiteral("D42562A84D3B4D72986751F40AD53705");
} // namespace

render::render()
{
    name = QStringLiteral("basic render");
    id = QStringLiteral("{174B310F-1345-4AD4-9A7F-92855532AC69}");
    // The parameter block handed out through m_params is m_block itself, so setter and matrix
    // writes reach the next draw.
    m_params = &m_block;
    m_paramsSize = int(sizeof m_block);
    // Neutral defaults: saturation 1 with zero brightness, contrast and hue keeps
    // colorAdjustmentActive false; the matrix starts as the identity, and dummy3 starts at 1.
    m_block.saturation = 1.f;
    m_block.dummy3 = 1.f;
    m_block.m11 = m_block.m22 = m_block.m33 = 1.f;
}

void render::setTransform(bool fitInside, double x, double y, double scale, double angle)
{
    m_fitInside = fitInside;
    m_centerX = x;
    m_centerY = y;
    m_scale = scale;
    m_angle = angle;
}

void render::setRotation(int degrees)
{
    m_rotation = degrees;
}

void render::setFlip(bool horizontal, bool vertical)
{
    m_flipHorizontal = horizontal;
    m_flipVertical = vertical;
}

void render::setScale(double scale)
{
    m_scale = scale;
}

void render::setFitInside(bool fitInside)
{
    m_fitInside = fitInside;
}

void render::setBrightness(int v)
{
    // Maps the integer setting to a shader value: v = 100 gives 0.25.
    m_block.brightness = float(v) / 400.f;
}

void render::setContrast(int v)
{
    m_block.contrast = float(v) / 400.f;
}

void render::setSaturation(int v)
{
    // Offset so that v = 0 gives 1 (no change), v = -100 gives 0 and v = 100 gives 2.
    m_block.saturation = float(v + 100) / 100.f;
}

void render::setHue(float degrees)
{
    m_block.hue = degrees;
}

bool render::colorAdjustmentActive() const
{
    // Exact comparisons with the neutral values; any nonzero setting selects the colour-adjusting
    // program.
    return m_block.brightness != 0.f || m_block.contrast != 0.f || m_block.hue != 0.f ||
           m_block.saturation != 1.f;
}

plat::Result render::apply(dxengine *, gfx::ShaderResourceView **, int, gfx::RenderTargetView *,
                           bool, const QRectF &)
{
    return plat::kOk;
}

plat::Result render::draw(dxengine *engine, gfx::ShaderResourceView *source,
                          gfx::RenderTargetView *target, bool clear, QRect sourceRect,
                          QRectF viewport)
{
    // The matrices must be in m_block before apply. On failure, id is left untouched.
    const plat::Result hr = updateMatrices(source, sourceRect, target);
    if (plat::failed(hr))
        return hr;
    // id is replaced only for this call and restored afterwards, so later draws start from the
    // main id.
    const QString saved = id;
    if (!colorAdjustmentActive())
        id = kTransformOnlyId;
    gfx::ShaderResourceView *inputs[] = {source};
    const plat::Result result = dxeffect::apply(engine, inputs, 1, target, clear, viewport);
    id = saved;
    return result;
}

plat::Result render::drawTwoInputs(dxengine *engine, gfx::ShaderResourceView *source,
                                   gfx::ShaderResourceView *mask, gfx::RenderTargetView *target,
                                   bool clear, QRect sourceRect, QRectF viewport, double opacity)
{
    const plat::Result hr = updateMatrices(source, sourceRect, target);
    if (plat::failed(hr))
        return hr;
    // Opacity is stored after updateMatrices because buildTransform resets dummy3 to 1.
    m_block.dummy3 = float(opacity);
    const QString saved = id;
    const bool color = colorAdjustmentActive();
    // Mask plus colour gives kMaskColorId, mask alone gives kMaskId, and neither gives transform
    // only. Colour without a mask keeps the object's own id, with mask passed as a null second
    // input.
    if (mask)
        id = color ? kMaskColorId : kMaskId;
    else if (!color)
        id = kTransformOnlyId;
    gfx::ShaderResourceView *inputs[] = {source, mask};
    const plat::Result result = dxeffect::apply(engine, inputs, 2, target, clear, viewport);
    id = saved;
    return result;
}

plat::Result render::updateMatrices(gfx::ShaderResourceView *source, const QRect &sourceRect,
                                    gfx::RenderTargetView *target)
{
    gfx::TextureDesc td, sd;
    const plat::Result hr = textureDescsOfViews(target, &td, source, &sd);
    if (plat::failed(hr))
        return hr;
    const double tw = td.width, th = td.height, sw = sd.width, sh = sd.height;
    // A null rectangle means the whole source texture.
    const QRectF r = sourceRect.isNull() ? QRectF(0, 0, sw, sh) : QRectF(sourceRect);
    m_targetAspect = tw / th;
    m_sourceAspect = sw / sh;
    // The source fitted into the target with its aspect kept: 1920 x 1080 into 1000 x 1000 gives
    // 1000 x 562.5. With the full rectangle, kx = 1000 and ky = 562.5.
    const QSizeF fitted = QSizeF(sw, sh).scaled(tw, th, Qt::KeepAspectRatio);
    const double kx = r.width() * fitted.width() / sw;
    const double ky = r.height() * fitted.height() / sh;
    double a, b, quarter;
    // Quarter turns swap the target axes. quarter is in units of π: 270 gives 1.5, any other odd
    // quarter gives 0.5, 180 gives 1 and the rest give 0.
    if (m_rotation % 180 != 0) {
        a = th / kx;
        b = tw / ky;
        quarter = m_rotation == 270 ? 1.5 : 0.5;
    } else {
        a = tw / kx;
        b = th / ky;
        quarter = m_rotation == 180 ? 1.0 : 0.0;
    }
    double u, v;
    // Fitting inside takes the smaller ratio and filling takes the larger. In the example above, a
    // = 1 and b ≈ 1.78, so fit gives u = 1 and fill gives u ≈ 1.78.
    if (m_fitInside) {
        u = std::min(a, b);
        v = m_targetAspect > m_sourceAspect ? m_sourceAspect / m_targetAspect : 1.0;
    } else {
        u = std::max(a, b);
        v = m_targetAspect < m_sourceAspect ? m_sourceAspect / m_targetAspect : 1.0;
    }
    buildTransform(m_centerX, m_centerY, u * v * m_scale, quarter * 3.14159265 + m_angle,
                   m_flipVertical, m_flipHorizontal);
    // The programs sample around the texture's centre; a source rectangle elsewhere in the
    // texture (a decoder's padded frame, a part of a picture) moves that point to its own centre.
    const double dx = r.center().x() / sw - 0.5, dy = r.center().y() / sh - 0.5;
    // Added after buildTransform, which overwrites m31 and m32. A rectangle centred at (480, 270)
    // in a 1920 x 1080 texture gives dx = -0.25.
    if (dx != 0.0)
        m_block.m31 = float(double(m_block.m31) + dx);
    if (dy != 0.0)
        m_block.m32 = float(double(m_block.m32) + dy / m_sourceAspect);
    return plat::kOk;
}

void render::buildTransform(double x, double y, double s, double theta, bool flipV, bool flipH)
{
    float m[16];
    identityMatrix4x4(m);
    // Scale, rotation, flip and translation are combined into m in that order. Each step is
    // skipped when it would be the identity; s = 2 stores 0.5.
    if (1.0 / s != 1.0) {
        float f[16];
        identityMatrix4x4(f);
        f[0] = f[5] = float(1.0 / s);
        multiplyMatrix4x4(m, f, m);
    }
    if (theta != 0.0) {
        float f[16];
        identityMatrix4x4(f);
        const float c = float(std::cos(theta)), sn = float(std::sin(theta));
        // A 2D rotation by theta in the upper-left 2 x 2 block.
        f[0] = c;
        f[1] = -sn;
        f[4] = sn;
        f[5] = c;
        multiplyMatrix4x4(m, f, m);
    }
    if (flipH || flipV) {
        float f[16];
        identityMatrix4x4(f);
        f[0] = flipH ? -1.f : 1.f;
        f[5] = flipV ? -1.f : 1.f;
        multiplyMatrix4x4(m, f, m);
    }
    if (x != 0.5 || y != 0.5) {
        float f[16];
        identityMatrix4x4(f);
        // Translation sits at indices 8 and 9, with y divided by the target aspect; x = 0.6 stores
        // -0.1.
        f[8] = float(0.5 - x);
        f[9] = float((0.5 - y) / m_targetAspect);
        multiplyMatrix4x4(m, f, m);
    }
    // Only the upper-left 3 x 3 of the 4 x 4 matrix goes into the block.
    m_block.m11 = m[0];
    m_block.m12 = m[1];
    m_block.m13 = m[2];
    m_block.m21 = m[4];
    m_block.m22 = m[5];
    m_block.m23 = m[6];
    m_block.m31 = m[8];
    m_block.m32 = m[9];
    m_block.m33 = m[10];
    m_block.saspect = float(m_sourceAspect);
    m_block.daspect = float(m_targetAspect);
    // Opacity returns to 1 here on every rebuild, which is why drawTwoInputs writes it later.
    m_block.dummy3 = 1.f;
}
