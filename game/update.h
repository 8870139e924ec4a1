#pragma once
// The game update: one step of bombs, enemies, items and effects, run by the
// frame loop at most once per frame and at most 100 times per second; and
// the rules that end or restart a game.

#include "render/picture.h"

// Why the player died; each cause has its own lines.
enum class HitCause { Enemy, Bomb };

// How the win shows its picture; tests put a stand-in here so no GL is needed.
inline void (*showPictureFunction)(int kind) = showPicture;

// Advances the game by one update.
void updateGame();

// Moves the enemy far out of the level and counts the kill; the fifth kill wins.
void killEnemy(int enemyIndex);

// Marks the player dead with the cause's lines and message; the restart follows 2 s later.
void hitPlayer(HitCause cause);

// Prints the win line, shows the win picture for 3 s and ends the process with code 0.
[[noreturn]] void winGame();

// Puts player, enemies and item back to their start values after a death.
void restartLevel();
