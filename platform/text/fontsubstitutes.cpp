#include "platform/text/fontsubstitutes.h"

#include <QFont>
#include <mutex>

namespace textlayer {

const QVector<FamilySubstitute> &familySubstitutes()
{
    // Caption fonts of the animated presets (resource fonts), then the system families that the
    // raster presets and the interface name. Each stand-in comes from a Debian fonts-* package.
    static const QVector<FamilySubstitute> table{
        {"Six Caps", "Roboto Condensed"},        // fonts-roboto-unhinted, in fonts.rcc
        {"Amatic SC", "Tomson Talks"},           // fonts-tomsontalks, in fonts.rcc
        {"Patrick Hand", "Humor Sans"},          // fonts-humor-sans, in fonts.rcc
        {"Permanent Marker", "Yusei Magic"},     // fonts-yusei-magic, in fonts.rcc
        {"Gidugu", "Tomson Talks"},              // fonts-tomsontalks, in fonts.rcc
        {"Comic Sans MS", "Comic Neue"},         // fonts-comic-neue
        {"Arial", "Liberation Sans"},            // fonts-liberation2
        {"Times New Roman", "Liberation Serif"}, // fonts-liberation2
        {"Calibri", "Carlito"},                  // fonts-crosextra-carlito
        {"Constantia", "Caladea"},               // fonts-crosextra-caladea
        {"Garamond", "EB Garamond"},             // fonts-ebgaramond-extra
        {"Georgia", "Gentium Book Plus"},        // fonts-sil-gentiumplus
        {"Sitka Display", "Gentium Plus"},       // fonts-sil-gentiumplus
        {"Verdana", "DejaVu Sans"},              // fonts-dejavu-core
        {"Trebuchet MS", "Open Sans"},           // fonts-open-sans
        {"Impact", "Bebas Neue"},                // fonts-bebas-neue
        {"Kaviva", "Dancing Script"},            // fonts-dancingscript
        // The program's interface faces: one free family, the face chosen by weight.
        {"Segoe UI", "Open Sans"},          // fonts-open-sans
        {"Segoe UI Light", "Open Sans"},    // fonts-open-sans
        {"Segoe UI Semibold", "Open Sans"}, // fonts-open-sans
        {"Tahoma", "Open Sans"},            // fonts-open-sans
    };
    return table;
}

QString freeFamilyFor(const QString &family)
{
    for (const FamilySubstitute &s : familySubstitutes()) {
        if (family.compare(QLatin1String(s.family), Qt::CaseInsensitive) == 0)
            return QLatin1String(s.freeFamily);
    }
    return family;
}

void installFamilySubstitutes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const FamilySubstitute &s : familySubstitutes())
            QFont::insertSubstitution(QLatin1String(s.family), QLatin1String(s.freeFamily));
    });
}

} // namespace textlayer
