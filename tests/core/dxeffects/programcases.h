#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Every library program with the constants its definitions give it, for the contact sheet and
// the benchmark. Transitions take `progress` as given.
namespace fxtest {

struct ProgramCase
{
    QString name;
    QString guid;
    int inputs = 1;
    bool transition = false;
    bool heavy = false; // many taps per pixel
    QByteArray (*constants)(float progress, int width, int height) = nullptr;
};

const QVector<ProgramCase> &programCases();

} // namespace fxtest
