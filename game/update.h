#pragma once
// The game update: one step of bombs, enemies, items and effects, run by the
// frame loop at most once per frame and at most 100 times per second; and
// the rules that end or restart a game. All of them act on the world given.

struct World;

// Why the player died; each cause has its own lines.
enum class HitCause { Enemy, Bomb };

// The first update's interval starts at `now` (the end of the graphics start-up).
void startUpdateClock(World& world, double now);

// True once when the level intro is due, which it then no longer is.
bool takeLevelIntro(World& world);

// Advances the game by one update; after the winning kill nothing else of it runs.
void updateGame(World& world);

// Moves the enemy far out of the level and counts the kill; the fifth kill wins.
void killEnemy(World& world, int enemyIndex);

// Marks the player dead with the cause's lines and message; the restart follows 2 s later.
void hitPlayer(World& world, HitCause cause);

// Prints the win line and marks the game won; the frame loop shows the win picture and ends.
void winGame(World& world);

// Puts player, enemies and item back to their start values after a death.
void restartLevel(World& world);
