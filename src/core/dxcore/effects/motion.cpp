/*
 * Rebuilds the constant block of three progress-driven effects right before each draw, then draws
 * through dxeffect::apply. Each constructor hands the base class its own block through m_params
 * and m_paramsSize, so the values written in apply or updateMatrix are the ones drawn. motion
 * turns mode, direction and zoom into a 2D scale, offset and reference point; directional only
 * scales a blur amount; transformation builds a 3D block and also swaps in its own world matrix
 * and a 16:9 aspect for the draw.
 */
#include "core/dxcore/effects/motion.h"

#include "core/dxcore/dxengine.h"
#include "core/dxcore/matrixfunctions.h"

#include <QEasingCurve>
#include <cmath>
#include <cstring>

namespace {

void readMotionProperties(const QVariantHash &properties, int *mode, int *direction)
{
    *mode = int(properties.value(QLatin1String(MotionProperties::kMode)).toUInt());
    *direction = int(properties.value(QLatin1String(MotionProperties::kDirection)).toUInt());
}

// m = m x f
void timesRight(float m[16], const float f[16])
{
    multiplyMatrix4x4(m, m, f);
}

void translate4(float out[16], float x, float y, float z)
{
    identityMatrix4x4(out);
    out[12] = x;
    out[13] = y;
    out[14] = z;
}

} // namespace

motion::motion(const QString &shaderId)
{
    name = QStringLiteral("motion effect");
    id = shaderId;
    m_params = &m_block;
    m_paramsSize = int(sizeof m_block);
}

void motion::setProperties(const QVariantHash &properties)
{
    readMotionProperties(properties, &m_mode, &m_direction);
    // The zoom is reset to 1.1 on every call, replacing any zoom given earlier through
    // setParameters.
    m_zoom = 1.1f;
}

void motion::setParameters(int mode, int direction, float zoom)
{
    m_mode = mode;
    m_direction = direction;
    m_zoom = zoom;
}

plat::Result motion::apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                           gfx::RenderTargetView *target, bool clear, const QRectF &viewport)
{
    updateMatrix();
    return dxeffect::apply(engine, inputs, count, target, clear, viewport);
}

void motion::updateMatrix()
{
    const float t = m_progress, z = m_zoom;
    float refx = 0.5f, refy = 0.5f, ex = 0.0f, ey = 0.0f;
    // f picks the zoom direction: 1 zooms in, -1 zooms out, and 0 (pan or any other mode) keeps a
    // constant magnification.
    const float f = m_mode == ZoomIn ? 1.0f : (m_mode == ZoomOut ? -1.0f : 0.0f);
    if (m_mode == Pan) {
        // Pan: ex is +1 for bit 8 and -1 for bit 2, ey is -1 for bit 16 and +1 for bit 1; 8 and 16
        // win when both bits of a pair are set.
        ex = (m_direction & 8) ? 1.0f : ((m_direction & 2) ? -1.0f : 0.0f);
        ey = (m_direction & 16) ? -1.0f : ((m_direction & 1) ? 1.0f : 0.0f);
    } else if (m_mode == ZoomIn || m_mode == ZoomOut) {
        // Zoom: the reference point moves to an edge, x to 1 for bit 2 or 0 for bit 8, y to 1 for
        // bit 16 or 0 for bit 1, else it stays at 0.5.
        refx = (m_direction & 2) ? 1.0f : ((m_direction & 8) ? 0.0f : 0.5f);
        refy = (m_direction & 16) ? 1.0f : ((m_direction & 1) ? 0.0f : 0.5f);
    }
    // g is the magnification: zoom in runs from 1 at t = 0 to z at t = 1, zoom out from z down to
    // 1, pan holds z; with z = 1.1 and t = 0.5 a zoom gives g = 1.05 and m ≈ 0.952.
    const float g = (f > 0.0f ? 1.0f : z) + (z - 1.0f) * t * f;
    const float m = 1.0f / g;
    // d is the pan offset, linear in t and zero at t = 0.5: with z = 1.1 it runs from about -0.045
    // to +0.045; zooms have ex = ey = 0, so it does nothing there.
    const float d = (g - 1.0f) * 0.5f * (2.0f * t - 1.0f) / g;

    float matrix[16], shift[16];
    identityMatrix4x4(matrix);
    if (m != 1.0f) {
        matrix[0] = m;
        matrix[5] = m;
    }
    identityMatrix4x4(shift);
    shift[8] = d * ex;
    shift[9] = d * ey;
    multiplyMatrix4x4(matrix, matrix, shift);

    m_block.m11 = matrix[0];
    m_block.m12 = matrix[1];
    m_block.m21 = matrix[4];
    m_block.m22 = matrix[5];
    m_block.m31 = matrix[8];
    m_block.m32 = matrix[9];
    m_block.refx = refx;
    m_block.refy = refy;
}

directional::directional(const QString &shaderId)
{
    name = QStringLiteral("motion effect");
    id = shaderId;
    m_params = &m_block;
    m_paramsSize = int(sizeof m_block);
}

void directional::setProperties(const QVariantHash &properties)
{
    readMotionProperties(properties, &m_mode, &m_direction);
    m_zoom = 1.1f;
}

void directional::setParameters(int mode, int direction, float zoom)
{
    m_mode = mode;
    m_direction = direction;
    m_zoom = zoom;
}

plat::Result directional::apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                                gfx::RenderTargetView *target, bool clear, const QRectF &viewport)
{
    // Only the progress is read here, not mode, direction or zoom; amount is twice the progress,
    // so 0.5 gives 1.
    m_block.params.angle = 0.0f;
    m_block.params.amount = 2.0f * m_progress;
    m_block.params.offsetx = 0.0f;
    m_block.params.offsety = 0.0f;
    m_block.progress = m_progress;
    return dxeffect::apply(engine, inputs, count, target, clear, viewport);
}

transformation::transformation(const QString &shaderId)
{
    name = QStringLiteral("transformation test effect");
    id = shaderId;
    identityMatrix4x4(m_block);
    m_params = m_block;
    m_paramsSize = int(sizeof m_block);
}

void transformation::update(float world[16])
{
    const float p = m_progress;
    float f[16], sine = 0.f, cosine = 1.f;

    // Own block: T(-0.5, -0.5) x Rx(theta) x Tz(-1/3) x T(0.5, 0.5).
    const float theta = -p * 180.0f * 3.14f / 180.0f;
    // theta is the progress as radians with pi taken as 3.14, negated: p = 0.5 gives -1.57, a
    // quarter turn, and p = 1 gives -3.14, a half turn.
    sinCosApprox(theta, &sine, &cosine);
    translate4(m_block, -0.5f, -0.5f, 0.0f);
    identityMatrix4x4(f);
    f[5] = cosine;
    f[6] = sine;
    f[9] = -sine;
    f[10] = cosine;
    timesRight(m_block, f);
    translate4(f, 0.0f, 0.0f, -1.0f / 3.0f);
    timesRight(m_block, f);
    translate4(f, 0.5f, 0.5f, 0.0f);
    timesRight(m_block, f);

    // World: the swing about the left (first half) or right edge.
    edgeSwingMatrix(float(QEasingCurve(QEasingCurve::OutCubic).valueForProgress(qreal(p))), world);
}

plat::Result transformation::apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                                   gfx::RenderTargetView *target, bool clear,
                                   const QRectF &viewport)
{
    if (!engine)
        return plat::kInvalidArg;
    float saved[16], world[16];
    // The engine's world matrix and aspect are saved before being replaced and written back after
    // the draw whatever its result.
    std::memcpy(saved, engine->worldMatrix(), sizeof saved);
    const float savedAspect = engine->aspect();
    update(world);
    std::memcpy(engine->worldMatrix(), world, sizeof world);
    engine->setAspect(16.0f / 9.0f);
    const plat::Result hr = dxeffect::apply(engine, inputs, count, target, clear, viewport);
    std::memcpy(engine->worldMatrix(), saved, sizeof saved);
    // The aspect goes back too: the next effect that moves the quad must not inherit 16:9.
    engine->setAspect(savedAspect);
    return hr;
}
