#pragma once
// The rules report what happened (game/game_tick.h); this turns their events
// into what the player sees and reads: message slots, the status line and
// the lines on standard output. Sound follows the records (audio/).

#include "game/game_tick.h"

// What the frame loop keeps of the reports until it acts on them.
struct FrameReports {
    // The next frame shows the level intro; the start and every restart set it.
    bool levelIntroPending = true;
    // An update moved the eye: culling takes the camera's view again.
    bool eyeMoved = false;
};

// Shows and prints each event in the order the rules reported them.
void reportGameEvents(const GameEvents& events, FrameReports& reports);

// True once when the level intro is due, which it then no longer is.
bool takeLevelIntro(FrameReports& reports);

// "%" + bombs lying + "/" + the limit, in slot 4.
void showBombCounter(int lying, int limit);
// "&x" + enemies left, in slot 5.
void showEnemyCounter(int left);
