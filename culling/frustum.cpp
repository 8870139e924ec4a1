#include "culling/frustum.h"

// Not built yet: the start-up order keeps its place.
void updateFrustum() {}
