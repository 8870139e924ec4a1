#pragma once
// The game update: one step of bombs, enemies, items and effects, run by the
// frame loop at most once per frame and at most 100 times per second; and
// the rules that end or restart a game.

// Why the player died; each cause has its own lines.
enum class HitCause { Enemy, Bomb };

// When set, the next frame shows the level intro; the level restart sets it again.
inline bool levelIntroPending = true;

// Clock reading of the previous game update; the update measures its own time step from it.
inline double lastFrameTime = 0.0;

// Set by the fifth kill: the update stops at once and the frame loop shows the win.
inline bool gameWon = false;

// The first update's interval starts at `now` (the end of the graphics start-up).
void startUpdateClock(double now);

// True once when the level intro is due, which it then no longer is.
bool takeLevelIntro();

// Advances the game by one update; after the winning kill nothing else of it runs.
void updateGame();

// Moves the enemy far out of the level and counts the kill; the fifth kill wins.
void killEnemy(int enemyIndex);

// Marks the player dead with the cause's lines and message; the restart follows 2 s later.
void hitPlayer(HitCause cause);

// Prints the win line and marks the game won; the frame loop shows the win picture and ends.
void winGame();

// Puts player, enemies and item back to their start values after a death.
void restartLevel();
