/*
 * Supplies the test pictures and a harness that runs one library program on the graphics device
 * and reads the result back. Harness registers the library programs into its catalogue when it is
 * built. draw() looks a program up by guid, uploads up to two pictures as input textures, makes a
 * cleared render target, pads the constants into a buffer, issues one draw call and copies the
 * target back into a QImage. A failed step ends the draw with a null image. The helpers and
 * comparisons work on 32-bit premultiplied images.
 */
#include "programharness.h"

#include "core/dxcore/programs/libraryprograms.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fxtest {

QImage ramp(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(std::min(4 * x, 255), std::min(7 * y, 255), 128, 255));
    return image;
}

QImage ramp2(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba(std::max(252 - 4 * x, 0), std::max(245 - 7 * y, 0), 40, 255));
    return image;
}

QImage flat(int r, int g, int b, int a, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // The channels are taken as given (premultiplied).
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Values are stored as given, with no premultiplication, so callers must pass r, g and b
        // no larger than a for a valid premultiplied pixel.
        std::fill(line, line + w, qRgba(r, g, b, a));
    }
    return image;
}

QImage scene(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(0.6, QColor(250, 200, 120));
    sky.setColorAt(1, QColor(60, 120, 40));
    // The gradient fill covers the whole picture, so no pixel is left uninitialised.
    p.fillRect(image.rect(), sky);
    QRadialGradient sun(w * 0.7, h * 0.35, h * 0.18);
    sun.setColorAt(0, QColor(255, 255, 200));
    sun.setColorAt(1, QColor(255, 140, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(w * 0.7, h * 0.35), h * 0.18, h * 0.18);
    p.setBrush(QColor(200, 30, 60));
    p.drawRect(QRectF(w * 0.1, h * 0.55, w * 0.2, h * 0.3));
    p.setBrush(QColor(20, 160, 90));
    QPainterPath tri;
    tri.moveTo(w * 0.35, h * 0.85);
    tri.lineTo(w * 0.5, h * 0.45);
    tri.lineTo(w * 0.65, h * 0.85);
    tri.closeSubpath();
    p.drawPath(tri);
    // The pen widens with the picture: h = 36 gives 1, and h = 1080 gives 9.
    p.setPen(QPen(Qt::white, std::max(1, h / 120)));
    for (int i = 0; i < 8; ++i)
        p.drawLine(QPointF(0, h * (0.05 + i * 0.06)), QPointF(w * 0.3, h * (0.02 + i * 0.06)));
    p.end();
    return image;
}

Rgba pixel(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
}

int maxDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Both images are read as 32-bit pixels, so they must have a 32-bit format.
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // One channel differing by 3 makes the result at least 3, even if the others match
            // exactly.
            worst = std::max({worst, std::abs(qRed(la[x]) - qRed(lb[x])),
                              std::abs(qGreen(la[x]) - qGreen(lb[x])),
                              std::abs(qBlue(la[x]) - qBlue(lb[x])),
                              std::abs(qAlpha(la[x]) - qAlpha(lb[x]))});
        }
    }
    return worst;
}

Harness::Harness(int threads) : m_device(gfx::Device::create(threads))
{
    // Done once here, so every later draw can find the library programs by guid.
    registerLibraryPrograms(m_catalogue);
}

gfx::Ref<gfx::ShaderResourceView> Harness::upload(const QImage &source)
{
    // Conversion makes the 4-bytes-per-pixel copy below match the texture layout.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    gfx::TextureDesc desc;
    desc.width = image.width();
    desc.height = image.height();
    desc.kind = gfx::TextureKind::Input;
    gfx::Ref<gfx::Texture> texture;
    // Failures return an empty reference, which draw() passes on as a missing input.
    if (plat::failed(m_device->createTexture(desc, &texture)))
        return {};
    gfx::MappedTexture map;
    if (plat::failed(texture->map(gfx::MapMode::WriteDiscard, &map)))
        return {};
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(map.data + std::size_t(y) * map.rowPitch, image.constScanLine(y),
                    std::size_t(image.width()) * 4);
    // Unmapped before the view is made, so the draw reads the finished data.
    texture->unmap();
    gfx::Ref<gfx::ShaderResourceView> view;
    m_device->createShaderResourceView(texture.get(), &view);
    return view;
}

gfx::Ref<gfx::RenderTargetView> Harness::target(int w, int h)
{
    gfx::TextureDesc desc;
    desc.width = w;
    desc.height = h;
    desc.kind = gfx::TextureKind::Default;
    gfx::Ref<gfx::Texture> texture;
    if (plat::failed(m_device->createTexture(desc, &texture)))
        return {};
    gfx::Ref<gfx::RenderTargetView> view;
    m_device->createRenderTargetView(texture.get(), &view);
    // The clear runs only when the view exists; a failed view is returned empty and read() then
    // gives a null image.
    if (view)
        m_device->clearRenderTarget(view.get());
    return view;
}

QImage Harness::read(gfx::RenderTargetView *view)
{
    if (!view)
        return {};
    const gfx::Texture *t = view->texture();
    // The texture is copied as width × 4 bytes per row, so it must hold 32-bit premultiplied
    // pixels.
    QImage image(t->width(), t->height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < t->height(); ++y)
        std::memcpy(image.scanLine(y), t->row(y), std::size_t(t->width()) * 4);
    return image;
}

QImage Harness::draw(const QString &guid, const QImage &a, const QImage &b,
                     const QByteArray &constants, QSize size)
{
    const gfx::PixelProgram *program = m_catalogue.find(guid);
    if (!program)
        return {};
    // An invalid size means the output takes the first picture's size.
    if (!size.isValid())
        size = a.size();
    // A null picture leaves that input slot empty instead of uploading anything.
    gfx::Ref<gfx::ShaderResourceView> ia =
        a.isNull() ? gfx::Ref<gfx::ShaderResourceView>() : upload(a);
    gfx::Ref<gfx::ShaderResourceView> ib =
        b.isNull() ? gfx::Ref<gfx::ShaderResourceView>() : upload(b);
    gfx::Ref<gfx::RenderTargetView> out = target(size.width(), size.height());
    gfx::Ref<gfx::Buffer> buffer;
    if (!constants.isEmpty()) {
        // Rounds up to a multiple of 16 bytes: 20 bytes become 32, and 32 stay 32. With empty
        // constants no buffer is made and call.constants is null.
        const int bytes = (constants.size() + 15) / 16 * 16;
        QByteArray padded = constants;
        padded.append(QByteArray(bytes - constants.size(), '\0'));
        if (plat::failed(m_device->createBuffer(bytes, &buffer)))
            return {};
        buffer->update(padded.constData(), bytes);
    }
    gfx::DrawCall call;
    call.target = out.get();
    call.clear = true;
    call.program = program;
    call.inputs[0] = ia.get();
    call.inputs[1] = ib.get();
    // Slot 0 samples with border addressing and slot 1 with mirror addressing, as the header
    // states for the default sampler type.
    call.samplers[0] = gfx::AddressMode::Border;
    call.samplers[1] = gfx::AddressMode::Mirror;
    call.constants = buffer.get();
    if (plat::failed(m_device->draw(call)))
        return {};
    return read(out.get());
}

} // namespace fxtest
