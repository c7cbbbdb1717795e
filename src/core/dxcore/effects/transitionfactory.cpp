/*
 * Computes, for one of seven transitions chosen by the GUID in id, a constant block from the eased
 * progress and, for the two edge turns, a world matrix for the quad. update resets matrix and
 * aspect, then dispatches on id; each update function zeroes the block and picks its size, 16 or
 * 48 bytes. apply saves the engine's world matrix and aspect, installs the computed matrix only
 * when it is not exactly identity, draws through the base class and restores both.
 */
#include "core/dxcore/effects/transitionfactory.h"

#include "core/dxcore/dxengine.h"
#include "core/dxcore/dxlog.h"
#include "core/dxcore/matrixfunctions.h"
#include "core/dxcore/shaderlayouts.h"

#include <QEasingCurve>
#include <cmath>
#include <cstring>

const char *const transitionFactory::kLayout = "{F19DF3F4-7345-4085-84D1-D4D7FA4B8004}";
const char *const transitionFactory::kElasticFall = "{7D1942E7-60D3-41CB-A5C9-DD4ADF0E1FD1}";
const char *const transitionFactory::kElasticZoom = "{DD64BC3C-8792-4780-811E-7C771F557E18}";
const char *const transitionFactory::kWarpSimple = "{03990930-6FCE-440F-8BDD-3DA66C824AD1}";
const char *const transitionFactory::kSpin180 = "{343E4A27-A5F5-4DC5-92A6-F03B2A685D66}";
const char *const transitionFactory::kEdgeSimple = "{CD92A31A-E481-4FD1-AB23-24B17CC8BC8D}";
const char *const transitionFactory::kEdgeBounce = "{E4F45859-64DD-4365-A345-7D3ADACD6ED4}";

namespace {

float eased(QEasingCurve::Type type, float p)
{
    return float(QEasingCurve(type).valueForProgress(qreal(p)));
}

// Exact float comparison: any rounding away from 0 or 1 counts as not identity.
bool isIdentity(const float m[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const float v = m[r * 4 + c];
            if (r == c ? v != 1.0f : v != 0.0f)
                return false;
        }
    return true;
}

// Identity with a fourth row (x, y, 0, 1).
void translation(float out[16], float x, float y)
{
    identityMatrix4x4(out);
    out[12] = x;
    out[13] = y;
}

// The perspective of the edge turns: w = 1 - 0.5 z.
void perspective(float out[16])
{
    identityMatrix4x4(out);
    out[11] = -0.5f;
}

// m = m x f
void multiplyRight(float m[16], const float f[16])
{
    multiplyMatrix4x4(m, m, f);
}

} // namespace

transitionFactory::transitionFactory(const QString &shaderId)
{
    name = QStringLiteral("transition factory");
    id = shaderId;
    identityMatrix4x4(m_matrix);
    std::memset(m_block, 0, sizeof m_block);
    m_params = m_block;
    // Until update picks a size, the base class is given 16 zeroed bytes.
    m_paramsSize = 16;
}

bool transitionFactory::isSupported(const QString &shaderId)
{
    for (const char *guid :
         {kLayout, kElasticFall, kElasticZoom, kWarpSimple, kSpin180, kEdgeSimple, kEdgeBounce})
        if (shaderId == QLatin1String(guid))
            return true;
    return false;
}

bool transitionFactory::isSupported() const
{
    return isSupported(id);
}

void transitionFactory::setBlockSize(int bytes)
{
    // The whole 48 bytes are cleared, so every float an update does not write is zero.
    std::memset(m_block, 0, sizeof m_block);
    m_paramsSize = bytes;
}

plat::Result transitionFactory::apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                                      gfx::RenderTargetView *target, bool clear,
                                      const QRectF &viewport)
{
    if (!engine)
        return plat::kInvalidArg;
    float savedWorld[16];
    std::memcpy(savedWorld, engine->worldMatrix(), sizeof savedWorld);
    const float savedAspect = engine->aspect();

    update();
    // m_aspect is 1 after every update, so a swung quad draws with aspect 1; an identity matrix
    // leaves the engine's matrix and aspect untouched.
    if (!isIdentity(m_matrix)) {
        std::memcpy(engine->worldMatrix(), m_matrix, sizeof m_matrix);
        engine->setAspect(m_aspect);
    }
    const plat::Result hr = dxeffect::apply(engine, inputs, count, target, clear, viewport);

    // Restored on every path, including a failed draw.
    std::memcpy(engine->worldMatrix(), savedWorld, sizeof savedWorld);
    engine->setAspect(savedAspect);
    return hr;
}

void transitionFactory::update()
{
    // Ids outside the seven leave the identity matrix and the block as they were.
    identityMatrix4x4(m_matrix);
    m_aspect = 1.0f;
    if (id == QLatin1String(kLayout))
        updateLayout();
    else if (id == QLatin1String(kElasticFall))
        updateElasticFall();
    else if (id == QLatin1String(kElasticZoom))
        updateElasticZoom();
    else if (id == QLatin1String(kWarpSimple))
        updateWarpSimple();
    else if (id == QLatin1String(kSpin180))
        updateSpin();
    else if (id == QLatin1String(kEdgeSimple))
        updateEdgeSimple();
    else if (id == QLatin1String(kEdgeBounce))
        updateEdgeBounce();
}

void transitionFactory::updateLayout()
{
    setBlockSize(16);
    m_block[0] = eased(QEasingCurve::InOutCubic, m_progress);
}

void transitionFactory::updateElasticFall()
{
    setBlockSize(48);
    // InOutBack overshoots below 0 near the start and above 1 near the end, and only there is the
    // picture stretched: e = -0.1 gives b = 1.1, m11 ≈ 0.909 and m22 = 1.1.
    const float e = eased(QEasingCurve::InOutBack, m_progress);
    float b = 1.0f;
    if (e < 0.0f)
        b = std::fabs(e) + 1.0f;
    else if (e >= 1.0f)
        b = e;
    TransitionMatrixParams p{};
    p.m11 = 1.0f / b;
    p.m22 = b;
    p.refx = 0.5f;
    p.refy = 0.5f;
    p.progress = e;
    std::memcpy(m_block, &p, sizeof p);
}

void transitionFactory::updateElasticZoom()
{
    setBlockSize(16);
    QEasingCurve curve(QEasingCurve::InOutBack);
    curve.setOvershoot(1.2);
    const float p = m_progress;
    // The progress is mirrored about 0.5, so p = 0.3 and 0.7 give the same c; block[1] is 0 at
    // both ends and, as the curve passes 0.5 at its middle, -10 at p = 0.5.
    const float c = float(curve.valueForProgress(qreal(p <= 0.5f ? p : 1.0f - p)));
    m_block[0] = p;
    m_block[1] = -20.0f * c;
    qCDebug(lcDxEngine) << "elastic zoom" << m_block[1] << m_block[0];
}

void transitionFactory::updateWarpSimple()
{
    setBlockSize(16);
    m_block[0] = eased(QEasingCurve::InOutCirc, m_progress);
}

void transitionFactory::updateSpin()
{
    setBlockSize(48);
    const float p = m_progress;
    const float e = eased(QEasingCurve::InOutCubic, p);
    // s shrinks the picture towards the middle: 1 at p = 0 and p = 1, 0.9 at p = 0.5.
    const float s =
        1.0f - (1.0f - eased(QEasingCurve::InCubic, 2.0f * std::fabs(0.5f - p))) / 10.0f;
    float sine = 0.f, cosine = 1.f;
    sinCosApprox(e * 3.14159265f, &sine, &cosine);
    float scale[16], rotation[16], m[16];
    identityMatrix4x4(scale);
    scale[0] = s;
    scale[5] = s;
    identityMatrix4x4(rotation);
    rotation[0] = cosine;
    rotation[1] = sine;
    rotation[4] = -sine;
    rotation[5] = cosine;
    multiplyMatrix4x4(m, scale, rotation);
    TransitionMatrixParams b{};
    b.m11 = m[0];
    b.m12 = m[1];
    b.m21 = m[4];
    b.m22 = m[5];
    // The reference x jumps from 0 to 1 once e reaches 0.3.
    b.refx = e >= 0.3f ? 1.0f : 0.0f;
    b.refy = 1.0f;
    b.progress = e;
    b.dummy = 0.3f;
    std::memcpy(m_block, &b, sizeof b);
}

void transitionFactory::updateEdgeSimple()
{
    setBlockSize(16);
    const float e = eased(QEasingCurve::OutCubic, m_progress);
    m_block[0] = e;
    // The swing matrix is written straight into m_matrix, which apply installs when it is not
    // identity.
    edgeSwingMatrix(e, m_matrix);
}

void transitionFactory::updateEdgeBounce()
{
    setBlockSize(16);
    const float e = eased(QEasingCurve::OutBounce, m_progress);
    m_block[0] = e;
    // o changes sign once e passes 0.5, which moves the hinge line to the other edge.
    const float o = e > 0.5f ? -1.0f : 1.0f;
    // The angle rises from 0 at e = 0 to 65 degrees at e = 0.5 and back to 0 at e = 1; e = 0.25
    // gives 32.5 degrees, about 0.567 radians.
    const float phi = o * 65.0f * (1.0f - 2.0f * std::fabs(0.5f - e)) * 3.14f / 180.0f;
    float sine = 0.f, cosine = 1.f;
    sinCosApprox(phi, &sine, &cosine);
    float f[16];
    // Shift by o, rotate about the x axis, apply the perspective and shift back by -o, so the turn
    // hinges on a horizontal line picked by o.
    translation(m_matrix, 0, o);
    identityMatrix4x4(f);
    f[5] = cosine;
    f[6] = sine;
    f[9] = -sine;
    f[10] = cosine;
    multiplyRight(m_matrix, f);
    perspective(f);
    multiplyRight(m_matrix, f);
    translation(f, 0, -o);
    multiplyRight(m_matrix, f);
}
