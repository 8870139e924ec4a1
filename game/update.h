#pragma once
// Advances the game by one update.
void updateGame();
