#include "repositories/textpresetsrepository.h"

TextPresetsRepository::TextPresetsRepository(QObject *parent) : BaseMediaRepository(parent) {}
