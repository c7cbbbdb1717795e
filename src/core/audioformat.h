#pragma once

#include <QtGlobal>

// Description of an audio stream shared by the readers, filter chains, mixer and output. Each
// user sets its own defaults.
struct AudioFormat
{
    quint32 num_channels = 0;
    quint32 channel_mask = 0; // speaker mask: 3 front left and right, 4 front centre
    quint32 bits_per_sample = 0;
    quint32 samples_per_second = 0;
    quint32 block_size = 0; // bytes per sample frame
    quint32 is_float = 0;   // 1 for 32-bit float samples
};

// The default most users start from: stereo float at 48 kHz (block 8), with the given
// bits-per-sample value.
inline AudioFormat stereoFloatFormat(quint32 bitsPerSample)
{
    AudioFormat f;
    f.num_channels = 2;
    f.channel_mask = 3;
    f.bits_per_sample = bitsPerSample;
    f.samples_per_second = 48000;
    f.block_size = 8;
    f.is_float = 1;
    return f;
}
