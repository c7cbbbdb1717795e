#include "core/import/mediaimporter.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>

mediaimporter::mediaimporter(QThreadPool *pool) : m_pool(pool)
{
    if (!m_pool) {
        m_pool = new QThreadPool;
        m_pool->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
        m_ownsPool = true;
    }
}

mediaimporter::~mediaimporter()
{
    if (m_ownsPool) {
        m_pool->waitForDone();
        delete m_pool;
    }
}
