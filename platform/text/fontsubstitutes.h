#pragma once

#include <QString>
#include <QVector>

namespace textlayer {

// A family that captions ask for by name and the free, packaged family that stands in for it
// when the machine does not have it.
struct FamilySubstitute
{
    const char *family;
    const char *freeFamily;
};

// The one table of stand-ins; the caption data keep the family names they were written with.
const QVector<FamilySubstitute> &familySubstitutes();

// The free family for `family` (case-insensitive), or `family` itself when it has none.
QString freeFamilyFor(const QString &family);

// Makes Qt's font matching take the stand-in whenever a family of the table is missing; an
// installed family of the same name still wins. Idempotent and thread-safe. The program installs
// it before its first window (the splash), so no text ever shows a fallback family.
void installFamilySubstitutes();

} // namespace textlayer
