#include "hud/console.h"

// Not built yet: the start-up order keeps its place.
void prepareConsole() {}
