#pragma once
// The one clock every part of the game reads, and the one way it waits.
// Tests replace both so game rules run update by update without real waiting.

// Seconds since the window library was initialised (glfwGetTime in the game).
double clockNow();
// Sleeps for the given seconds (std::this_thread::sleep_for in the game).
void sleepSeconds(double seconds);

// Replaces the clock; nullptr restores the real one.
void setClockSource(double (*source)());
// Replaces the sleep; nullptr restores the real one.
void setSleepSource(void (*source)(double));
