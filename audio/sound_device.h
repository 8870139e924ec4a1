#pragma once
// The only code that calls OpenAL: one device and context, one buffer per
// effect, a fixed set of voices (sources). Sources are placed relative to the
// listener, who stays at the origin looking down -z, and the distance model
// is off: the game computes listener space and loudness itself
// (game/sound_space.h), so OpenAL only pans and mixes.

#include <string>

#include <glm/glm.hpp>

#include "assets/sound_clip.h"
#include "game/sound_effects.h"

constexpr int voiceTotal = 24;

struct SoundDevice {
    void* device = nullptr;   // ALCdevice
    void* context = nullptr;  // ALCcontext
    unsigned int buffers[soundEffectCount] = {};
    unsigned int sources[voiceTotal] = {};
    bool open = false;
};

// Opens the default device and uploads one clip per effect; false with a
// reason when there is no device or OpenAL reports an error (nothing is left open then).
bool createSoundDevice(SoundDevice& device, const SoundClip (&clips)[soundEffectCount], std::string& reason);

// Stops everything and releases sources, buffers, context and device.
void releaseSoundDevice(SoundDevice& device);

// Starts the effect's buffer on a voice, once or looped.
void startVoice(SoundDevice& device, int voice, SoundEffect effect, bool loop);

// Places a voice in listener space with its loudness and pitch.
void placeVoice(SoundDevice& device, int voice, const glm::vec3& position, float gain, float pitch);

void stopVoice(SoundDevice& device, int voice);

// True while the voice still plays.
bool voicePlaying(SoundDevice& device, int voice);

// True when OpenAL reported an error since the last look.
bool soundDeviceFailed(SoundDevice& device);
