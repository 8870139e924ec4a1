#pragma once
// The texts of the head-up display that are not game events: the level
// intro, the status line and the frame-rate line. Each builds its text and
// puts it into its message slot. The two counters read the game's records
// and live with the game (game/counters.h).

#include <string>

// "LEVEL", the level number and "GET READY"; shown when a level (re)starts.
void showLevelIntro();

// The status line in slot 9 for 3 s; a newer one replaces it at once.
void showStatus(const std::string& text);

// Measures the frame time; every half second reports it in slot 8 when the option is on.
void updateFrameRate();
