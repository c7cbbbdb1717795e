#pragma once

#include "platform/common/result.h"
#include "platform/text/drawingeffect.h"

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QTextLayout;

namespace textlayer {

// Alignments, numbered as the caption code stores them.
enum TextAlignment { AlignLeading = 0, AlignTrailing = 1, AlignCenter = 2 };
enum ParagraphAlignment { AlignNear = 0, AlignFar = 1, AlignMiddle = 2 };

// Families a format may be made from: the system's, or those of a set of registered font files.
class FontCollection
{
public:
    static FontCollection system();
    explicit FontCollection(const QStringList &families = {}, bool isSystem = false)
        : m_families(families), m_system(isSystem)
    {}
    // The family's name as the collection spells it (case-insensitive search), or empty.
    QString find(const QString &family) const;
    QStringList families() const { return m_families; }
    bool isSystem() const { return m_system; }

private:
    QStringList m_families;
    bool m_system = false;
};

// Family, pixel size, alignments and line spacing of a text.
class TextFormat
{
public:
    TextFormat(const QString &family, float size, const FontCollection &collection);
    plat::Result setTextAlignment(int alignment);
    plat::Result setParagraphAlignment(int alignment);
    // Lines `spacing` apart with the baseline `baseline` below each line's top.
    void setUniformLineSpacing(float spacing, float baseline);

    QString family() const { return m_family; }
    float size() const { return m_size; }
    int textAlignment() const { return m_textAlignment; }
    int paragraphAlignment() const { return m_paragraphAlignment; }
    bool uniformSpacing() const { return m_uniform; }
    float lineSpacing() const { return m_spacing; }
    float baseline() const { return m_baseline; }
    QFont font() const;

private:
    QString m_family;
    float m_size;
    int m_textAlignment = AlignLeading;
    int m_paragraphAlignment = AlignNear;
    bool m_uniform = false;
    float m_spacing = 0.f;
    float m_baseline = 0.f;
};

// A run of glyphs in one font, line, script and drawing effect.
struct GlyphRun
{
    QRawFont font;
    QVector<quint32> glyphs;
    QVector<float> advances;
    QVector<QPointF> offsets;
    QVector<int> clusterMap; // glyph cluster of each glyph (one glyph per cluster here)
    int bidiLevel = 0;
    int textStart = 0;
    int textLength = 0;
};

class TextRenderer
{
public:
    virtual ~TextRenderer() = default;
    virtual plat::Result drawGlyphRun(void *context, float baselineX, float baselineY,
                                      const GlyphRun &run, DrawingEffect *effect) = 0;
};

// A text laid out in a box; ranges may carry a drawing effect.
class TextLayout
{
public:
    TextLayout(const QString &text, const TextFormat &format, float maxWidth, float maxHeight);
    ~TextLayout();
    TextLayout(const TextLayout &) = delete;
    TextLayout &operator=(const TextLayout &) = delete;

    // Attaches `effect` (one reference taken) to [start, start + length), replacing what was there.
    plat::Result setDrawingEffect(DrawingEffect *effect, int start, int length);
    DrawingEffect *drawingEffectAt(int position) const;
    // Hands every glyph run, split at lines, effects, fonts and scripts, to the renderer.
    plat::Result draw(void *context, TextRenderer *renderer, QPointF origin) const;

    QString text() const { return m_text; }
    int lineCount() const;

private:
    QString m_text;
    float m_maxWidth;
    float m_maxHeight;
    std::unique_ptr<QTextLayout> m_layout;
    QVector<DrawingEffect *> m_effects; // per UTF-16 unit, each holding a reference
    float m_top = 0.f;
};

} // namespace textlayer
