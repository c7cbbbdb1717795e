#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QMap>
#include <QPen>
#include <QSet>
#include <QSize>
#include <QString>

class TextRender;

// Glow of a raster caption preset; drawn when any of the integers is non-zero.
struct TextGlow
{
    int x = 0;
    int y = 0;
    int radius = 0; // pixels at an output 1920 pixels wide
    QColor color;
};

// The style tables of the raster caption presets (font, fill, outline, box, glow, size, capitals)
// and the maker of a configured renderer for one caption. Keys are preset uuids, compared exactly.
class TextRenderFactory
{
public:
    TextRenderFactory();
    virtual ~TextRenderFactory();
    TextRenderFactory(const TextRenderFactory &) = delete;
    TextRenderFactory &operator=(const TextRenderFactory &) = delete;

    // A new renderer owned by the caller.
    TextRender *create(const QString &text, const QString &presetUuid, const QSize &targetSize,
                       int position, float textSize) const;

    QFont font(const QString &presetUuid) const;
    QBrush backgroundBrush(const QString &presetUuid) const;
    QBrush fillBrush(const QString &presetUuid) const;
    QPen outlinePen(const QString &presetUuid) const;
    TextGlow glow(const QString &presetUuid) const;
    double sizeFactor(const QString &presetUuid) const;
    bool isUpperCase(const QString &presetUuid) const;
    int alignment(int position) const;
    double baseSize() const { return 64.0; }

private:
    void buildStyleTables();

    QMap<int, int> alignments;
    QMap<QString, TextGlow> glows;
    QMap<QString, QFont> fonts;
    QMap<QString, QColor> backgrounds;
    QMap<QString, QPen> outlines;
    QMap<QString, QColor> colors;
    QMap<QString, QLinearGradient> gradients;
    QMap<QString, double> sizeFactors;
    QSet<QString> upperCasePresets;
};
