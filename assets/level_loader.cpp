// Placeholder until the real loader lands: every load fails.
#include "assets/level.h"

void parseLevel(const uint8_t*, size_t, const std::string&, Level& level) { level.failed = true; }
void uploadLevel(Level&) {}
Level loadLevel(const std::string&) { Level level; level.failed = true; return level; }
uint32_t lightmapTextureFor(const Level& level, const BspFace&) { return level.whiteLightmapId; }
