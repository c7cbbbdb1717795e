#pragma once

#include <QLoggingCategory>

// Logging of the library models, the repositories and the thumbnail generator.
Q_DECLARE_LOGGING_CATEGORY(lcRepositories)
Q_DECLARE_LOGGING_CATEGORY(lcThumbGenerator)
