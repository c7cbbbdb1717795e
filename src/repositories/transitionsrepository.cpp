#include "repositories/transitionsrepository.h"

TransitionsRepository::TransitionsRepository(QObject *parent) : BaseMediaRepository(parent) {}
