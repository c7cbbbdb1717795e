#pragma once

#include "core/dxcore/dxengine.h"
#include "core/dxcore/dxresourcemanager.h"
#include "core/text/textclipcontext.h"
#include "document/docclip.h"
#include "document/properties.h"
#include "platform/gfx/device.h"
#include "repositories/medialibraryitem.h"

#include <QHash>
#include <QImage>
#include <QResource>
#include <QSharedPointer>
#include <cstring>
#include <memory>

// Shared by the caption tests, the caption benchmark and the caption sheet tool.
namespace texttest {

constexpr qint64 kSecond = 10000000;

// The caption fonts and textures as the engine registers them at start.
inline bool registerCaptionResources()
{
#ifdef VVE_TEXT_RESOURCE_DIR
    const QString dir = QStringLiteral(VVE_TEXT_RESOURCE_DIR);
    const bool fonts = QResource::registerResource(dir + QStringLiteral("/fonts.rcc"),
                                                   QStringLiteral("/customFonts"));
    const bool textures =
        QResource::registerResource(dir + QStringLiteral("/textures.rcc"), QStringLiteral("/"));
    return fonts && textures;
#else
    return false;
#endif
}

// A text clip on a track, `html` in the preset `preset`, placed at `position` for `duration`.
inline QSharedPointer<DocClip> textClip(const QString &preset, const QString &html,
                                        qint64 position = 0, qint64 duration = 4 * kSecond,
                                        const QString &uuid = QStringLiteral("{clip-1}"))
{
    MediaLibraryItem item;
    item.type = Enums::TextClip;
    item.uuid = preset;
    auto clip = QSharedPointer<DocClip>::create(Enums::TextClip, QStringLiteral("{track}"), item,
                                                Time(position), Time(duration), uuid);
    clip->setProperty(ClipProperties::Html, html);
    clip->setProperty(ClipProperties::TextPreset, preset);
    return clip;
}

// A rendering context of its own: a device, an engine of the frame size and clip textures.
class Context : public TextClipContext
{
public:
    explicit Context(QSize frame, int options = 0x31, int threads = 2)
        : device(gfx::Device::create(threads)), engine(dxengine::create(device.get(), frame)),
          options(options)
    {}
    ~Context() override
    {
        for (auto &textures : states)
            for (dxresource *t : textures)
                t->release();
    }
    dxengine *textEngine() const override { return engine.get(); }
    int textOptions() const override { return options; }
    dxresource *clipTexture(const QString &clip, const QString &name) const override
    {
        return states.value(clip).value(name);
    }
    void setClipTexture(const QString &clip, const QString &name, dxresource *texture) override
    {
        if (dxresource *old = states[clip].value(name))
            old->release();
        states[clip].insert(name, texture);
    }
    void dropClipStates()
    {
        for (auto &textures : states)
            for (dxresource *t : textures)
                t->release();
        states.clear();
    }

    // A pooled texture holding `image` (scaled to the frame size), for frames.
    dxresource *frame(const QImage &image) const
    {
        dxresource *t = nullptr;
        engine->resourceManager()->getResource(&t, dxresource::Default);
        const QImage img = image.scaled(t->width(), t->height())
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < img.height(); ++y)
            std::memcpy(t->texture()->row(y), img.constScanLine(y), std::size_t(img.width()) * 4);
        return t;
    }
    static QImage image(const dxresource *t)
    {
        QImage img(t->width(), t->height(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < img.height(); ++y)
            std::memcpy(img.scanLine(y), t->texture()->row(y), std::size_t(img.width()) * 4);
        return img;
    }
    int texturesInUse() const
    {
        return engine->resourceManager()->totalCount() - engine->resourceManager()->freeCount();
    }

    gfx::Ref<gfx::Device> device;
    std::unique_ptr<dxengine> engine;
    int options;
    QHash<QString, QHash<QString, dxresource *>> states;
};

// A frame to lay captions on: a dark gradient with a little structure.
inline QImage sampleFrame(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y,
                         qRgb(30 + 60 * x / std::max(1, size.width()),
                              50 + 40 * y / std::max(1, size.height()),
                              90 + ((x / 40 + y / 40) % 2) * 30));
    return img;
}

} // namespace texttest
