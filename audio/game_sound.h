#pragma once
// The game's sound: the effects loaded at start-up, the events of each frame
// played on voices, and every voice re-placed around the player's eye once
// per frame. Without a device, with a missing or damaged sound file, or after
// an OpenAL error the game goes on silently; standard output never sees it,
// standard error gets one line.

#include "audio/sound_device.h"
#include "game/sound_events.h"

// One playing sound: what, where, and for a fuse which bomb, for a run loop which mover.
struct Voice {
    bool busy = false;
    SoundEffect effect = SoundEffect::BombLaid;
    SoundPlace place = SoundPlace::Listener;
    glm::vec3 position = glm::vec3(0.0f);
    int bombSlot = -1;
    int mover = -1;
};

// A mover that hums while it moves, heard where it set off. Kept while the
// sound is off too, so switching it on again brings the hum back.
struct RunLoop {
    bool on = false;
    int mover = -1;
    glm::vec3 position = glm::vec3(0.0f);
    uint64_t order = 0;  // when it started, for giving way to newer ones
};

// At most this many movers hum at once; a new one replaces the oldest.
constexpr int runLoopTotal = 4;

// The game's sound system, held by the game's owner: the device with its
// voices, the records the next frame is compared with, and the M switch.
struct GameSound {
    SoundDevice device;
    Voice voices[voiceTotal];
    SoundSnapshot last;
    RunLoop runLoops[runLoopTotal];
    uint64_t runLoopsStarted = 0;
    // Switched by the M key: all sound off or on. Not one of the drawing and
    // game options, since nothing but the sound depends on it.
    bool enabled = true;
    bool running = false;
    bool wasEnabled = true;
    bool reported = false;
};

// Loads data's sounds/ (relative to the working directory) and opens the
// device; what `world` holds then is what later frames are compared with.
// Sound that cannot start stays off for the whole run.
void startGameSound(GameSound& sound, const World& world);

// Once per frame, after the input step (and after a winning update): plays
// what changed in `world` since the last call, follows the M switch, places
// the voices around its player.
void updateGameSound(GameSound& sound, const World& world, const FrameSoundFacts& facts);

// Releases the device; the recording backends finish their files here.
void stopGameSound(GameSound& sound);

// Whether sound is running (a device is open and nothing failed).
bool gameSoundRunning(const GameSound& sound);
