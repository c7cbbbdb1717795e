#pragma once

#include "core/directwrite/animatedtextrenderer.h"
#include "platform/common/result.h"
#include "platform/text/devicecontext.h"
#include "platform/text/textlayout.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <memory>

class dxengine;
class ResourceFontContext;
namespace gfx {
class Texture;
class View;
} // namespace gfx

// The bridge between a rendering context's textures and the text layer: fonts (system first,
// then the caption fonts), formats and layouts, target bitmaps over textures, the animated
// renderer, and the two size factors of captions.
class textengine
{
public:
    textengine();
    ~textengine();
    textengine(const textengine &) = delete;
    textengine &operator=(const textengine &) = delete;

    plat::Result init(dxengine *engine, float scale);
    dxengine *engine() const { return m_dxEngine; }
    float scale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }
    float textScale() const { return m_textScale; }
    void setTextScale(float scale) { m_textScale = scale; }
    int setTextPosition(int) { return 0; }

    plat::Result createTextFormat(const QString &family, float size,
                                  std::unique_ptr<textlayer::TextFormat> *out);
    plat::Result createTextLayout(const QString &text, const textlayer::TextFormat &format,
                                  float maxWidth, float maxHeight,
                                  std::unique_ptr<textlayer::TextLayout> *out);
    plat::Result bindTarget(gfx::View *view, std::shared_ptr<textlayer::Bitmap> *out);
    void setTarget(std::shared_ptr<textlayer::Bitmap> image);
    void clearTarget();
    plat::Result setTargetTexture(gfx::Texture *texture);
    QSizeF targetSize() const;
    QSizeF contextSize() const;
    plat::Result drawLayout(TextDrawContext &context, const textlayer::TextLayout &layout,
                            QPointF origin, bool clear);

    textlayer::DeviceContext *deviceContext() const { return m_deviceContext.get(); }
    const textlayer::FontCollection &resourceFonts() const { return m_resourceFonts; }
    // The family a format of `family` is made with: the machine's, else the caption fonts', else
    // the free stand-in's; empty when none has it.
    QString resolveFamily(const QString &family) const;

private:
    dxengine *m_dxEngine = nullptr;
    float m_textScale = 1.f;
    float m_scale = 1.f;
    AnimatedTextRenderer *m_renderer = nullptr;
    std::unique_ptr<textlayer::DeviceContext> m_deviceContext;
    std::shared_ptr<textlayer::Bitmap> m_blurSurface;
    std::unique_ptr<ResourceFontContext> m_fontContext;
    textlayer::FontCollection m_resourceFonts;
};

int textAlignmentForPosition(int position);
int paragraphAlignmentForPosition(int position);
