#include "render/message_drawing.h"

// Not built yet: the scene pass keeps its place.
void drawMessages() {}
