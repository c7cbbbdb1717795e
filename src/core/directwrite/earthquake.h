#pragma once

#include "core/directwrite/texteffect.h"

#include <QHash>
#include <QString>
#include <QVector>

class dxengine;

// The "Earthquake" caption preset: a fade-out and a directional-blur shake that changes every
// fifth frame. The shake follows a seed (the clip's identity) and the frame count, so the same
// frames of an export come out the same every time.
class earthquake : public texteffect
{
public:
    earthquake();
    ~earthquake() override;
    void buildAnimations() override;
    plat::Result render(textengine *engine, dxresource *target, float time, bool clear) override;

    void setShakeSeed(quint32 seed) { m_seed = seed; }
    double shake() const { return shakeValue; }

    QVector<TextAnimator> presetAnimators;
    int frameCounter = 0;
    double shakeValue = 0.0;

private:
    // Runs the blur passes of the shake (kind 0 across, 1 up and down, 2 both, and its amount)
    // over the text in `text` into `target`, or copies the picture kept for the same text and
    // shake. `text` may be written over.
    void blur(dxengine *engine, dxresource *text, dxresource *target, int kind, float amount);

    quint32 m_seed = 0;
    quint32 m_block = 0;
    void dropKeptPictures();

    // The text of the last blurred frame and its shaken pictures by shake.
    dxresource *m_keptText = nullptr;
    QHash<QString, dxresource *> m_keptPictures;
};
