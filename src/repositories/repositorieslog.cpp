/*
 * Defines the two logging categories under their "app." names.
 */
#include "repositories/repositorieslog.h"

Q_LOGGING_CATEGORY(lcRepositories, "app.repositories")
Q_LOGGING_CATEGORY(lcThumbGenerator, "app.thumbgenerator")
