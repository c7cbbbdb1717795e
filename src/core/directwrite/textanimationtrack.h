#pragma once

#include <QMap>
#include <QString>

// One keyframed value of a caption animation; times in thousandths of the animation.
class TextAnimationTrack
{
public:
    TextAnimationTrack() = default;
    TextAnimationTrack(float minimum, float maximum, float defaultValue)
        : minimum(minimum), maximum(maximum), defaultValue(defaultValue)
    {}

    float valueAt(int time) const;
    void setKeyframe(int time, float value) { keyframes.insert(time, value); }

    QString name;
    float minimum = 0.f; // stored, not enforced
    float maximum = 1.f;
    float defaultValue = 0.f;
    QMap<int, float> keyframes;
};
