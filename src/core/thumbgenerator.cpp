#include "core/thumbgenerator.h"

ThumbGenerator::ThumbGenerator(gfx::Device *device, QThreadPool *pool, QObject *parent)
    : QObject(parent), m_device(device), m_pool(pool)
{}

ThumbGenerator::~ThumbGenerator() = default;
