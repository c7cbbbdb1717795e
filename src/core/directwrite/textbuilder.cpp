/*
 * Turns a preset id into a new caption object by comparing it with each known animated preset id
 * in turn. The first match decides the class, an unknown id gives null, and nothing here keeps the
 * returned object.
 */
#include "core/directwrite/adventure.h"
#include "core/directwrite/barcode.h"
#include "core/directwrite/blurtext.h"
#include "core/directwrite/earthquake.h"
#include "core/directwrite/strobe.h"
#include "core/directwrite/summer.h"
#include "core/directwrite/texteffect.h"
#include "core/directwrite/vacation.h"
#include "core/text/textpresetids.h"

texteffect *textBuilder::create(const QString &presetUuid)
{
    namespace P = TextPresetIds;
    if (presetUuid == P::Barcode)
        return new barcode;
    if (presetUuid == P::Adventure)
        return new adventure;
    if (presetUuid == P::Strobe)
        return new strobe;
    if (presetUuid == P::Earthquake)
        return new earthquake;
    if (presetUuid == P::Blur)
        return new blurtext;
    if (presetUuid == P::Summer)
        return new summer;
    if (presetUuid == P::Vacation)
        return new vacation;
    return nullptr;
}
