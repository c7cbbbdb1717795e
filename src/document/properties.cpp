/*
 * Defines the lookups behind the ClipProperties keys: integer ranges for a few adjustable keys,
 * fixed lists of choices for speeds and text size, a table of undo texts built on first use, and
 * tests that sort keys into timing, crop, picture and audio groups. Each function compares its
 * argument with the QLatin1String constants, so a key that none of them checks gets the empty or
 * false answer.
 */
#include "document/properties.h"

#include <QDebug>
#include <QHash>

namespace ClipProperties {

ValueRange valueRange(const QString &key)
{
    // The three colour adjustments share one range: Brightness, for example, runs from -100 to
    // 100, starts at 0, steps by 1 and pages by 10.
    if (key == Brightness || key == Contrast || key == Saturation)
        return {-100, 0, 100, 1, 10};
    if (key == Hue)
        return {0, 0, 360, 1, 10};
    // Volume starts at 100 within 0 to 400, a quarter of the way up its range.
    if (key == Volume)
        return {0, 100, 400, 1, 10};
    // Any other key, Speed included, gets a default-constructed range with every field zero.
    return {};
}

QList<double> videoSpeedValues()
{
    return {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
}

QList<double> textAnimationSpeedValues()
{
    return {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
}

QList<double> textSizeValues()
{
    return {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
}

QString undoCommandText(const QString &key)
{
    // Built once, on the first call, as a function-local static; every later call only looks the
    // key up.
    static const QHash<QString, QString> texts = [] {
        QHash<QString, QString> t;
        // Maps several keys to one text, so ClipPos, ClipDuration and PosDurationPair all undo as
        // "Move clip".
        const auto add = [&t](std::initializer_list<QLatin1String> keys, const char *text) {
            for (const QLatin1String &k : keys)
                t.insert(QString(k), QString::fromLatin1(text));
        };
        add({ClipPos, ClipDuration, PosDurationPair}, "Move clip");
        add({Speed}, "Change speed");
        add({LeftTrimSize, RightTrimSize, LeftRightTrimSize}, "Change trim");
        add({LeftTransition, RightTransition}, "Change transition");
        add({Contrast}, "Change contrast");
        add({Brightness}, "Change brightness");
        add({Hue}, "Change hue");
        add({Saturation}, "Change saturation");
        add({PiP, PiPGeometry}, "Change pip");
        add({CropRect, FrameScaleStrategy}, "Change crop");
        add({RotateFlip}, "Change rotate/flip");
        add({BlurBackground}, "Change blur background");
        add({Volume}, "Change volume");
        add({AudioEffect}, "Change audio effect");
        add({Loop}, "Change loop");
        add({DetachedAudio}, "Change keep audio");
        add({SmartAudioFade}, "Change smart audio");
        add({FadeIn}, "Change fade in");
        add({FadeOut}, "Change fade out");
        add({Html, TextEffects}, "Change text");
        add({TextPreset}, "Change text preset");
        add({TextPosition}, "Change text position");
        add({TextSize}, "Change text size");
        add({TextAnimationSpeed}, "Change text animation speed");
        add({TextColor}, "Change text color");
        add({EffectProperties}, "Change effect properties");
        add({MotionEffects}, "Change motion");
        add({VideoEffects}, "Change filter");
        add({LinkedClips}, "Change linked clips");
        add({Reverse}, "Reverse clip");
        add({Autolevels}, "Auto levels");
        add({CustomTitle}, "Change title");
        return t;
    }();
    const auto it = texts.constFind(key);
    if (it != texts.constEnd())
        return it.value();
    // A key with no entry, such as Muted or TransitionPath, logs a warning and yields an empty
    // text.
    qWarning() << "No undo description for property:" << key;
    return QString();
}

bool isTimingProperty(const QString &key)
{
    return key == LeftTrimSize || key == RightTrimSize || key == ClipDuration || key == Speed;
}

bool isCropProperty(const QString &key)
{
    return key == CropRect || key == FrameScaleStrategy || key == BlurBackground ||
           key == RotateFlip;
}

bool isPictureProperty(const QString &key)
{
    // Crop keys count as picture keys too, so CropRect makes both isCropProperty and this test
    // true.
    return key == Contrast || key == Brightness || key == Hue || key == Saturation ||
           key == LeftTransition || key == VideoEffects || key == TextEffects ||
           key == MotionEffects || key == LinkedClips || key == Reverse || key == Autolevels ||
           key == PiPGeometry || isCropProperty(key);
}

bool isAudioProperty(const QString &key)
{
    return key == DetachedAudio || key == SmartAudioFade || key == AudioEffect;
}

} // namespace ClipProperties
