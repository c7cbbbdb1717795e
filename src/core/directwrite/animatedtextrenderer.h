#pragma once

#include "platform/text/devicecontext.h"
#include "platform/text/textlayout.h"

#include <QPointF>
#include <QString>
#include <QTransform>
#include <memory>

class TextAnimator;
class textengine;

// What the text effect hands through a layout's draw to the renderer.
struct TextDrawContext
{
    QString text;
    float time = 0.f; // fraction of the animation, 0..1
    textlayer::DeviceContext *deviceContext = nullptr;
    textlayer::SolidBrush *brush = nullptr;
    std::shared_ptr<textlayer::Bitmap> blurSurface;
    textengine *engine = nullptr;
    textlayer::SolidBrush *shadowBrush = nullptr;
    QPointF shadowOffset;
};

// Draws every glyph group of a run with the animations of its range: offset, scale and rotation
// about a pivot, opacity, shadow and blur.
class AnimatedTextRenderer : public textlayer::TextRenderer
{
public:
    static void create(float pixelsPerDip, AnimatedTextRenderer **out);

    plat::Result drawGlyphRun(void *context, float baselineX, float baselineY,
                              const textlayer::GlyphRun &run,
                              textlayer::DrawingEffect *effect) override;
    void applyAnimations(TextAnimator &animator, int time, QPointF pivot, float progress);

    float pixelsPerDip() const { return m_pixelsPerDip; }
    // The working state of the group drawn last, for tests.
    float opacity = 1.f;
    float blur = 0.f;
    QTransform scaleMatrix;
    QTransform translateMatrix;
    QTransform rotateMatrix;

private:
    explicit AnimatedTextRenderer(float pixelsPerDip) : m_pixelsPerDip(pixelsPerDip) {}
    float m_pixelsPerDip;
};

// The animation time in thousandths, truncated towards zero.
int animationTime(float fraction);
