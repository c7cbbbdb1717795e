/*
 * Gives the abstract producer interface its out-of-line virtual destructor.
 */
#include "thumbproducer.h"

ThumbProducer::~ThumbProducer() = default;
