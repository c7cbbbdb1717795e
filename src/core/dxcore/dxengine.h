#pragma once

#include "core/dxcore/dxbaseengine.h"

#include <QSize>

class dxresourcemanager;
class shadermanager;

// The engine of one rendering context: the quad pipeline with its texture pool and shader cache.
class dxengine : public dxbaseengine
{
public:
    static dxengine *create(gfx::Device *device, const QSize &frameSize);
    ~dxengine() override;

    dxresourcemanager *resourceManager() const { return m_resources; }
    shadermanager *shaderManager() const { return m_shaders; }
    void release() {}

private:
    dxengine(gfx::Device *device, const QSize &frameSize);

    shadermanager *m_shaders = nullptr;
    dxresourcemanager *m_resources = nullptr;
};
