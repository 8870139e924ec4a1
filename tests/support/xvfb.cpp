/*
 * Runs a virtual X server as a child process and hands out its display name once clients can
 * connect. startXvfb fills a caller's record in two waits, first for the display number on a
 * descriptor, then for an answer to a probe, and falls back to stopXvfb when either fails.
 * sharedXvfb keeps one such record for the whole process, with the stop hooked to process exit.
 */
#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "support/spawn.h"

namespace {

// Milliseconds left until `deadline`, never negative.
int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    // The cast drops fractions, so 0.9 ms left counts as 0 and poll then returns at once.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Asks the server for its screen through xdpyinfo; true once it answers.
bool serverAnswers(const std::string& display) {
    std::string command = "xdpyinfo -display " + display + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace

// Forks Xvfb with -displayfd and reads the display number it writes when ready.
bool startXvfb(XvfbServer& server, double timeoutSeconds) {
    // The old record is overwritten without being stopped, so a server still held in it must be
    // stopped beforehand.
    server = XvfbServer{};
    int readFd = -1;
    pid_t pid = spawnTiedChild(SIGTERM, readFd, [](int writeFd) {
        int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        std::string fd = std::to_string(writeFd);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
               "-nolisten", "tcp", "-noreset", "+extension", "GLX", static_cast<char*>(nullptr));
    });
    if (pid < 0) return false;
    server.pid = pid;

    // One deadline covers both waits: time spent on the display number is missing from the probing
    // below.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    std::string digits;
    bool complete = false;
    // The number may arrive in pieces, and only the newline ends it: "1" followed by "07\n" gives
    // "107".
    while (!complete) {
        pollfd waitFor{readFd, POLLIN, 0};
        int ready = poll(&waitFor, 1, millisecondsLeft(deadline));
        if (ready <= 0) break;
        char buffer[32];
        ssize_t got = read(readFd, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') complete = true;
            else if (buffer[i] >= '0' && buffer[i] <= '9') digits += buffer[i];
        }
    }
    close(readFd);
    // Digits without a newline are rejected, since they could be the start of a longer number.
    if (!complete || digits.empty()) {
        std::cerr << "Xvfb did not report a display" << std::endl;
        stopXvfb(server);
        return false;
    }
    server.displayNumber = std::atoi(digits.c_str());
    server.display = ":" + digits;
    while (!serverAnswers(server.display)) {
        if (millisecondsLeft(deadline) == 0) {
            std::cerr << "Xvfb on " << server.display << " does not answer" << std::endl;
            stopXvfb(server);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Terminates, then kills if it lingers, and always reaps the child.
void stopXvfb(XvfbServer& server) {
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        // Grace period of 100 polls 20 ms apart, about two seconds.
        for (int i = 0; i < 100; ++i) {
            if (waitpid(server.pid, nullptr, WNOHANG) == server.pid) {
                // Once reaped, the pid may be reused by the system, so it is cleared to keep
                // SIGKILL from reaching another process.
                server.pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (server.pid > 0) {
            kill(server.pid, SIGKILL);
            waitpid(server.pid, nullptr, 0);
        }
    }
    server = XvfbServer{};
}

namespace {
XvfbServer sharedServer;
bool sharedTried = false;

// Registered with atexit, so a failing or aborted test run leaves no server.
void stopSharedXvfb() { stopXvfb(sharedServer); }
}  // namespace

// Starts the shared server once per process and points DISPLAY at it.
XvfbServer* sharedXvfb() {
    if (!sharedTried) {
        // Set before the attempt, so a failed start is not repeated and later calls return nullptr
        // without waiting again.
        sharedTried = true;
        if (startXvfb(sharedServer)) {
            std::atexit(stopSharedXvfb);
            setenv("DISPLAY", sharedServer.display.c_str(), 1);
        }
    }
    return sharedServer.pid > 0 ? &sharedServer : nullptr;
}
