/*
 * Builds text-layer bitmaps over textures, plus fonts, formats and layouts for captions. init must
 * run first: it installs family substitutes, makes the device context and loads the caption fonts
 * from the resources. A draw binds a texture with bindTarget, passes it to setTarget, clears it
 * and calls drawLayout, which fills the draw context with the device context, the blur surface
 * from setTargetTexture and this engine.
 */
#include "core/directwrite/textengine.h"

#include "core/directwrite/resourcefontcontext.h"
#include "core/dxcore/dxengine.h"
#include "platform/gfx/texture.h"
#include "platform/text/fontsubstitutes.h"

#include <QFontDatabase>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcTextEngine, "core.textengine")

std::shared_ptr<textlayer::Bitmap> bitmapOf(gfx::Texture *texture)
{
    // The shared reference keeps the texture alive as long as the bitmap. Rows are width × 4
    // bytes, four bytes per pixel, starting at row 0.
    auto keep = std::make_shared<gfx::Ref<gfx::Texture>>(texture);
    return std::make_shared<textlayer::Bitmap>(reinterpret_cast<uchar *>(texture->row(0)),
                                               texture->width(), texture->height(),
                                               texture->width() * 4, keep);
}
} // namespace

textengine::textengine() = default;

textengine::~textengine()
{
    m_fontContext.reset();
    m_blurSurface.reset();
    m_deviceContext.reset();
    delete m_renderer;
}

plat::Result textengine::init(dxengine *engine, float scale)
{
    // Logs the failed step with the result in hex and passes the result back.
    const auto fail = [](const char *step, plat::Result hr) {
        qCWarning(lcTextEngine).noquote()
            << QStringLiteral("%1. HR=0x%2.").arg(QLatin1String(step)).arg(quint32(hr), 0, 16);
        return hr;
    };
    if (!engine)
        return fail("Create device context", plat::kPointer);
    textlayer::installFamilySubstitutes();
    m_deviceContext = std::make_unique<textlayer::DeviceContext>();
    m_fontContext = std::make_unique<ResourceFontContext>();
    const plat::Result hr = m_fontContext->createFontCollection(
        QStringLiteral(":/customFonts/fonts"), &m_resourceFonts);
    if (plat::failed(hr))
        return fail("Create ResourceFontContext instance", hr);
    AnimatedTextRenderer::create(1.0f, &m_renderer);
    m_scale = scale;
    m_dxEngine = engine;
    return plat::kOk;
}

QString textengine::resolveFamily(const QString &family) const
{
    const textlayer::FontCollection system = textlayer::FontCollection::system();
    for (const QString &name : {family, textlayer::freeFamilyFor(family)}) {
        QString found = system.find(name);
        if (found.isEmpty())
            found = m_resourceFonts.find(name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

plat::Result textengine::createTextFormat(const QString &family, float size,
                                          std::unique_ptr<textlayer::TextFormat> *out)
{
    if (!out)
        return plat::kPointer;
    // The size is multiplied by both scale factors; for example, 128 at scale 1.5 and text scale 1
    // gives 192.
    const QString resolved = resolveFamily(family);
    // A family found nowhere keeps its name: the font database then falls back to its default.
    *out = std::make_unique<textlayer::TextFormat>(resolved.isEmpty() ? family : resolved,
                                                   size * m_scale * m_textScale, m_resourceFonts);
    return plat::kOk;
}

plat::Result textengine::createTextLayout(const QString &text, const textlayer::TextFormat &format,
                                          float maxWidth, float maxHeight,
                                          std::unique_ptr<textlayer::TextLayout> *out)
{
    if (!out)
        return plat::kPointer;
    *out = std::make_unique<textlayer::TextLayout>(text, format, maxWidth, maxHeight);
    return plat::kOk;
}

plat::Result textengine::bindTarget(gfx::View *view, std::shared_ptr<textlayer::Bitmap> *out)
{
    if (!out)
        return plat::kPointer;
    if (!view || !view->texture())
        return plat::kInvalidArg;
    *out = bitmapOf(view->texture());
    return plat::kOk;
}

void textengine::setTarget(std::shared_ptr<textlayer::Bitmap> image)
{
    // Grayscale antialiasing is set again with every new target; without a device context the call
    // does nothing.
    if (m_deviceContext) {
        m_deviceContext->setTarget(std::move(image));
        m_deviceContext->setGrayscaleAntialiasing(true);
    }
}

void textengine::clearTarget()
{
    if (!m_deviceContext)
        return;
    m_deviceContext->beginDraw();
    m_deviceContext->clear(Qt::transparent);
    m_deviceContext->endDraw();
}

plat::Result textengine::setTargetTexture(gfx::Texture *texture)
{
    // The old surface is dropped first, so a null texture leaves no surface.
    m_blurSurface.reset();
    if (!texture)
        return plat::kPointer;
    m_blurSurface = bitmapOf(texture);
    return plat::kOk;
}

QSizeF textengine::targetSize() const
{
    // With no surface the size is 0×0, whereas contextSize gives an invalid QSizeF when there is
    // no device context.
    return m_blurSurface ? m_blurSurface->size() : QSizeF(0, 0);
}

QSizeF textengine::contextSize() const
{
    return m_deviceContext ? m_deviceContext->size() : QSizeF();
}

plat::Result textengine::drawLayout(TextDrawContext &context, const textlayer::TextLayout &layout,
                                    QPointF origin, bool clear)
{
    if (!m_deviceContext || !m_renderer)
        return plat::kUnexpected;
    context.deviceContext = m_deviceContext.get();
    context.blurSurface = m_blurSurface;
    context.engine = this;
    m_deviceContext->beginDraw();
    if (clear)
        m_deviceContext->clear(Qt::transparent);
    // The layout is drawn through the animated renderer with the filled context, and the caller
    // gets endDraw's result.
    layout.draw(&context, m_renderer, origin);
    return m_deviceContext->endDraw();
}

// Positions read as a 3×3 grid numbered from 1, row by row. 1, 4 and 7 lead, 3, 6 and 9 trail, and
// any other value, 5 included, is centred.
int textAlignmentForPosition(int position)
{
    switch (position) {
    case 1:
    case 4:
    case 7:
        return textlayer::AlignLeading;
    case 3:
    case 6:
    case 9:
        return textlayer::AlignTrailing;
    default:
        return textlayer::AlignCenter;
    }
}

// These are the rows of the same grid: 1 to 3 go near, 7 to 9 go far, and anything else goes to
// the middle.
int paragraphAlignmentForPosition(int position)
{
    switch (position) {
    case 1:
    case 2:
    case 3:
        return textlayer::AlignNear;
    case 7:
    case 8:
    case 9:
        return textlayer::AlignFar;
    default:
        return textlayer::AlignMiddle;
    }
}
