#pragma once

#include "platform/gfx/device.h"

#include <QRect>
#include <QRectF>

// The fixed part of every draw: a quad over the viewport with the vertex block, the engine's
// samplers and the premultiplied-over blend. Bindings live in the engine (not in the device), so
// engines sharing a device never see each other's state.
class dxbaseengine
{
public:
    // 0: border sampler in s0; 1: mirror sampler in s0; 2: border in s0 and mirror in s1.
    enum SamplerType { BorderSampler = 0, MirrorSampler = 1, BorderAndMirrorSampler = 2 };

    explicit dxbaseengine(gfx::Device *device);
    virtual ~dxbaseengine();
    dxbaseengine(const dxbaseengine &) = delete;
    dxbaseengine &operator=(const dxbaseengine &) = delete;

    virtual plat::Result init();

    // Draws the bound program into `target`; `viewport` is normalised (0..1) to the target, a
    // null rect means the whole target. Nothing is drawn (and the failure is returned) when no
    // program is bound or its constants are missing.
    plat::Result exec(gfx::RenderTargetView *target, bool clear, const QRectF &viewport,
                      int sampler);
    // The same draw with the caller's samplers and viewport.
    plat::Result drawQuad(gfx::RenderTargetView *target, bool clear);

    void setSampler(int type);
    void setViewport(const QRectF &pixels);
    // Limits the next draw to `pixels` of its target (see gfx::DrawCall::scissor); every draw
    // forgets it.
    void setScissor(const QRect &pixels) { m_scissor = pixels; }
    void setPixelShader(const gfx::PixelProgram *program);
    void setPixelShaderResources(gfx::ShaderResourceView *const *views, int count, int firstSlot);
    void setPixelConstantBuffers(gfx::Buffer *const *buffers, int count, int firstSlot);
    // Creates the buffer when null (or of another size), then copies `bytes` into it.
    plat::Result updateConstantBuffer(const void *data, std::size_t bytes,
                                      gfx::Ref<gfx::Buffer> *buffer);
    void flush();

    gfx::Device *device() const { return m_device.get(); }

    // The vertex block; effects that move the quad write worldMatrix and aspect before a draw
    // and put them back afterwards.
    float *worldMatrix() { return m_matrices.worldMatrix; }
    const float *worldMatrix() const { return m_matrices.worldMatrix; }
    float aspect() const { return m_matrices.aspect; }
    void setAspect(float aspect) { m_matrices.aspect = aspect; }
    const gfx::VertexBlock &matrixBuffer() const { return m_matrices; }

    bool isInitialized() const { return m_initialized; }

protected:
    gfx::VertexBlock m_matrices = gfx::VertexBlock::identity();

private:
    plat::Result draw(gfx::RenderTargetView *target, bool clear);

    gfx::Ref<gfx::Device> m_device;
    bool m_initialized = false;
    const gfx::PixelProgram *m_program = nullptr;
    gfx::Ref<gfx::ShaderResourceView> m_inputs[2];
    gfx::Ref<gfx::Buffer> m_constants;
    gfx::AddressMode m_samplers[2] = {gfx::AddressMode::Clamp, gfx::AddressMode::Clamp};
    QRectF m_viewport;
    QRect m_scissor;
};
