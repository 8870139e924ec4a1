#pragma once
// A private virtual X server for tests that need a real window or GL context.
// Xvfb picks a free display number itself (-displayfd) and reports it only
// once it accepts connections, so tests never race on a fixed number.

#include <sys/types.h>

#include <string>

struct XvfbServer {
    pid_t pid = -1;
    int displayNumber = -1;
    std::string display;  // ":N", ready for the DISPLAY variable
};

// Starts Xvfb with a 1024x768x24 screen, no TCP. Returns false (and leaves
// the record empty) when it could not start within `timeoutSeconds`.
bool startXvfb(XvfbServer& server, double timeoutSeconds = 20.0);

// Ends the server and waits for it; safe to call on an empty or stopped record.
void stopXvfb(XvfbServer& server);

// The one server a test binary shares between its tests: started on first
// use, stopped at process exit (also when a test fails). Sets DISPLAY.
// Returns nullptr when no server could be started.
XvfbServer* sharedXvfb();
