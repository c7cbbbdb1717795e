#pragma once

#include "core/iaudioreader.h"
#include "platform/media/mediatypes.h"

#include <memory>

namespace plat::media {
class SourceReader;
}

// Audio reader on the media layer's source reader: 32-bit float output.
class mfreaderaudio : public IAudioReader
{
public:
    mfreaderaudio();
    ~mfreaderaudio() override;

    plat::Result open(const QString &path) override;
    void close() override;
    plat::Result read(int framesWanted, void *buffer, int bufferBytes, int *framesWritten) override;
    plat::Result setPosition(qint64 ticks) override;

    // Time and duration of the current sample, -1 without one.
    qint64 sampleTime() const;
    qint64 sampleDuration() const;
    // Positions the source reader directly.
    plat::Result seekReader(qint64 ticks);

private:
    plat::Result createMFAudioReader();
    void readFormat();
    plat::Result readNext();

    std::unique_ptr<plat::media::SourceReader> m_reader;
    plat::media::AudioSamplePtr m_sample;
    int m_streamIndex = -1;
    int m_offset = 0; // bytes of the current sample already delivered
};
