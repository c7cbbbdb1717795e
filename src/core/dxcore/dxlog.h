#pragma once

#include <QLoggingCategory>

// Messages of the render engine.
Q_DECLARE_LOGGING_CATEGORY(lcDxEngine)
