#pragma once
// A look inside a frame for the frame-time bench: when a listener is set,
// renderScene and the composition call it after each of their stages with
// the stage's name (the bench finishes the GL work there and reads its
// clock). Unset in the game, where a mark costs one test of a pointer.

// Sets the listener; nullptr takes it away.
void setFrameStageListener(void (*listener)(const char* stage));

// Tells the listener, if any, that `stage` is done.
void markFrameStage(const char* stage);
