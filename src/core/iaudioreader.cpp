#include "core/iaudioreader.h"

IAudioReader::IAudioReader()
{
    m_format.num_channels = 2;
    m_format.channel_mask = 3;
    m_format.bits_per_sample = 16;
    m_format.samples_per_second = 48000;
    m_format.block_size = 8;
    m_format.is_float = 1;
}

IAudioReader::~IAudioReader() = default;

plat::Result IAudioReader::read(int, void *, int, int *)
{
    return plat::kOk;
}

plat::Result IAudioReader::setPosition(qint64)
{
    return plat::kOk;
}
