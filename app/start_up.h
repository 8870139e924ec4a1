#pragma once
// The game's start-up as one table of named steps in their fixed order, each
// with its undo; the game, the in-process window tests and the frame
// benchmark all walk it up, and all walk it down again at shutdown, so the
// three cannot drift apart. Later steps rely on earlier ones.

#include <functional>

#include "app/quendorax.h"

struct StartStep {
    const char* name;
    // 0 when start-up may go on, else the exit code it must end with.
    int (*run)(Quendorax& q);
    // Releases what `run` made, also when it failed part of the way.
    void (*undo)(Quendorax& q);
    // The title picture and the sound are the game's alone: the in-process
    // window tests stop before them.
    bool gameOnly;
};

// How far a walk goes: every step, or those the window tests need.
enum class StartScope { wholeGame, windowTests };

// Runs the steps of `scope` in order and returns 0, or the exit code of the
// first that failed (no later step runs). `timed`, when given, is told each
// step's name and seconds once it has run. Every step that ran, the failed
// one too, is counted in q.startedSteps for the shutdown walk.
int runStartSteps(Quendorax& q, StartScope scope,
                  const std::function<void(const char* name, double seconds)>& timed = nullptr);

// The undos of the steps that ran, in reverse order; afterwards no step
// counts as run.
void runShutdownSteps(Quendorax& q);
