#include "render/depth_of_field.h"

// Not built yet: the start-up order keeps its place.
void initDepthOfField() {}

// Not built yet: the scene pass keeps its place.
void drawDepthOfField() {}
