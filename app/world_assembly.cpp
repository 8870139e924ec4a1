// Placeholder until world assembly lands.
#include "app/world_assembly.h"
void assembleWorld() {}
