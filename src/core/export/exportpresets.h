#pragma once

#include <QList>
#include <QSize>
#include <QString>

// One frame-size choice of the export dialog.
struct ExportSizePreset
{
    QSize size;
    QString name; // translated ("Enum_ExportSize")
    bool isDefault = false;
};

// One quality choice of the export dialog; quality is what mediaencoder::setQuality takes.
struct ExportQualityPreset
{
    int quality = 0;
    QString name; // translated ("Enum_ExportQuality")
    bool isDefault = false;
};

// Low, Medium, High (default), Ultra.
QList<ExportQualityPreset> exportQualities();

// The sizes offered for a project of the aspect ratio and an output format ("mp4", "webm",
// "mp3"; empty counts as not "webm"), with "Same as screen" for the primary screen.
QList<ExportSizePreset> exportSizes(double aspectRatio, const QString &format);
// The same for a given screen size (invalid: no screen) and system answer.
QList<ExportSizePreset> exportSizesFor(double aspectRatio, const QString &format,
                                       const QSize &screen, bool windows10);
