#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class BaseMediaRepository;
class MediaLibraryModel;

// Writes the favourites of a built-in library back to its file: shortly after they change (one
// write for a burst of changes), and once more when the application quits or the saver goes.
class FavoritesSaver : public QObject
{
    Q_OBJECT
public:
    using RepositoryFactory = std::function<std::unique_ptr<BaseMediaRepository>()>;

    FavoritesSaver(MediaLibraryModel *library, RepositoryFactory makeRepository, int delayMs = 1000,
                   QObject *parent = nullptr);
    ~FavoritesSaver() override;

    bool isDirty() const { return m_dirty; }

public slots:
    // Writes now when something changed since the last write.
    void saveNow();

private:
    QPointer<MediaLibraryModel> m_library;
    RepositoryFactory m_makeRepository;
    QTimer m_timer;
    bool m_dirty = false;
};
