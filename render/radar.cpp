#include "render/radar.h"

// Not built yet: the scene pass keeps its place.
void drawRadar() {}
