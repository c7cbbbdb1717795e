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
#include <memory>

// Rows of the caption sheet for the animated presets: each drawn over the frame at three moments
// of its animation.
inline QVector<QVector<QPair<QString, QImage>>> animatedSheetRows(QSize size, const QImage &frame)
{
    namespace P = TextPresetIds;
    setUpLibraryEffects();
    const struct
    {
        const char *name;
        QLatin1String uuid;
    } presets[] = {{"Barcode", P::Barcode},  {"Adventure", P::Adventure},
                   {"Strobe", P::Strobe},    {"Earthquake", P::Earthquake},
                   {"Blur", P::Blur},        {"Summer", P::Summer},
                   {"Vacation", P::Vacation}};
    const float moments[] = {0.15f, 0.45f, 0.97f};
    texttest::AnimatedSetup setup(size, 4);
    QVector<QVector<QPair<QString, QImage>>> rows;
    for (const auto &p : presets) {
        std::unique_ptr<texteffect> effect(textBuilder::create(p.uuid));
        if (auto *quake = dynamic_cast<earthquake *>(effect.get()))
            quake->setShakeSeed(7);
        effect->setText(QStringLiteral("%1 caption").arg(QLatin1String(p.name)));
        effect->setColor(QColor(255, 230, 140));
        QVector<QPair<QString, QImage>> row;
        for (float t : moments) {
            const QImage caption = setup.draw(*effect, t);
            QImage shown = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&shown);
            painter.drawImage(0, 0, caption);
            painter.end();
            row.append(
                {QStringLiteral("%1 (%2)").arg(QLatin1String(p.name)).arg(double(t)), shown});
        }
        rows.append(row);
    }
    return rows;
}
