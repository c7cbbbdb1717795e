#pragma once

#include <QString>

// The root of every GPU effect: a described class drawing one pixel program named by GUID.
class effect
{
public:
    virtual ~effect() = 0;

    QString name; // "effects builder", "basic render", ...
    QString id;   // braced upper-case GUID of the pixel program
};

inline effect::~effect() = default;
