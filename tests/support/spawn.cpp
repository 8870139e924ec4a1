#include "support/spawn.h"

#include <sys/prctl.h>
#include <unistd.h>

// Group set from both sides, so it exists whichever process runs first.
pid_t spawnTiedChild(int deathSignal, int& readFd, const std::function<void(int writeFd)>& child) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        // The child dies with the test, even when the test is killed outright.
        prctl(PR_SET_PDEATHSIG, deathSignal);
        // A test that died before the line above would otherwise never be noticed.
        if (getppid() != parent) _exit(1);
        setpgid(0, 0);
        close(fds[0]);
        child(fds[1]);
        _exit(127);
    }
    close(fds[1]);
    setpgid(pid, pid);
    readFd = fds[0];
    return pid;
}
