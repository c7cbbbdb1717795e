#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/program.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

// Draws library programs on small pictures with the CPU device, for the effect tests, the
// contact sheet and the benchmark.
namespace fxtest {

// 64 x 36 test pictures, opaque. ramp: (4x, 7y, 128); ramp2: (252 - 4x, 245 - 7y, 40).
QImage ramp(int w = 64, int h = 36);
QImage ramp2(int w = 64, int h = 36);
QImage flat(int r, int g, int b, int a = 255, int w = 64, int h = 36);
// A colourful picture with shapes, for looking at the effects.
QImage scene(int w, int h);

// (r, g, b, a) of a premultiplied pixel, 0..255.
struct Rgba
{
    int r = 0, g = 0, b = 0, a = 0;
};
Rgba pixel(const QImage &image, int x, int y);
// Largest difference of any channel between two pictures of the same size (-1 for a size
// mismatch).
int maxDifference(const QImage &a, const QImage &b);

class Harness
{
public:
    explicit Harness(int threads = 2);

    gfx::Device *device() const { return m_device.get(); }
    const gfx::ProgramCatalogue &catalogue() const { return m_catalogue; }

    // An input texture holding the picture, and its view.
    gfx::Ref<gfx::ShaderResourceView> upload(const QImage &image);
    // A cleared render target of the size, and its view.
    gfx::Ref<gfx::RenderTargetView> target(int w, int h);
    static QImage read(gfx::RenderTargetView *view);

    // Draws program `guid` over a cleared target of the first input's size (or `size`) with
    // the default sampler type (s0 border, s1 mirror) and returns the picture; a null image when
    // the draw fails.
    QImage draw(const QString &guid, const QImage &a, const QImage &b, const QByteArray &constants,
                QSize size = QSize());

private:
    gfx::Ref<gfx::Device> m_device;
    gfx::ProgramCatalogue m_catalogue;
};

} // namespace fxtest
