/*
 * Keeps the state of one full-screen pass: a pixel program, two input views, one constant buffer,
 * two sampler address modes, a viewport and a scissor. draw packs this state into a device draw
 * call and then clears the program, inputs, constants and scissor. Samplers and viewport stay
 * until flush or the next setting. exec and drawQuad run init on first use.
 */
#include "core/dxcore/dxbaseengine.h"

#include "core/dxcore/dxlog.h"
#include "core/dxcore/dxtextureutils.h"
#include "core/shadermanager.h"

dxbaseengine::dxbaseengine(gfx::Device *device) : m_device(device) {}

dxbaseengine::~dxbaseengine() = default;

plat::Result dxbaseengine::init()
{
    // The vertex blob must load before the device is checked; on success the vertex block becomes
    // the identity.
    ShaderBlob vertex;
    const plat::Result hr = loadShaderBlob(QStringLiteral(":/Vertex.shader"), &vertex);
    if (plat::failed(hr))
        return hr;
    if (!m_device)
        return plat::kPointer;
    m_matrices = gfx::VertexBlock::identity();
    m_initialized = true;
    return plat::kOk;
}

void dxbaseengine::setSampler(int type)
{
    // Sets the address modes for sampler slots 0 and 1; an unknown type leaves both as they were.
    switch (type) {
    case BorderSampler:
        m_samplers[0] = gfx::AddressMode::Border;
        m_samplers[1] = gfx::AddressMode::Clamp;
        break;
    case MirrorSampler:
        m_samplers[0] = gfx::AddressMode::Mirror;
        m_samplers[1] = gfx::AddressMode::Clamp;
        break;
    case BorderAndMirrorSampler:
        m_samplers[0] = gfx::AddressMode::Border;
        m_samplers[1] = gfx::AddressMode::Mirror;
        break;
    default:
        break;
    }
}

void dxbaseengine::setViewport(const QRectF &pixels)
{
    m_viewport = pixels;
}

void dxbaseengine::setPixelShader(const gfx::PixelProgram *program)
{
    m_program = program;
}

void dxbaseengine::setPixelShaderResources(gfx::ShaderResourceView *const *views, int count,
                                           int firstSlot)
{
    // Only slots 0 and 1 are stored and other slots are skipped; a null array clears the slots in
    // range.
    for (int i = 0; i < count; ++i) {
        const int slot = firstSlot + i;
        if (slot >= 0 && slot < 2)
            m_inputs[slot] = views ? views[i] : nullptr;
    }
}

void dxbaseengine::setPixelConstantBuffers(gfx::Buffer *const *buffers, int count, int firstSlot)
{
    // Only slot 0 exists, and the entry landing there is buffers[-firstSlot]; for example,
    // firstSlot −1 with count 2 takes buffers[1].
    if (firstSlot <= 0 && firstSlot + count > 0)
        m_constants = buffers ? buffers[-firstSlot] : nullptr;
}

plat::Result dxbaseengine::updateConstantBuffer(const void *data, std::size_t bytes,
                                                gfx::Ref<gfx::Buffer> *buffer)
{
    // Sizes must be a nonzero multiple of 16 bytes. The buffer is recreated only when its size
    // differs, and then updated.
    if (!buffer || !data || bytes == 0 || bytes % 16 != 0 || !m_device)
        return plat::kInvalidArg;
    if (!*buffer || (*buffer)->size() != int(bytes)) {
        const plat::Result hr = m_device->createBuffer(int(bytes), buffer);
        if (plat::failed(hr))
            return hr;
    }
    return (*buffer)->update(data, int(bytes));
}

void dxbaseengine::flush()
{
    m_program = nullptr;
    m_inputs[0].reset();
    m_inputs[1].reset();
    m_constants.reset();
    // Unlike draw, flush also returns both samplers to Clamp and clears the viewport.
    m_samplers[0] = m_samplers[1] = gfx::AddressMode::Clamp;
    m_viewport = QRectF();
    m_scissor = QRect();
}

plat::Result dxbaseengine::exec(gfx::RenderTargetView *target, bool clear, const QRectF &viewport,
                                int sampler)
{
    if (!m_initialized) {
        const plat::Result hr = init();
        if (plat::failed(hr))
            return hr;
    }
    setSampler(sampler);
    gfx::TextureDesc desc;
    const plat::Result hr = textureDescOfView(target, &desc);
    if (plat::failed(hr)) {
        qCCritical(lcDxEngine) << "Can't get resource description!!!";
        return hr;
    }
    const double w = desc.width, h = desc.height;
    // The viewport is given as fractions of the target; for example, (0.5, 0, 0.5, 1) on 1920×1080
    // becomes (960, 0, 960, 1080). A null viewport means the whole target.
    setViewport(viewport.isNull() ? QRectF(0, 0, w, h)
                                  : QRectF(viewport.x() * w, viewport.y() * h, viewport.width() * w,
                                           viewport.height() * h));
    return draw(target, clear);
}

plat::Result dxbaseengine::drawQuad(gfx::RenderTargetView *target, bool clear)
{
    if (!m_initialized) {
        const plat::Result hr = init();
        if (plat::failed(hr))
            return hr;
    }
    return draw(target, clear);
}

plat::Result dxbaseengine::draw(gfx::RenderTargetView *target, bool clear)
{
    gfx::DrawCall call;
    call.target = target;
    call.clear = clear;
    call.viewport = m_viewport;
    // When no viewport is set, the whole target is used.
    if (call.viewport.isNull() && target)
        call.viewport = QRectF(0, 0, target->desc().width, target->desc().height);
    call.vertex = m_matrices;
    call.program = m_program;
    call.inputs[0] = m_inputs[0].get();
    call.inputs[1] = m_inputs[1].get();
    call.samplers[0] = m_samplers[0];
    call.samplers[1] = m_samplers[1];
    call.constants = m_constants.get();
    call.scissor = m_scissor;
    const plat::Result hr = m_device ? m_device->draw(call) : plat::kPointer;
    // Nothing of this draw is left bound for the next one.
    m_scissor = QRect();
    m_program = nullptr;
    m_inputs[0].reset();
    m_inputs[1].reset();
    m_constants.reset();
    if (plat::failed(hr))
        qCWarning(lcDxEngine) << "Draw refused:" << plat::resultText(hr);
    return hr;
}
