/*
 * Creates an empty collection, written through out only when out is non-null.
 */
#include "core/directwrite/textanimationcollection.h"

void TextAnimationCollection::create(TextAnimationCollection **out)
{
    if (out)
        *out = new TextAnimationCollection;
}
