/*
 * Builds the caption sheet for the animated text presets. For each preset in a fixed list it
 * creates the effect, sets its text and a warm yellow colour, and draws it with one shared
 * texttest::AnimatedSetup at three moments of its animation. Each drawing is laid over a fresh
 * copy of the given frame and labelled with the title and the moment.
 */
#pragma once

#include "animatedfixture.h"
#include "core/directwrite/earthquake.h"
#include "core/dxcore/effects/libraryeffects.h"
#include "core/text/textpresetids.h"

#include <QImage>
#include <QPainter>
#include <QPair>
#include <QSize>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

// The animated presets, drawn per glyph.
inline QVector<QLatin1String> animatedSheetPresets()
{
    namespace P = TextPresetIds;
    return {P::Barcode, P::Adventure, P::Strobe, P::Earthquake, P::Blur, P::Summer, P::Vacation};
}

// Rows of the caption sheet for the animated presets: each drawn over the frame at three moments
// of its animation, named by `title`.
inline QVector<QVector<QPair<QString, QImage>>>
animatedSheetRows(QSize size, const QImage &frame, const std::function<QString(QString)> &title)
{
    setUpLibraryEffects();
    // The three progress values give one picture early, one near the middle and one close to the
    // end of each preset's animation.
    const float moments[] = {0.15f, 0.45f, 0.97f};
    texttest::AnimatedSetup setup(size, 4);
    QVector<QVector<QPair<QString, QImage>>> rows;
    for (const QLatin1String &uuid : animatedSheetPresets()) {
        const QString name = title(uuid);
        std::unique_ptr<texteffect> effect(textBuilder::create(uuid));
        // Only the earthquake preset takes a seed; pinning it to 7 gives that preset's shake a
        // fixed seed on every run of the sheet.
        if (auto *quake = dynamic_cast<earthquake *>(effect.get()))
            quake->setShakeSeed(7);
        effect->setText(QStringLiteral("%1 caption").arg(name));
        effect->setColor(QColor(255, 230, 140));
        QVector<QPair<QString, QImage>> row;
        for (float t : moments) {
            const QImage caption = setup.draw(*effect, t);
            // The conversion yields a new image, so the caller's frame is never painted on, and
            // each moment starts from the bare frame.
            QImage shown = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&shown);
            painter.drawImage(0, 0, caption);
            painter.end();
            row.append({QStringLiteral("%1 (%2)").arg(name).arg(double(t)), shown});
        }
        rows.append(row);
    }
    return rows;
}
