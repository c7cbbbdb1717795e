/*
 * Turns decoded video samples into GPU output for the engine. textureFromDxgiBuffer uploads the
 * sample's image into a texture that it keeps and refills for later frames. render draws that
 * texture into a render target through a croprender pass, or copies straight into the target when
 * the whole target is covered. sampleToImage copies the frame into a staging texture and reads it
 * back into a QImage. The device managers handed to decoders are created on first request and
 * returned again on later calls, and the readback textures are dropped whenever the target size
 * changes.
 */
#include "core/mfvideohelper2.h"

#include "core/dxcore/croprender.h"
#include "core/dxcore/dxtextureutils.h"
#include "core/mfhelper.h"
#include "platform/gfx/texture.h"

#include <QDebug>

mfvideohelper2::mfvideohelper2(gfx::Device *device, const QSize &targetSize)
    : m_device(device), m_targetSize(targetSize)
{
    // Without a device no crop pass exists, and render then fails at once with kFail.
    if (device)
        m_crop = std::make_shared<croprender>(device);
}

mfvideohelper2::~mfvideohelper2()
{
    // releaseResources drops only the frame texture and view; the readback textures and the crop
    // pass are dropped after it.
    releaseResources();
    m_imageTarget.reset();
    m_imageStaging.reset();
    m_crop.reset();
}

plat::Result mfvideohelper2::createDX11DeviceManager(plat::media::DeviceManagerPtr *manager)
{
    if (!manager)
        return plat::kPointer;
    // Created on the first call only. A failed creation leaves the member null, so this call
    // returns kFail and the next one tries again; after that every caller gets the same pointer.
    if (!m_dxgiManager && m_device)
        mfhelper::CreateDXGIManager(&m_dxgiManager);
    *manager = m_dxgiManager;
    return m_dxgiManager ? plat::kOk : plat::kFail;
}

plat::Result mfvideohelper2::createDX9DeviceManager(plat::media::DeviceManagerPtr *manager)
{
    if (!manager)
        return plat::kPointer;
    // Same lazy creation as the DX11 manager, kept in its own member.
    if (!m_dx9Manager && m_device)
        mfhelper::CreateDX9Manager(&m_dx9Manager);
    *manager = m_dx9Manager;
    return m_dx9Manager ? plat::kOk : plat::kFail;
}

plat::Result mfvideohelper2::textureFromDxgiBuffer(const plat::media::VideoSamplePtr &sample,
                                                   const QSize &frameSize,
                                                   gfx::Ref<gfx::ShaderResourceView> *out,
                                                   QRect *valid)
{
    // The uploaded texture takes its size from the sample's image, not from frameSize.
    Q_UNUSED(frameSize);
    if (!out || !sample || !m_device)
        return plat::kInvalidArg;
    const QImage image = sample->image();
    if (image.isNull())
        return plat::kFail;
    // Reused only when this helper holds the last references: a frame still shown elsewhere is
    // never overwritten.
    const bool reusable =
        m_copyView && m_copyView->refCount() == 1 && m_copyTexture->refCount() == 2 &&
        m_copyTexture->width() == image.width() && m_copyTexture->height() == image.height();
    // The texture count of 2 allows m_copyTexture plus one other holder, such as the view. A frame
    // of a new size gets a fresh pair, for example a 1920x1080 frame after a 1280x720 one, and so
    // does a frame whose previous texture is still held.
    if (!reusable) {
        // Released before creating, so a failure below leaves both members empty and the next call
        // creates the pair again.
        m_copyView.reset();
        m_copyTexture.reset();
        gfx::TextureDesc desc;
        desc.width = image.width();
        desc.height = image.height();
        desc.kind = gfx::TextureKind::Input;
        gfx::Ref<gfx::Texture> texture;
        gfx::Ref<gfx::ShaderResourceView> view;
        plat::Result r = m_device->createTexture(desc, &texture);
        if (plat::failed(r))
            return r;
        r = m_device->createShaderResourceView(texture.get(), &view);
        if (plat::failed(r))
            return r;
        m_copyTexture = texture;
        m_copyView = view;
    }
    QRect placed;
    // The placement reported by the upload is not used: valid is always the whole image.
    const plat::Result r =
        uploadImageToMappedTexture(m_device.get(), image, m_copyTexture.get(), &placed, true);
    if (plat::failed(r))
        return r;
    *out = m_copyView;
    if (valid)
        *valid = QRect(0, 0, image.width(), image.height());
    return plat::kOk;
}

plat::Result mfvideohelper2::render(const plat::media::VideoSamplePtr &sample,
                                    gfx::RenderTargetView *target, QRect *targetRect,
                                    const QSize &frameSize, QRectF *sourceRect,
                                    Qt::AspectRatioMode mode)
{
    if (!m_crop)
        return plat::kFail;
    // Normalised coordinates: the whole frame is the unit square.
    const QRectF whole(0, 0, 1, 1);
    // A whole frame of the target's own size: the crop pass would copy it texel for texel, so
    // the picture is made straight in the target.
    gfx::Texture *to = target ? target->texture() : nullptr;
    const QRect full = to ? QRect(0, 0, to->width(), to->height()) : QRect();
    const bool wholeTarget = to && (!sourceRect || *sourceRect == whole) &&
                             (!targetRect || targetRect->isEmpty() || *targetRect == full);
    // First fast path: the sample copies itself row by row into the target using the target's
    // pitch. Any failure falls through to the upload path below.
    if (wholeTarget && sample && sample->size() == full.size() &&
        plat::succeeded(m_device->updateSubresource(
            to, [&](std::uint8_t *data, int pitch) { return sample->copyTo(data, pitch); }))) {
        if (targetRect)
            *targetRect = full;
        return plat::kOk;
    }
    gfx::Ref<gfx::ShaderResourceView> view;
    QRect valid;
    const plat::Result r = textureFromDxgiBuffer(sample, frameSize, &view, &valid);
    if (plat::failed(r) || !view)
        return plat::failed(r) ? r : plat::kFail;
    gfx::Texture *from = view->texture();
    // Second fast path: the uploaded texture matches the target exactly, so a whole-resource copy
    // replaces the draw.
    if (wholeTarget && from && valid == full && from->width() == to->width() &&
        from->height() == to->height() && plat::succeeded(m_device->copyResource(to, from))) {
        if (targetRect)
            *targetRect = full;
        return plat::kOk;
    }
    // General case: croprender scales and places the source rectangle in the target according to
    // the aspect mode, and reports the covered area through targetRect.
    return m_crop->drawNormalized(view.get(), target, sourceRect ? *sourceRect : whole, targetRect,
                                  mode);
}

QImage mfvideohelper2::sampleToImage(const plat::media::VideoSamplePtr &sample,
                                     const QSize &frameSize, bool topDown)
{
    // Readback textures are sized to the target size, so an empty size gives no image.
    if (!m_device || m_targetSize.isEmpty())
        return {};
    // Both textures are made once per target size; setTargetSize drops them.
    if (!m_imageTarget) {
        if (plat::failed(createRenderTexture(m_device.get(), m_targetSize.width(),
                                             m_targetSize.height(), nullptr, nullptr,
                                             &m_imageTarget)))
            return {};
    }
    if (!m_imageStaging) {
        if (plat::failed(createStagingTexture(m_device.get(), m_targetSize.width(),
                                              m_targetSize.height(), &m_imageStaging)))
            return {};
    }
    gfx::Ref<gfx::ShaderResourceView> view;
    QRect valid;
    if (plat::failed(textureFromDxgiBuffer(sample, frameSize, &view, &valid)) || !view)
        return {};
    // The frame is copied to the top-left of the staging texture, which must therefore hold it.
    // For example, a 1920x1080 frame with a 1280x720 target returns a null image.
    if (valid.width() > m_targetSize.width() || valid.height() > m_targetSize.height())
        return {};
    if (plat::failed(
            m_device->copySubresourceRegion(m_imageStaging.get(), 0, 0, view->texture(), &valid)))
        return {};
    // Only the valid region is read back, into an image of exactly its size.
    QImage image(valid.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() ||
        plat::failed(readStagingToImage(m_device.get(), m_imageStaging.get(), &image, topDown)))
        return {};
    return image;
}

bool mfvideohelper2::checkCompatibility()
{
    plat::media::DeviceManagerPtr manager;
    // Both paths return false; the message tells which step was reached.
    if (plat::failed(createDX9DeviceManager(&manager)) || !manager) {
        qWarning() << "Video manager is null!!!";
        return false;
    }
    // No Direct3D 9 device stands behind the manager on this platform.
    qWarning() << "Can't open device handle";
    return false;
}

void mfvideohelper2::releaseResources()
{
    // The Direct3D 9 shared surfaces have no counterpart here; the frame texture is made again
    // by the next frame.
    m_copyView.reset();
    m_copyTexture.reset();
}

void mfvideohelper2::setTargetSize(const QSize &size)
{
    // The same size keeps the textures. Any other size drops them, and sampleToImage makes new
    // ones on its next call.
    if (size == m_targetSize)
        return;
    m_targetSize = size;
    m_imageTarget.reset();
    m_imageStaging.reset();
}
