#pragma once
// When the frame loop runs the game update: at most once per frame and only
// after more than a hundredth of a second, with no catch-up for missed ones.

// True when the update is due; a frame exactly 0.01 s after the last update waits.
inline bool gameUpdateDue(double now, double lastUpdateTime) {
    return now - lastUpdateTime > 0.01;
}
