#pragma once

#include <QString>
#include <QStringList>

// Small media files made by the ffmpeg program from its lavfi sources, generated into the
// build tree on first use and shared by every test (a lock file keeps parallel tests apart).
namespace TestFixtures {

// Names: "clip_h264_aac.mp4" (320x240, 30 fps, 2 s, 440 Hz AAC), "clip_vp8_vorbis.webm",
// "tone_stereo.mp3", "tone.wav", "photo.png" (640x480), "photo.jpg", "ntsc_720p.mp4",
// "framecount.mp4" (64x64, lossless, luma of frame N is 16+3N), "framecount_picture.mp4"
// (128x128 test picture, lossless, the same code in the square (0, 96)-(31, 127)),
// "rotated90.mp4".
QStringList names();

// Absolute path of the fixture, generating it when missing; empty (and a test warning) when
// it cannot be made.
QString path(const QString &name);

// The ffmpeg program the fixtures are made with (also usable by tests as a reference decoder).
QString ffmpegProgram();

// Runs ffmpeg with the arguments (never through a shell); true on exit code 0.
bool runFfmpeg(const QStringList &arguments, QString *errorText = nullptr, int timeoutMs = 120000);

} // namespace TestFixtures
