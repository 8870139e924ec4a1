#include "app/win_screen.h"

#include "gfx/clock.h"

namespace {
constexpr double winWait = 3.0;
}  // namespace

// A missing win picture ends the game as a critical error, without the wait.
int showWinScreen(const std::function<int(PictureKind)>& show) {
    const int pictureExit = show ? show(PictureKind::win) : 0;
    if (pictureExit != 0) return pictureExit;
    sleepSeconds(winWait);
    return 0;
}
