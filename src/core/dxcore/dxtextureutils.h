#pragma once

#include "platform/gfx/device.h"

#include <QImage>
#include <QRect>

// Moving pixels between QImage and textures, and the texture types made outside the pool.
// Images travel as Format_ARGB32_Premultiplied (other formats are converted first).

plat::Result textureDescOfView(gfx::View *view, gfx::TextureDesc *out);
// Both descriptions, for draws that fit a source into a target.
plat::Result textureDescsOfViews(gfx::View *target, gfx::TextureDesc *targetDesc, gfx::View *source,
                                 gfx::TextureDesc *sourceDesc);
plat::Result textureDesc(gfx::Texture *texture, gfx::TextureDesc *out);

// A render texture (shader input and render target); any of the outputs may be null, not all.
plat::Result createRenderTexture(gfx::Device *device, int width, int height,
                                 gfx::Ref<gfx::Texture> *texture,
                                 gfx::Ref<gfx::ShaderResourceView> *view,
                                 gfx::Ref<gfx::RenderTargetView> *target);
plat::Result createStagingTexture(gfx::Device *device, int width, int height,
                                  gfx::Ref<gfx::Texture> *out);
// A shader-resource view of the view's texture; E_FAIL when that texture cannot be an input.
plat::Result createShaderResourceViewOfView(gfx::Device *device, gfx::View *view,
                                            gfx::Ref<gfx::ShaderResourceView> *out);

// The image centred in the texture (margins zero); `placed` receives where it landed.
plat::Result uploadImageToMappedTexture(gfx::Device *context, const QImage &image,
                                        gfx::Texture *texture, QRect *placed, bool topDown);
// As above into the view's texture, scaling the image to fit first when it does not fill one
// side of the texture.
plat::Result uploadImageToTexture(gfx::Device *context, const QImage &image, gfx::View *view,
                                  QRect *placed, bool topDown);
// The rectangle `rect` of the image into a texture of exactly that size (bottom-up).
plat::Result uploadImageRectToTexture(gfx::Device *context, const QImage &image, const QRect &rect,
                                      gfx::Texture *texture);
// Rows of the staging texture into the image (bottom-up unless topDown); the image keeps its size.
plat::Result readStagingToImage(gfx::Device *context, gfx::Texture *staging, QImage *image,
                                bool topDown);
