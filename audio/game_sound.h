#pragma once
// The game's sound: the effects loaded at start-up, the events of each frame
// played on voices, and every voice re-placed around the player's eye once
// per frame. Without a device, with a missing or damaged sound file, or after
// an OpenAL error the game goes on silently; standard output never sees it,
// standard error gets one line.

#include "game/sound_events.h"

// Loads data's sounds/ (relative to the working directory) and opens the
// device; what `world` holds then is what later frames are compared with.
// Sound that cannot start stays off for the whole run.
void startGameSound(const World& world);

// Once per frame, after the input step (and after a winning update): plays
// what changed in `world` since the last call, follows the M switch, places
// the voices around its player.
void updateGameSound(const World& world, const FrameSoundFacts& facts);

// Releases the device; the recording backends finish their files here.
void stopGameSound();

// Whether sound is running (a device is open and nothing failed).
bool gameSoundRunning();
