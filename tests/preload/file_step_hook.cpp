// Preloaded into a tool under test (LD_PRELOAD) to stop it between two file
// system steps: every rename, unlink, rmdir, remove, mkdir and fsync it calls
// is one step, counted from 1. Environment:
//   QX_STEP_TRACE=FILE     appends "N call path" for each step to FILE
//   QX_STEP_KILL_AT=N      SIGKILL just before step N, as kill -9 would
//   QX_STEP_PAUSE_AT=N     before step N, creates QX_STEP_PAUSE_FILE and
//                          sleeps 3 s, so a test can act while the tool waits
// Steps are counted the same way in every run of the same tool on the same
// input, which is what lets a test pick a moment by its trace.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long stepCount = 0;

long envNumber(const char* name) {
    const char* value = getenv(name);
    return value ? atol(value) : -1;
}

void appendLine(const char* file, const char* text) {
    const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const ssize_t ignored = write(fd, text, strlen(text));
    (void)ignored;
    close(fd);
}

// Called before each step; may not return.
void step(const char* call, const char* path) {
    ++stepCount;
    if (const char* trace = getenv("QX_STEP_TRACE")) {
        char line[4200];
        snprintf(line, sizeof line, "%ld %s %s\n", stepCount, call, path ? path : "");
        appendLine(trace, line);
    }
    if (stepCount == envNumber("QX_STEP_KILL_AT")) raise(SIGKILL);
    if (stepCount == envNumber("QX_STEP_PAUSE_AT")) {
        if (const char* marker = getenv("QX_STEP_PAUSE_FILE")) appendLine(marker, "paused\n");
        sleep(3);
    }
}

// Only the tool itself is stopped: the programs it starts run unhooked.
__attribute__((constructor)) void hookThisProcessOnly() {
    unsetenv("LD_PRELOAD");
}

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The path an fd refers to, for the trace.
const char* fdPath(int fd, char* buffer, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, buffer, size - 1);
    buffer[n > 0 ? n : 0] = '\0';
    return buffer;
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
    step("rename", to);
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    step("renameat", to);
    return real<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
}

int unlink(const char* path) {
    step("unlink", path);
    return real<int (*)(const char*)>("unlink")(path);
}

int unlinkat(int dir, const char* path, int flags) {
    step("unlinkat", path);
    return real<int (*)(int, const char*, int)>("unlinkat")(dir, path, flags);
}

int rmdir(const char* path) {
    step("rmdir", path);
    return real<int (*)(const char*)>("rmdir")(path);
}

int remove(const char* path) {
    step("remove", path);
    return real<int (*)(const char*)>("remove")(path);
}

int mkdir(const char* path, mode_t mode) {
    step("mkdir", path);
    return real<int (*)(const char*, mode_t)>("mkdir")(path, mode);
}

int fsync(int fd) {
    char path[4096];
    step("fsync", fdPath(fd, path, sizeof path));
    return real<int (*)(int)>("fsync")(fd);
}

}  // extern "C"
