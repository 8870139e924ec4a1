#pragma once
// The texts of the head-up display that are not game events: the level
// intro, the status line, the frame-rate line and the two counters. Each
// builds its text and puts it into its message slot.

#include <string>

// "LEVEL", the level number and "GET READY"; shown when a level (re)starts.
void showLevelIntro();

// The status line in slot 9 for 3 s; a newer one replaces it at once.
void showStatus(const std::string& text);

// Measures the frame time; every half second reports it in slot 8 when the option is on.
void updateFrameRate();

// "%" + bombs lying + "/" + the limit, in slot 4.
void showBombCounter();

// "&x" + enemies left, in slot 5.
void showEnemyCounter();
