#pragma once

#include "repositories/basemediarepository.h"

// Repository of the built-in transitions; the definitions are read by load().
class TransitionsRepository : public BaseMediaRepository
{
    Q_OBJECT
public:
    explicit TransitionsRepository(QObject *parent = nullptr);
};
