// Our own pictures for the built-in definitions, written as SVG by code.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace artwork {

// Transition, motion and text-preset icons, the slides folder icon and the silence clip's icon
// (64 x 64); empty for an unknown name.
QByteArray icon(const QString &name);
// A sticker picture (256 x 256) with its white cut border.
QByteArray sticker(const QString &name);
// The picture of an effect ("filter-sepia", ...): a scene drawn from SVG and processed.
QImage effectPicture(const QString &name);
QImage renderSvg(const QByteArray &svg, const QSize &size);

} // namespace artwork
