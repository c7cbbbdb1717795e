/*
 * Resolves shader resource paths of the form ":/name.shader" to pixel programs of the shader
 * catalogue, and caches them per id. getShader strips braces and dashes from the id to build the
 * path. It then calls createPixelShaderFromResource, which rejects the vertex stage, and that in
 * turn calls loadShaderBlob, which parses the path.
 */
#include "core/shadermanager.h"

#include "core/dxcore/shadercatalogue.h"

plat::Result loadShaderBlob(const QString &path, ShaderBlob *out)
{
    if (!out)
        return plat::kPointer;
    *out = ShaderBlob();
    const QString prefix = QStringLiteral(":/"), suffix = QStringLiteral(".shader");
    if (!path.startsWith(prefix) || !path.endsWith(suffix))
        return plat::kNotFound;
    // Example: ":/Abc.shader" has 12 characters, so mid(2, 12 - 2 - 7) yields "Abc".
    const QString name = path.mid(prefix.size(), path.size() - prefix.size() - suffix.size());
    if (name == QLatin1String("Vertex")) {
        out->vertexStage = true;
        return plat::kOk;
    }
    const gfx::PixelProgram *program = shaderCatalogue().findByResourceName(name);
    if (!program)
        return plat::kNotFound;
    out->program = program;
    return plat::kOk;
}

plat::Result createPixelShaderFromResource(gfx::Device *device, const QString &path,
                                           const gfx::PixelProgram **out)
{
    if (!device || !out)
        return plat::kInvalidArg;
    ShaderBlob blob;
    const plat::Result hr = loadShaderBlob(path, &blob);
    if (plat::failed(hr))
        return hr;
    if (!blob.program)
        return plat::kInvalidArg; // the vertex stage is no pixel program
    *out = blob.program;
    return plat::kOk;
}

shadermanager::shadermanager(gfx::Device *device) : m_device(device) {}

shadermanager::~shadermanager() = default;

plat::Result shadermanager::getShader(const QString &id, const gfx::PixelProgram **out)
{
    if (!out)
        return plat::kPointer;
    // A hit returns without touching the device. Only successes are inserted below, so an id that
    // fails is looked up again on every call.
    const auto it = m_cache.constFind(id);
    if (it != m_cache.constEnd()) {
        *out = it.value();
        return plat::kOk;
    }
    QString name = id;
    // Example: the id "{12AB-34CD}" becomes "12AB34CD" and is looked up as ":/12AB34CD.shader".
    name.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
    const gfx::PixelProgram *program = nullptr;
    const plat::Result hr = createPixelShaderFromResource(
        m_device.get(), QStringLiteral(":/") + name + QStringLiteral(".shader"), &program);
    if (plat::failed(hr))
        return hr;
    m_cache.insert(id, program);
    *out = program;
    return plat::kOk;
}
