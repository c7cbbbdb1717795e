/*
 * Builds the engine of one rendering context: it owns a shader manager and a texture pool for the
 * device, sizes the pool to the frame, and deletes both when destroyed.
 */
#include "core/dxcore/dxengine.h"

#include "core/dxcore/dxresourcemanager.h"
#include "core/shadermanager.h"

dxengine *dxengine::create(gfx::Device *device, const QSize &frameSize)
{
    auto *engine = new dxengine(device, frameSize);
    engine->init(); // a failure is retried by the first exec
    return engine;
}

dxengine::dxengine(gfx::Device *device, const QSize &frameSize)
    : dxbaseengine(device), m_shaders(new shadermanager(device)),
      m_resources(new dxresourcemanager(device))
{
    m_resources->setSize(frameSize.width(), frameSize.height());
}

dxengine::~dxengine()
{
    delete m_shaders;
    delete m_resources;
}
