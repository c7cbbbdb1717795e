/*
 * Defines the engine's logging category, core.dxengine, declared in dxlog.h.
 */
#include "core/dxcore/dxlog.h"

Q_LOGGING_CATEGORY(lcDxEngine, "core.dxengine")
