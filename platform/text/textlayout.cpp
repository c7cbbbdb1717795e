#include "platform/text/textlayout.h"

#include "platform/text/fontsubstitutes.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace textlayer {

FontCollection FontCollection::system()
{
    return FontCollection(QFontDatabase().families(), true);
}

QString FontCollection::find(const QString &family) const
{
    for (const QString &f : m_families)
        if (f.compare(family, Qt::CaseInsensitive) == 0)
            return f;
    return QString();
}

TextFormat::TextFormat(const QString &family, float size, const FontCollection &)
    : m_family(family), m_size(size)
{}

plat::Result TextFormat::setTextAlignment(int alignment)
{
    if (alignment < AlignLeading || alignment > AlignCenter)
        return plat::kInvalidArg;
    m_textAlignment = alignment;
    return plat::kOk;
}

plat::Result TextFormat::setParagraphAlignment(int alignment)
{
    if (alignment < AlignNear || alignment > AlignMiddle)
        return plat::kInvalidArg;
    m_paragraphAlignment = alignment;
    return plat::kOk;
}

void TextFormat::setUniformLineSpacing(float spacing, float baseline)
{
    m_uniform = true;
    m_spacing = spacing;
    m_baseline = baseline;
}

QFont TextFormat::font() const
{
    installFamilySubstitutes();
    QFont font(m_family);
    font.setPixelSize(std::max(1, int(std::lround(m_size))));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

TextLayout::TextLayout(const QString &text, const TextFormat &format, float maxWidth,
                       float maxHeight)
    : m_text(text), m_maxWidth(maxWidth), m_maxHeight(maxHeight),
      // line feeds break lines, as paragraph ends do (same length: positions stay valid)
      m_layout(std::make_unique<QTextLayout>(
          QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), format.font())),
      m_effects(text.size(), nullptr)
{
    QTextOption option;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (format.textAlignment() == AlignTrailing)
        horizontal = Qt::AlignRight;
    else if (format.textAlignment() == AlignCenter)
        horizontal = Qt::AlignHCenter;
    option.setAlignment(horizontal);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    qreal y = 0;
    int index = 0;
    for (;;) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(maxWidth);
        if (format.uniformSpacing()) {
            line.setPosition(
                QPointF(0, index * format.lineSpacing() + format.baseline() - line.ascent()));
            y = (index + 1) * format.lineSpacing();
        } else {
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        ++index;
    }
    m_layout->endLayout();
    if (format.paragraphAlignment() == AlignMiddle)
        m_top = float((maxHeight - y) / 2);
    else if (format.paragraphAlignment() == AlignFar)
        m_top = float(maxHeight - y);
}

TextLayout::~TextLayout()
{
    for (DrawingEffect *e : qAsConst(m_effects))
        if (e)
            e->release();
}

int TextLayout::lineCount() const
{
    return m_layout->lineCount();
}

plat::Result TextLayout::setDrawingEffect(DrawingEffect *effect, int start, int length)
{
    if (start < 0 || length < 0)
        return plat::kInvalidArg;
    const int end = std::min(m_text.size(), start + length);
    for (int i = start; i < end; ++i) {
        if (effect)
            effect->addRef();
        if (m_effects[i])
            m_effects[i]->release();
        m_effects[i] = effect;
    }
    return plat::kOk;
}

DrawingEffect *TextLayout::drawingEffectAt(int position) const
{
    return position >= 0 && position < m_effects.size() ? m_effects[position] : nullptr;
}

plat::Result TextLayout::draw(void *context, TextRenderer *renderer, QPointF origin) const
{
    if (!renderer)
        return plat::kPointer;
    for (int l = 0; l < m_layout->lineCount(); ++l) {
        const QTextLine line = m_layout->lineAt(l);
        const int lineEnd = line.textStart() + line.textLength();
        int segment = line.textStart();
        while (segment < lineEnd) {
            DrawingEffect *effect = drawingEffectAt(segment);
            int next = segment + 1;
            while (next < lineEnd && drawingEffectAt(next) == effect)
                ++next;
            const QList<QGlyphRun> runs = line.glyphRuns(segment, next - segment);
            for (const QGlyphRun &qrun : runs) {
                const QVector<quint32> indexes = qrun.glyphIndexes();
                const QVector<QPointF> positions = qrun.positions();
                if (indexes.isEmpty())
                    continue;
                GlyphRun run;
                run.font = qrun.rawFont();
                run.glyphs = indexes;
                const QVector<QPointF> natural = run.font.advancesForGlyphIndexes(indexes);
                run.advances.resize(indexes.size());
                for (int i = 0; i < indexes.size(); ++i)
                    run.advances[i] = i + 1 < indexes.size()
                                          ? float(positions[i + 1].x() - positions[i].x())
                                          : float(natural[i].x());
                run.offsets = QVector<QPointF>(indexes.size());
                run.clusterMap.resize(indexes.size());
                for (int i = 0; i < indexes.size(); ++i)
                    run.clusterMap[i] = i;
                run.textStart = segment;
                run.textLength = next - segment;
                float x = float(origin.x() + positions[0].x());
                if (qrun.isRightToLeft()) {
                    // glyphs in reading order from the right edge, the pen moving leftwards
                    run.bidiLevel = 1;
                    std::reverse(run.glyphs.begin(), run.glyphs.end());
                    std::reverse(run.advances.begin(), run.advances.end());
                    x = float(origin.x() + positions.last().x()) + run.advances.first();
                }
                const float y = float(origin.y() + m_top + positions[0].y());
                renderer->drawGlyphRun(context, x, y, run, effect);
            }
            segment = next;
        }
    }
    return plat::kOk;
}

} // namespace textlayer
