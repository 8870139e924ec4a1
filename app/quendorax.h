#pragma once
// The one owner of everything a running game holds. The entry point makes one
// and hands its parts down as parameters; no library below app/ reaches for
// state of its own, so every reader can follow a frame by its arguments.

struct Quendorax {
    // The game's side: the world the rules run on, and the input memory.

    // The drawing side: the loaded level, its GPU records and the renderer.
};
