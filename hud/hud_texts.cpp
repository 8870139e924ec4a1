#include "hud/hud_texts.h"

#include "gfx/options.h"
#include "gfx/clock.h"
#include "hud/messages.h"

namespace {
// The level number the intro shows; there is only one level.
constexpr int levelNumber = 1;

float fpsTime = 0.0f;
float fpsFrames = 0.0f;
double fpsLastCall = 0.0;
double fpsLastReport = 0.0;
}  // namespace

// "LEVEL" first, then the number beside it, then "GET READY" below.
void showLevelIntro() {
    setMessage(-0.035f, 0.01f, "LEVEL", 0.01f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0, 3);
    setMessage(0.025f, 0.01f, std::to_string(levelNumber), 0.01f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0, 1);
    setMessage(-0.0225f, 0.0f, "GET READY", 0.005f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.75, 2);
}

// Status texts share one slot, so the newest always wins.
void showStatus(const std::string& text) {
    setMessage(-0.075f, 0.05f, text, 0.003f, 0.75f, 0.75f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0, 9);
}

// Measures whether or not the line is shown, so switching it on reports at once.
void updateFrameRate() {
    const double now = clockNow();
    fpsTime = static_cast<float>(fpsTime + (now - fpsLastCall));
    fpsFrames += 1.0f;
    if (now >= fpsLastReport + 0.5) {
        const float perFrame = fpsTime / fpsFrames;
        const int milliseconds = static_cast<int>(perFrame * 1000.0f);
        const int framesPerSecond = static_cast<int>(1.0f / perFrame);
        // The line is only put together when shown: the scene pass allocates nothing otherwise.
        if (options.showFrameRate) {
            const std::string line =
                "ms/Frame: " + std::to_string(milliseconds) + ", FPS: " + std::to_string(framesPerSecond);
            setMessage(-0.075f, 0.055f, line, 0.003f, 0.0f, 0.75f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0, 8);
        }
        fpsTime = 0.0f;
        fpsFrames = 0.0f;
        fpsLastReport = now;
    }
    fpsLastCall = now;
}
