#pragma once

#include <QString>

class dxengine;
class dxresource;

// What the caption path needs of a rendering context: its engine (texture pool and device),
// its option bits and the named textures kept in each clip's render state. The rendering
// context of the composition implements it.
class TextClipContext
{
public:
    // Option bits: texture images (0x10) and the rendered text (0x20) are kept with the clip.
    enum Options { KeepTextureImages = 0x10, KeepTextTexture = 0x20 };

    virtual ~TextClipContext() = default;

    virtual dxengine *textEngine() const = 0;
    virtual int textOptions() const = 0;
    // The texture stored under `name` in the clip's render state, or null.
    virtual dxresource *clipTexture(const QString &clipUuid, const QString &name) const = 0;
    // Stores `texture` (its pool reference passes to the state) under `name`, creating the clip's
    // state when missing.
    virtual void setClipTexture(const QString &clipUuid, const QString &name,
                                dxresource *texture) = 0;
};
