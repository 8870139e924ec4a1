#include "render/buffers.h"

// Not built yet: the start-up order keeps its place.
void buildLevelArrays() {}

// Not built yet: the start-up order keeps its place.
void buildModelBuffers() {}
