#include "core/directwrite/earthquake.h"

#include "core/directwrite/textengine.h"
#include "core/dxcore/dxengine.h"
#include "core/dxcore/dxresource.h"
#include "core/dxcore/dxresourcemanager.h"
#include "core/dxcore/effectbuilder.h"
#include "platform/gfx/texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>

namespace {
const QString kDirectionalBlur = QStringLiteral("{7347DF16-EB79-4A89-AECA-4F51AEC6215E}");

// The smallest rectangle holding every pixel of `texture` that is not transparent black; empty
// when there is none.
QRect inkBounds(const gfx::Texture *texture)
{
    int left = texture->width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < texture->height(); ++y) {
        const std::uint32_t *row = texture->row(y);
        int x0 = 0;
        while (x0 < texture->width() && row[x0] == 0u)
            ++x0;
        if (x0 == texture->width())
            continue;
        int x1 = texture->width() - 1;
        while (row[x1] == 0u)
            --x1;
        left = std::min(left, x0);
        right = std::max(right, x1);
        if (top < 0)
            top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A directional blur pass of `amount` pixels reads sixteen taps from 8 amounts before to 7
// after each pixel, each bilinear: where all of them read transparent black it draws the same.
// *ink, the part of `from` that is not transparent, becomes that of `to`.
plat::Result blurPass(dxengine *engine, effectBuilder &builder, dxresource *from, dxresource *to,
                      float angle, float amount, QRect *ink)
{
    builder.setParameterVector({angle, amount, 0.f, 0.f});
    gfx::ShaderResourceView *inputs[] = {from->srv()};
    if (!ink->isEmpty()) {
        const int reach = int(std::ceil(8.0 * std::fabs(double(amount)))) + 2;
        *ink = ink->adjusted(-reach, -reach, reach, reach)
                   .intersected(QRect(0, 0, to->width(), to->height()));
        engine->setScissor(*ink);
    }
    const plat::Result hr = builder.apply(engine, inputs, 1, to->rtv(), true, QRectF());
    engine->setScissor(QRect()); // not left for another draw when this one was refused early
    return hr;
}
} // namespace

earthquake::earthquake()
{
    fontFamily = QStringLiteral("Patrick Hand");
    fontSize = 128;
}

earthquake::~earthquake()
{
    dropKeptPictures();
    if (m_keptText)
        m_keptText->release();
}

void earthquake::buildAnimations()
{
    // the fade-out curve, added: with progress 1 the opacity becomes the curve's value
    TextAnimator fade = fadeOut();
    fade.opacityMode = 0;
    presetAnimators = {fade};
    appendWholeText(fade);
}

void earthquake::blur(dxengine *dx, dxresource *text, dxresource *target, int kind, float amount)
{
    dxresourcemanager *pool = dx->resourceManager();
    const bool sameText = m_keptText && m_keptText->pool() == pool &&
                          m_keptText->sizeInBytes() == text->sizeInBytes() &&
                          std::memcmp(m_keptText->texture()->row(0), text->texture()->row(0),
                                      text->sizeInBytes()) == 0;
    if (!sameText) {
        dropKeptPictures();
        if (m_keptText && m_keptText->pool() != pool) {
            m_keptText->release();
            m_keptText = nullptr;
        }
        if (!m_keptText && plat::failed(pool->getResource(&m_keptText, dxresource::Storage)))
            m_keptText = nullptr;
        if (m_keptText)
            text->copyTo(m_keptText); // before the passes write over the text
    }
    const QString shake =
        QString::number(kind) + QLatin1Char(' ') + QString::number(amount, 'g', 9);
    if (dxresource *kept = m_keptPictures.value(shake)) {
        if (kept->sizeInBytes() == target->sizeInBytes()) {
            kept->copyTo(target);
            return;
        }
    }

    // The text covers a small part of the frame: the passes draw only within its reach.
    QRect ink = inkBounds(text->texture());
    effectBuilder builder(kDirectionalBlur);
    if (kind == 0) {
        blurPass(dx, builder, text, target, 0.f, amount, &ink);
    } else if (kind == 1) {
        blurPass(dx, builder, text, target, 90.f, amount, &ink);
    } else {
        dxresource *second = nullptr;
        if (plat::failed(pool->getResource(&second, dxresource::Default)))
            return;
        blurPass(dx, builder, text, second, 90.f, amount, &ink);
        blurPass(dx, builder, second, text, 0.f, amount, &ink);
        blurPass(dx, builder, text, second, 90.f, amount, &ink);
        blurPass(dx, builder, second, target, 90.f, 1.f, &ink);
        second->release();
    }

    // A block has at most three amounts (its frames' strengths).
    if (!m_keptText || m_keptPictures.size() >= 3)
        return;
    dxresource *keep = nullptr;
    if (plat::succeeded(pool->getResource(&keep, dxresource::Storage)) && keep) {
        target->copyTo(keep);
        m_keptPictures.insert(shake, keep);
    }
}

void earthquake::dropKeptPictures()
{
    for (dxresource *t : qAsConst(m_keptPictures))
        t->release();
    m_keptPictures.clear();
}

plat::Result earthquake::render(textengine *engine, dxresource *target, float time, bool clear)
{
    if (!engine || !engine->engine() || !target)
        return plat::kPointer;
    const int k = frameCounter % 5;
    if (k == 0) {
        frameCounter = 0;
        std::mt19937 mt(m_seed * 2654435761u + m_block++);
        shakeValue = double(mt()) * (1.0 / 4294967296.0);
    }
    ++frameCounter;
    const float d = std::array<float, 5>{0.8f, 1.0f, 0.8f, 0.8f, 0.5f}[std::size_t(k)];
    const double v = shakeValue;
    if (v <= 0.4)
        return texteffect::render(engine, target, time, clear);

    dxengine *dx = engine->engine();
    dxresourcemanager *pool = dx->resourceManager();
    dxresource *first = nullptr;
    plat::Result hr = pool->getResource(&first, dxresource::Default);
    if (plat::failed(hr))
        return hr;
    hr = texteffect::render(engine, first, time, clear);
    if (plat::succeeded(hr)) {
        // The shake of a block of five frames mostly repeats: its passes run once per text and
        // shake.
        if (v < 0.6)
            blur(dx, first, target, 0, float(d * 1.8 * (v - 0.4) / 0.1));
        else if (v < 0.8)
            blur(dx, first, target, 1, float(d * 1.8 * (v - 0.6) / 0.1));
        else
            blur(dx, first, target, 2, float(1.8 * (v - 0.8) / 0.2));
    }
    first->release();
    return hr;
}
