#include "ui/properties/editors/propertyicons.h"

#include <QtGlobal>

// Outside any namespace, as the resource macro asks.
static void initPropertyEditorResources()
{
    Q_INIT_RESOURCE(propertyeditors);
}

namespace PropertyIcons {

void ensureLoaded()
{
    static const bool loaded = (initPropertyEditorResources(), true);
    Q_UNUSED(loaded)
}

} // namespace PropertyIcons
