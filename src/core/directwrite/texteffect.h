#pragma once

#include "core/directwrite/textanimator.h"
#include "core/dxcore/effect.h"
#include "platform/common/result.h"
#include "platform/text/devicecontext.h"
#include "platform/text/textlayout.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVector>
#include <memory>

class DocClip;
class dxresource;
class textengine;

// A caption of an animated preset: text, colour, font and animations, laid out once and drawn
// glyph group by glyph group at an animation time into a texture of the output size.
class texteffect : public effect
{
public:
    texteffect();
    ~texteffect() override;

    // `time`: fraction of the animation, 0..1. `target`: a pooled texture of the output size.
    virtual plat::Result render(textengine *engine, dxresource *target, float time, bool clear);
    virtual void buildAnimations() {}

    void setColor(const QColor &colour);
    void setText(const QString &text);
    plat::Result setTextAlignment(int alignment);
    plat::Result setParagraphAlignment(int alignment);

    // For tests: the ranges and animators attached at the last render.
    struct Range
    {
        int start;
        int end;
        QVector<TextAnimator *> animators;
    };
    QVector<Range> attachedRanges() const { return m_ranges; }
    const QVector<TextAnimation> &animationList() const { return animations; }
    QString family() const { return fontFamily; }
    float size() const { return fontSize; }
    QPointF shadow() const { return shadowOffset; }
    const textlayer::TextLayout *textLayout() const { return layout.get(); }

    // The animation time of a caption frame (0..1): time since the clip's content start over the
    // animation duration "TextDuration" (6 s for Blur and Adventure, 4 s for the others when
    // absent) divided by "TextAnimationSpeed" (a speed of 0 or less, or none, counts as 1), at
    // most the content duration. A zero duration gives 1.
    static float animationFraction(const DocClip &clip, qint64 frameTime);

    // Ranges [key, next key) and their animators, from the animation list.
    static QVector<Range> rangesOf(QVector<TextAnimation> &animations);

protected:
    // Appends an animation over the whole text with a copy of `animator` counting its length.
    void appendWholeText(const TextAnimator &animator);
    static TextAnimator fadeOut();
    static TextAnimator reveal();
    // A ramp over the glyphs, eased InBack, whose window arrives at `arrive`, holds until `leave`
    // and is gone again at `gone` (thousandths).
    static TextAnimator flight(int arrive, int leave, int gone);

    float marginX = 20.f;
    float marginY = 20.f;
    QPointF shadowOffset;
    float fontSize = 128.f;
    QColor color{Qt::white};
    QString fontFamily{QStringLiteral("Six Caps")};
    QString text;
    int textAlignment = 2;
    int paragraphAlignment = 2;
    std::unique_ptr<textlayer::TextLayout> layout;
    std::unique_ptr<textlayer::TextFormat> format;
    std::unique_ptr<textlayer::SolidBrush> brush;
    std::unique_ptr<textlayer::SolidBrush> shadowBrush;
    QVector<TextAnimation> animations;

private:
    QVector<Range> m_ranges;
};

// Makes the caption object of an animated preset; null for every other preset.
class textBuilder : public texteffect
{
public:
    static texteffect *create(const QString &presetUuid);
};
