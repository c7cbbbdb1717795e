/*
 * Runs one thumbnail request on a pool thread. The job enters the shared gate, hands the work to
 * the generator's video, audio-cover or photo routine according to its kind, and then leaves the
 * gate.
 */
#include "core/thumbjob.h"

thumbjob::thumbjob(ThumbGenerator *generator, std::shared_ptr<ThumbGenerator::Gate> gate,
                   const QString &path, qint64 time, const QSize &size, const QString &uuid,
                   int kind, Qt::AspectRatioMode mode)
    : m_generator(generator), m_gate(std::move(gate)), m_path(path), m_time(time), m_size(size),
      m_uuid(uuid), m_kind(kind), m_mode(mode)
{
    setAutoDelete(true);
}

void thumbjob::run()
{
    if (!m_gate->enter())
        return; // the generator is closing: it is not touched any more
    switch (m_kind) {
    case VideoFrame:
        m_generator->runVideo(m_path, m_time, m_uuid);
        m_generator->videoJobDone();
        break;
    case AudioCover:
        m_generator->runAudio(m_path, m_uuid, m_size, m_mode);
        break;
    case Photo:
        m_generator->runPhoto(m_path, m_uuid, m_size, m_mode);
        break;
    // An unknown kind makes no picture and reports the uuid as failed.
    default:
        emit m_generator->failed(m_uuid);
        break;
    }
    // The job leaves only after the generator call has returned, so closeAndWait cannot finish
    // while the job still uses the generator.
    m_gate->leave();
}
