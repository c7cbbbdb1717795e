#pragma once

#include "platform/text/drawingeffect.h"

#include <QVector>

class TextAnimator;

// The drawing effect of a caption range: the animators that cover it, in list order. The
// animators belong to the effect's animation list; the collection only points to them.
class TextAnimationCollection : public textlayer::DrawingEffect
{
public:
    static void create(TextAnimationCollection **out);
    void add(TextAnimator *animator) { m_animators.append(animator); }
    TextAnimator *at(int index) const { return m_animators.value(index); }
    int count() const { return m_animators.size(); }
    void clear() { m_animators.clear(); }

private:
    TextAnimationCollection() = default;
    ~TextAnimationCollection() override = default;
    QVector<TextAnimator *> m_animators;
};
