#pragma once

#include "core/dxcore/effect.h"
#include "platform/gfx/device.h"

#include <QRectF>

class dxengine;

// An effect that draws the program `id` with a block of constants, a progress and a sampler type.
class dxeffect : public effect
{
public:
    dxeffect();
    ~dxeffect() override;
    dxeffect(const dxeffect &) = delete; // params points into the object
    dxeffect &operator=(const dxeffect &) = delete;

    // Binds the program and `count` inputs (slots 0..), uploads the constant block and draws with
    // the engine. When the program cannot be fetched or the constants cannot be set up, nothing
    // is drawn and that failure is returned (and logged).
    virtual plat::Result apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                               gfx::RenderTargetView *target, bool clear, const QRectF &viewport);

    float progress() const { return m_progress; }
    // Stores p only when 0 <= p <= 1.
    void setProgress(float p);
    int samplerType() const { return m_samplerType; }
    void setSamplerType(int type) { m_samplerType = type; }

    const void *params() const { return m_params; }
    int paramsSize() const { return m_paramsSize; }

protected:
    int m_samplerType = 2;
    float m_progress = 0.f;
    const void *m_params = nullptr; // the derived class's block
    int m_paramsSize = 0;           // a multiple of 16
    gfx::Ref<gfx::Buffer> m_constantBuffer;
};
