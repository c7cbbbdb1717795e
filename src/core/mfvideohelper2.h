#pragma once

#include "platform/common/result.h"
#include "platform/gfx/device.h"
#include "platform/media/mediatypes.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <memory>

class croprender;

// Turns decoded video samples into something the engine draws: a texture of the frame, a
// cropped and scaled draw into a render target, or an image. Also owns the device managers that
// the decoders are given. One thread at a time.
class mfvideohelper2
{
public:
    mfvideohelper2(gfx::Device *device, const QSize &targetSize);
    ~mfvideohelper2();
    mfvideohelper2(const mfvideohelper2 &) = delete;
    mfvideohelper2 &operator=(const mfvideohelper2 &) = delete;

    plat::Result createDX11DeviceManager(plat::media::DeviceManagerPtr *manager);
    plat::Result createDX9DeviceManager(plat::media::DeviceManagerPtr *manager);

    // The frame uploaded into a texture; `valid` is the part holding the picture. The texture of
    // the previous frame is reused when nobody holds its view any more.
    plat::Result textureFromDxgiBuffer(const plat::media::VideoSamplePtr &sample,
                                       const QSize &frameSize,
                                       gfx::Ref<gfx::ShaderResourceView> *out, QRect *valid);
    // Draws the frame (or the normalised source rectangle of it) into the target with the
    // crop pass; `targetRect` is the drawing area in, the covered area out.
    plat::Result render(const plat::media::VideoSamplePtr &sample, gfx::RenderTargetView *target,
                        QRect *targetRect, const QSize &frameSize, QRectF *sourceRect,
                        Qt::AspectRatioMode mode);
    // The frame read back into an image of its valid size; null on failure or when the frame
    // does not fit the target size. Rows bottom-up unless topDown.
    QImage sampleToImage(const plat::media::VideoSamplePtr &sample, const QSize &frameSize,
                         bool topDown);

    // The Direct3D 9 interop self-test: there is no such device here.
    bool checkCompatibility();
    void releaseResources();

    QSize targetSize() const { return m_targetSize; }
    void setTargetSize(const QSize &size);
    void setFlag(int flag) { m_flag = flag; }

private:
    gfx::Ref<gfx::Device> m_device;
    plat::media::DeviceManagerPtr m_dx9Manager;
    plat::media::DeviceManagerPtr m_dxgiManager;
    gfx::Ref<gfx::RenderTargetView> m_imageTarget;
    gfx::Ref<gfx::Texture> m_imageStaging;
    // The last frame's texture and view, refilled by the next frame of the same size.
    gfx::Ref<gfx::Texture> m_copyTexture;
    gfx::Ref<gfx::ShaderResourceView> m_copyView;
    std::shared_ptr<croprender> m_crop;
    QSize m_targetSize;
    int m_flag = 0;
};
