#pragma once

#include "core/dxcore/dxeffect.h"
#include "core/dxcore/shaderlayouts.h"

#include <QVariantHash>

// Property keys of the pan-and-zoom effects.
namespace MotionProperties {
constexpr const char *kMode = "{6C0CE298-5E53-4E8C-A8D6-A7DA64217FBE}";      // 32, 64, 128
constexpr const char *kDirection = "{77B98755-32A2-40C9-8CB1-A70F51215DF3}"; // 1, 2, 4, 8, 16
} // namespace MotionProperties

// The ten pan-and-zoom effects: a zoom about a reference point (mode 32 in, 64 out) or a pan of
// the magnified picture (mode 128), driven by the progress.
class motion : public dxeffect
{
public:
    enum Mode { ZoomIn = 32, ZoomOut = 64, Pan = 128 };

    explicit motion(const QString &shaderId);

    void setProperties(const QVariantHash &properties);
    void setParameters(int mode, int direction, float zoom);
    int mode() const { return m_mode; }
    int direction() const { return m_direction; }
    float zoom() const { return m_zoom; }

    plat::Result apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                       gfx::RenderTargetView *target, bool clear, const QRectF &viewport) override;

    void updateMatrix();
    const MotionParams &block() const { return m_block; }

private:
    float m_zoom = 1.0f;
    int m_direction = 0;
    int m_mode = 0;
    MotionParams m_block{};
};

// A directional motion blur whose length grows with the progress.
class directional : public dxeffect
{
public:
    explicit directional(const QString &shaderId);

    void setProperties(const QVariantHash &properties);
    void setParameters(int mode, int direction, float zoom);
    int mode() const { return m_mode; }

    plat::Result apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                       gfx::RenderTargetView *target, bool clear, const QRectF &viewport) override;

    const DirectionalBlurParams &block() const { return m_block.params; }

private:
    float m_zoom = 1.0f;
    int m_direction = 0;
    int m_mode = 0;
    struct Block
    {
        DirectionalBlurParams params;
        float progress; // not read by the program
        float pad[3];
    } m_block{};
};

// A perspective swing of the whole picture about its left or right edge.
class transformation : public dxeffect
{
public:
    explicit transformation(const QString &shaderId);

    // Draws with the swung quad; the engine's world matrix and aspect are put back afterwards.
    plat::Result apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                       gfx::RenderTargetView *target, bool clear, const QRectF &viewport) override;

    // The block (own matrix) and the world matrix for the current progress.
    void update(float world[16]);
    const float *block() const { return m_block; }

private:
    float m_block[16];
};
