#include "hud/console.h"

// Not built yet: the start-up order keeps its place.
int prepareConsole() { return 0; }
