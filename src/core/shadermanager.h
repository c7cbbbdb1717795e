#pragma once

#include "platform/gfx/device.h"

#include <QHash>
#include <QString>

// What a shader resource name resolves to: a program of the catalogue, or the fixed vertex stage
// (":/Vertex.shader").
struct ShaderBlob
{
    const gfx::PixelProgram *program = nullptr;
    bool vertexStage = false;
};

// ":/<32 hex digits>.shader" or ":/Vertex.shader"; 0x80070490 when there is no such resource.
plat::Result loadShaderBlob(const QString &path, ShaderBlob *out);
plat::Result createPixelShaderFromResource(gfx::Device *device, const QString &path,
                                           const gfx::PixelProgram **out);

// The pixel programs of one engine, fetched by GUID and cached.
class shadermanager
{
public:
    explicit shadermanager(gfx::Device *device);
    ~shadermanager();

    // ":/" + id without "{", "}" and "-" + ".shader"; case is kept. Failures are not cached.
    plat::Result getShader(const QString &id, const gfx::PixelProgram **out);

    int cacheSize() const { return m_cache.size(); }
    bool isCached(const QString &id) const { return m_cache.contains(id); }

private:
    gfx::Ref<gfx::Device> m_device;
    QHash<QString, const gfx::PixelProgram *> m_cache;
};
