#pragma once

#include "core/thumbgenerator.h"

#include <QRunnable>
#include <QSize>
#include <QString>
#include <memory>

// One thumbnail request, run on the generator's job pool.
class thumbjob : public QRunnable
{
public:
    enum Kind { VideoFrame = 2, AudioCover = 4, Photo = 32 };

    // `gate` is shared with the generator: a job that starts after the generator began to
    // close does nothing.
    thumbjob(ThumbGenerator *generator, std::shared_ptr<ThumbGenerator::Gate> gate,
             const QString &path, qint64 time, const QSize &size, const QString &uuid, int kind,
             Qt::AspectRatioMode mode);

    void run() override;

private:
    ThumbGenerator *m_generator;
    std::shared_ptr<ThumbGenerator::Gate> m_gate;
    QString m_path;
    qint64 m_time;
    QSize m_size;
    QString m_uuid;
    int m_kind;
    Qt::AspectRatioMode m_mode;
};
