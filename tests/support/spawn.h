#pragma once
// Child processes of the test harness: tied to the test's life, each leading
// its own process group, talking back through a pipe.

#include <sys/types.h>

#include <functional>

// Forks a child in its own process group that gets `deathSignal` when the test
// process dies. `child` runs in it with the pipe's write end and must exec or
// _exit. Returns the child's pid with `readFd` set to the pipe's read end, or
// -1 (nothing left open) when the pipe or the fork failed.
pid_t spawnTiedChild(int deathSignal, int& readFd, const std::function<void(int writeFd)>& child);
