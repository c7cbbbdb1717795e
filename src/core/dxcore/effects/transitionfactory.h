#pragma once

#include "core/dxcore/dxeffect.h"

#include <QString>
#include <cstdint>

// The seven transitions whose constants (and, for the two edge turns, a world matrix for the
// quad) are computed from the progress with easing curves. Outgoing picture in t0, incoming in
// t1.
class transitionFactory : public dxeffect
{
public:
    explicit transitionFactory(const QString &shaderId);

    // True when `id` is one of the seven (exact, case-sensitive).
    bool isSupported() const;
    static bool isSupported(const QString &shaderId);

    plat::Result apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                       gfx::RenderTargetView *target, bool clear, const QRectF &viewport) override;

    // Recomputes matrix, aspect and block from the progress.
    void update();
    void updateLayout();
    void updateElasticFall();
    void updateElasticZoom();
    void updateWarpSimple();
    void updateSpin();
    void updateEdgeSimple();
    void updateEdgeBounce();

    const float *matrix() const { return m_matrix; }
    float matrixAspect() const { return m_aspect; }
    const float *block() const { return m_block; }

    static const char *const kLayout;
    static const char *const kElasticFall;
    static const char *const kElasticZoom;
    static const char *const kWarpSimple;
    static const char *const kSpin180;
    static const char *const kEdgeSimple;
    static const char *const kEdgeBounce;

private:
    void setBlockSize(int bytes);

    float m_matrix[16];
    float m_aspect = 1.0f;
    float m_block[12]; // up to 48 bytes
};
