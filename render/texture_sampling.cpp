#include "render/texture_sampling.h"

// Not built yet: the option keys keep their place.
void applyTextureSampling() {}
