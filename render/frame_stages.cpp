#include "render/frame_stages.h"

namespace {
// A seam like the clock's: the bench sets it, nothing else does.
void (*frameStageListener)(const char* stage) = nullptr;
}  // namespace

void setFrameStageListener(void (*listener)(const char* stage)) { frameStageListener = listener; }

void markFrameStage(const char* stage) {
    if (frameStageListener) frameStageListener(stage);
}
