#pragma once

#include <QImage>
#include <QPair>
#include <QSize>
#include <QString>
#include <QVector>

// Rows of the caption sheet for the animated presets: label and picture at three moments each.
// Empty until the animated presets exist.
inline QVector<QVector<QPair<QString, QImage>>> animatedSheetRows(QSize, const QImage &)
{
    return {};
}
