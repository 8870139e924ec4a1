#pragma once
// The texts of the head-up display that are not game events: the level
// intro, the status line and the frame-rate line. Each builds its text and
// puts it into its message slot. The two counters and the texts of the
// game's events are shown by the frame loop (app/game_reports.h).

#include <string>

// "LEVEL", the level number and "GET READY"; shown when a level (re)starts.
void showLevelIntro();

// The status line in slot 9 for 3 s; a newer one replaces it at once.
void showStatus(const std::string& text);

// The frame-rate line's measure, carried from one frame to the next.
struct FrameRateMeter {
    float time = 0.0f;    // seconds summed since the last report
    float frames = 0.0f;  // frames since the last report
    double lastCall = 0.0;
    double lastReport = 0.0;
};

// Measures the frame time; every half second reports it in slot 8 when the option is on.
void updateFrameRate(FrameRateMeter& meter);
