#pragma once

#include <QObject>

class QThreadPool;

// Imports media files into the library on a pool of its own or a given one.
class mediaimporter : public QObject
{
    Q_OBJECT

public:
    // A null pool: the importer makes one with max(1, ideal thread count / 2) threads.
    explicit mediaimporter(QThreadPool *pool = nullptr);
    ~mediaimporter() override;

    QThreadPool *threadPool() const { return m_pool; }

private:
    QThreadPool *m_pool = nullptr;
    bool m_ownsPool = false;
};
