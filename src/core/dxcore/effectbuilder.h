#pragma once

#include "core/dxcore/dxeffect.h"
#include "core/dxcore/shaderlayouts.h"

#include <QVariantHash>
#include <QVector>

// The generic shader effect: an effect's properties become the 144-byte clipProperties1 block.
class effectBuilder : public dxeffect
{
public:
    effectBuilder();
    explicit effectBuilder(const QString &shaderId);

    void setProperties(const QVariantHash &properties, int pass, float time);
    void setIdAndProperties(const QString &id, const QVariantHash &properties, int pass,
                            float time);
    void setParameterVector(const QVector<float> &values);

    plat::Result apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                       gfx::RenderTargetView *target, bool clear, const QRectF &viewport) override;
    void updateTexelStep();

    const ClipProperties1 &block() const { return m_block; }
    const QVector<float> &parameters() const { return m_parameters; }
    int pass() const { return m_pass; }
    int targetWidth() const { return m_targetWidth; }
    int targetHeight() const { return m_targetHeight; }

    // The blur program ("{4DA720E8-...}") is drawn through the Gaussian blur, which lives with the
    // library effects; their set-up installs it here. Without it such a draw is refused
    // (kNotImplemented), never drawn with another program.
    using BlurHandler = plat::Result (*)(dxengine *engine, gfx::ShaderResourceView *input,
                                         gfx::RenderTargetView *target, bool clear,
                                         const QRectF &viewport);
    static void setBlurHandler(BlurHandler handler);
    static BlurHandler blurHandler();

private:
    ClipProperties1 m_block{};
    QVector<float> m_parameters;
    int m_pass = 0;
    int m_targetWidth = 1;
    int m_targetHeight = 1;
};
