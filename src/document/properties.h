/*
 * Declares the string keys of the clip and track property hashes as compile-time QLatin1String
 * constants, with the lookups that give a key an integer range, a list of choices, an undo text or
 * a group. Keys compare by their text, so the spelling of each constant is what tells it apart
 * from the others.
 */
#pragma once

#include "document/types.h"

#include <QLatin1String>
#include <QList>
#include <QString>

// Keys of the clip and track property hashes, their ranges, choice lists and undo texts.
namespace ClipProperties {

// N counts the literal's terminating null, so the length passed is N - 1: key("Hue") has N = 4 and
// yields a string of three characters. Because the function is constexpr, each constant below is
// built at compile time.
template <int N> constexpr QLatin1String key(const char (&text)[N])
{
    return QLatin1String(text, N - 1);
}

// Track keys.
inline constexpr QLatin1String Muted = key("Muted");
inline constexpr QLatin1String SubtrackMuted = key("SubtrackMuted");
inline constexpr QLatin1String IsPiP = key("IsPiP");

// Clip keys.
inline constexpr QLatin1String ClipPos = key("ClipPos");
inline constexpr QLatin1String ClipDuration = key("ClipDuration");
inline constexpr QLatin1String PosDurationPair = key("PosDurationPair");
inline constexpr QLatin1String Speed = key("Speed");
inline constexpr QLatin1String LeftTrimSize = key("LeftTrimSize");
inline constexpr QLatin1String RightTrimSize = key("RightTrimSize");
inline constexpr QLatin1String LeftRightTrimSize = key("LeftRightTrimSize");
inline constexpr QLatin1String LeftTransition = key("LeftTransition");
inline constexpr QLatin1String RightTransition = key("RightTransition");
// TransitionPath, Brush, Area, TextDuration and AudioEffects have no entry in the undo text table,
// so undoCommandText warns on them.
inline constexpr QLatin1String TransitionPath = key("TransitionPath");
inline constexpr QLatin1String Contrast = key("Contrast");
inline constexpr QLatin1String Brightness = key("Brightness");
inline constexpr QLatin1String Hue = key("Hue");
inline constexpr QLatin1String Saturation = key("Saturation");
inline constexpr QLatin1String PiP = key("PiP");
inline constexpr QLatin1String CropRect = key("CropRect");
inline constexpr QLatin1String FrameScaleStrategy = key("FrameScaleStrategy");
inline constexpr QLatin1String RotateFlip = key("RotateFlip");
inline constexpr QLatin1String BlurBackground = key("BlurBackground");
inline constexpr QLatin1String Brush = key("Brush");
inline constexpr QLatin1String PiPGeometry = key("PiPGeometry");
inline constexpr QLatin1String Volume = key("Volume");
inline constexpr QLatin1String AudioEffect = key("AudioEffect");
inline constexpr QLatin1String Loop = key("Loop");
inline constexpr QLatin1String DetachedAudio = key("DetachedAudio");
inline constexpr QLatin1String SmartAudioFade = key("SmartAudioFade");
inline constexpr QLatin1String FadeIn = key("FadeIn");
inline constexpr QLatin1String FadeOut = key("FadeOut");
inline constexpr QLatin1String Html = key("Html");
inline constexpr QLatin1String TextPreset = key("TextPreset");
inline constexpr QLatin1String TextPosition = key("TextPosition");
inline constexpr QLatin1String TextSize = key("TextSize");
inline constexpr QLatin1String TextAnimationSpeed = key("TextAnimationSpeed");
inline constexpr QLatin1String TextDuration = key("TextDuration");
inline constexpr QLatin1String TextColor = key("TextColor");
inline constexpr QLatin1String EffectProperties = key("EffectProperties");
inline constexpr QLatin1String Area = key("Area");
inline constexpr QLatin1String MotionEffects = key("MotionEffects");
inline constexpr QLatin1String VideoEffects = key("VideoEffects");
inline constexpr QLatin1String TextEffects = key("TextEffects");
// Differs from AudioEffect only by the trailing s; AudioEffect alone is an audio property and has
// an undo text.
inline constexpr QLatin1String AudioEffects = key("AudioEffects");
inline constexpr QLatin1String LinkedClips = key("LinkedClips");
inline constexpr QLatin1String CustomTitle = key("CustomTitle");
inline constexpr QLatin1String Reverse = key("Reverse");
inline constexpr QLatin1String Autolevels = key("Autolevels");

// Pseudo-keys naming storyboard edits; never stored.
inline constexpr QLatin1String SplitHelper = key("SplitHelper");
inline constexpr QLatin1String DuplicateHelper = key("DuplicateHelper");
inline constexpr QLatin1String AudioSilenceDurationHelper = key("AudioSilenceDurationHelper");

// Minimum, default, maximum, single step and page step of an integer property.
struct ValueRange
{
    // All fields start at zero, which is what valueRange returns for a key it does not know; a
    // maximum of 0 sets such a key apart from the ranged ones, whose maxima are 100, 360 or 400.
    int minimum = 0;
    int defaultValue = 0;
    int maximum = 0;
    int singleStep = 0;
    int pageStep = 0;
};

// Only Brightness, Contrast, Saturation, Hue and Volume get a range that is not all zero.
ValueRange valueRange(const QString &key);

// Each list is in ascending order and holds 1.0; speeds span 0.25 to 4.0, and both text lists span
// 0.5 to 2.0.
QList<double> videoSpeedValues();
QList<double> textAnimationSpeedValues();
QList<double> textSizeValues();

// Text of an undoable change of the key; empty (with a warning) for keys that have none.
QString undoCommandText(const QString &key);

// The timing keys are the two single trims, ClipDuration and Speed; LeftRightTrimSize and ClipPos
// do not count.
bool isTimingProperty(const QString &key);
bool isCropProperty(const QString &key);
bool isPictureProperty(const QString &key);
// Only DetachedAudio, SmartAudioFade and AudioEffect pass; Volume, FadeIn and FadeOut do not.
bool isAudioProperty(const QString &key);

} // namespace ClipProperties
