#pragma once
// A look inside a frame for the frame-time bench: when set, renderScene and
// the composition call it after each of their stages with the stage's name
// (the bench finishes the GL work there and reads its clock). Unset in the
// game, where a call costs one test of a pointer.

inline void (*frameStageDone)(const char* stage) = nullptr;

inline void markFrameStage(const char* stage) {
    if (frameStageDone) frameStageDone(stage);
}
