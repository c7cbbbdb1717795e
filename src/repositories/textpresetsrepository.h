#pragma once

#include "repositories/basemediarepository.h"

// Repository of the built-in text presets; the definitions are read by load().
class TextPresetsRepository : public BaseMediaRepository
{
    Q_OBJECT
public:
    explicit TextPresetsRepository(QObject *parent = nullptr);
};
