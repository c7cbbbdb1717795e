/*
 * Turns bursts of favourite changes in a library model into one write through a freshly made
 * repository. Each favoritesChanged signal marks the saver dirty and restarts the single-shot
 * timer. The timeout, application quit and destruction all go through saveNow, which writes only
 * when dirty.
 */
#include "repositories/favoritessaver.h"

#include "repositories/basemediarepository.h"
#include "repositories/medialibrarymodel.h"

#include <QCoreApplication>

FavoritesSaver::FavoritesSaver(MediaLibraryModel *library, RepositoryFactory makeRepository,
                               int delayMs, QObject *parent)
    : QObject(parent), m_library(library), m_makeRepository(std::move(makeRepository))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &FavoritesSaver::saveNow);
    if (library) {
        connect(library, &MediaLibraryModel::favoritesChanged, this, [this] {
            m_dirty = true;
            m_timer.start();
        });
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &FavoritesSaver::saveNow);
}

FavoritesSaver::~FavoritesSaver()
{
    saveNow();
}

void FavoritesSaver::saveNow()
{
    m_timer.stop();
    if (!m_dirty || !m_library || !m_makeRepository)
        return;
    // Cleared before writing, so a later call, such as destruction after quit, writes nothing more
    // unless favourites change again.
    m_dirty = false;
    if (std::unique_ptr<BaseMediaRepository> repository = m_makeRepository())
        m_library->saveToRepository(repository.get());
}
