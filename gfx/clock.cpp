/*
 * Time reads and waits go through two swappable function pointers, shared by all callers.
 */
#include "gfx/clock.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <thread>

namespace {
double realClock() { return glfwGetTime(); }
void realSleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
// Never null, since the setters swap nullptr for the real function; callers need no check.
double (*clockSource)() = realClock;
void (*sleepSource)(double) = realSleep;
}  // namespace

double clockNow() { return clockSource(); }
void sleepSeconds(double seconds) { sleepSource(seconds); }
void setClockSource(double (*source)()) { clockSource = source ? source : realClock; }
void setSleepSource(void (*source)(double)) { sleepSource = source ? source : realSleep; }
