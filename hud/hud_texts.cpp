#include "hud/hud_texts.h"

#include "gfx/options.h"
#include "gfx/clock.h"
#include "hud/message_styles.h"

namespace {
// The level number the intro shows; there is only one level.
constexpr int levelNumber = 1;
}  // namespace

// "LEVEL" first, then the number beside it, then "GET READY" below.
void showLevelIntro() {
    setMessage("LEVEL", introLevelMessage);
    setMessage(std::to_string(levelNumber), introNumberMessage);
    setMessage("GET READY", introGetReadyMessage);
}

// Status texts share one slot, so the newest always wins.
void showStatus(const std::string& text) {
    setMessage(text, statusMessage);
}

// Measures whether or not the line is shown, so switching it on reports at once.
void updateFrameRate(FrameRateMeter& meter) {
    const double now = clockNow();
    meter.time = static_cast<float>(meter.time + (now - meter.lastCall));
    meter.frames += 1.0f;
    if (now >= meter.lastReport + 0.5) {
        const float perFrame = meter.time / meter.frames;
        const int milliseconds = static_cast<int>(perFrame * 1000.0f);
        const int framesPerSecond = static_cast<int>(1.0f / perFrame);
        // The line is only put together when shown: the scene pass allocates nothing otherwise.
        if (options.showFrameRate) {
            const std::string line =
                "ms/Frame: " + std::to_string(milliseconds) + ", FPS: " + std::to_string(framesPerSecond);
            setMessage(line, frameRateMessage);
        }
        meter.time = 0.0f;
        meter.frames = 0.0f;
        meter.lastReport = now;
    }
    meter.lastCall = now;
}
