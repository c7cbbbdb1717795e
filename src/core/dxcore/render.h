/*
 * Declares the render pass, a dxeffect whose placement and colour settings are held in the members
 * below. Their defaults are centre (0.5, 0.5), scale 1, angle 0, rotation 0, no flips and fit
 * inside. draw takes one source, and drawTwoInputs adds a mask and an opacity. block() and the two
 * aspect accessors expose the computed state read-only, and both aspects start at 1.
 */
#pragma once

#include "core/dxcore/dxeffect.h"
#include "core/dxcore/shaderlayouts.h"

#include <QRect>
#include <QRectF>

// Places a picture on a target: fit or fill, centre, scale, rotation, flips, colour adjustment,
// optionally through a mask (second input).
class render : public dxeffect
{
public:
    render();

    void setTransform(bool fitInside, double x, double y, double scale, double angle);
    void setRotation(int degrees);
    void setFlip(bool horizontal, bool vertical);
    void setScale(double scale);
    void setFitInside(bool fitInside);
    void setBrightness(int v);
    void setContrast(int v);
    void setSaturation(int v);
    void setHue(float degrees);

    plat::Result draw(dxengine *engine, gfx::ShaderResourceView *source,
                      gfx::RenderTargetView *target, bool clear, QRect sourceRect, QRectF viewport);
    plat::Result drawTwoInputs(dxengine *engine, gfx::ShaderResourceView *source,
                               gfx::ShaderResourceView *mask, gfx::RenderTargetView *target,
                               bool clear, QRect sourceRect, QRectF viewport, double opacity);
    // Draws nothing: callers use draw or drawTwoInputs.
    plat::Result apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                       gfx::RenderTargetView *target, bool clear, const QRectF &viewport) override;

    plat::Result updateMatrices(gfx::ShaderResourceView *source, const QRect &sourceRect,
                                gfx::RenderTargetView *target);
    void buildTransform(double x, double y, double s, double theta, bool flipV, bool flipH);

    bool colorAdjustmentActive() const;
    const RenderParams &block() const { return m_block; }
    double targetAspect() const { return m_targetAspect; }
    double sourceAspect() const { return m_sourceAspect; }

private:
    // Has the byte layout of RenderParams: a 3x3 matrix, the source and target aspects, opacity in
    // dummy3, then contrast, brightness, saturation and hue.
    RenderParams m_block{};
    double m_targetAspect = 1.0;
    double m_sourceAspect = 1.0;
    double m_scale = 1.0;
    double m_centerX = 0.5;
    double m_centerY = 0.5;
    double m_angle = 0.0;
    int m_rotation = 0;
    bool m_flipHorizontal = false;
    bool m_flipVertical = false;
    bool m_fitInside = true;
};
