/*
 * Base defaults: the format from stereoFloatFormat until a reader's open replaces it, and read and
 * seek that succeed doing nothing.
 */
#include "core/iaudioreader.h"

IAudioReader::IAudioReader() : m_format(stereoFloatFormat(16)) {}

IAudioReader::~IAudioReader() = default;

plat::Result IAudioReader::read(int, void *, int, int *)
{
    return plat::kOk;
}

plat::Result IAudioReader::setPosition(qint64)
{
    return plat::kOk;
}
