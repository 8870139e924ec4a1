#include "audio/game_sound.h"

#include <cmath>
#include <iostream>
#include <string>

#include "game/sound_space.h"
#include "game/world.h"
#include "gfx/options.h"

namespace {

// The one line standard error gets, whatever goes wrong and however often.
void reportSilence(GameSound& sound, const std::string& reason) {
    if (sound.reported) return;
    sound.reported = true;
    std::cerr << "Quendorax plays without sound: " << reason << "." << std::endl;
}

void silence(GameSound& sound, const std::string& reason) {
    releaseSoundDevice(sound.device);
    sound.running = false;
    for (Voice& voice : sound.voices) voice = Voice{};
    reportSilence(sound, reason);
}

// A burning fuse ticks faster as it nears its blast: its pitch runs from 1 to 2.
float fusePitch(GameSound& sound, int slot) {
    if (slot < 0 || slot >= bombSlotTotal) return 1.0f;
    const double burnt = sound.last.bombs[slot].timer / 5.0;
    return 1.0f + static_cast<float>(std::fmin(1.0, std::fmax(0.0, burnt)));
}

// Listener sounds sit at the eye; world sounds fall off with distance.
void place(GameSound& sound, int index, const glm::mat4& listener) {
    const Voice& voice = sound.voices[index];
    const float pitch = voice.effect == SoundEffect::Fuse ? fusePitch(sound, voice.bombSlot) : 1.0f;
    if (voice.place == SoundPlace::Listener) {
        placeVoice(sound.device, index, glm::vec3(0.0f), 1.0f, pitch);
        return;
    }
    const glm::vec3 heard = listenerSpace(listener, voice.position);
    placeVoice(sound.device, index, heard, distanceGain(soundReach(voice.effect), glm::length(heard)), pitch);
}

void stopFuse(GameSound& sound, int slot) {
    for (int v = 0; v < voiceTotal; ++v) {
        Voice& voice = sound.voices[v];
        if (voice.busy && voice.effect == SoundEffect::Fuse && voice.bombSlot == slot) {
            stopVoice(sound.device, v);
            voice = Voice{};
        }
    }
}

// A sound out of earshot is not started at all; with every voice busy the newest waits out.
void play(GameSound& sound, const SoundEvent& event, const glm::mat4& listener) {
    if (event.action == SoundAction::StopLoop) {
        stopFuse(sound, event.bombSlot);
        return;
    }
    if (event.place == SoundPlace::World && event.action == SoundAction::Play &&
        distanceGain(soundReach(event.effect), glm::length(listenerSpace(listener, event.position))) <= 0.0f)
        return;
    for (int v = 0; v < voiceTotal; ++v) {
        Voice& voice = sound.voices[v];
        if (voice.busy) continue;
        voice = {true, event.effect, event.place, event.position, event.bombSlot};
        place(sound, v, listener);
        startVoice(sound.device, v, event.effect, event.action == SoundAction::StartLoop);
        return;
    }
}

void playAll(GameSound& sound, const SoundEvents& events, const glm::mat4& listener) {
    for (int i = 0; i < events.count; ++i) play(sound, events.items[i], listener);
}

void stopAll(GameSound& sound) {
    for (int v = 0; v < voiceTotal; ++v) {
        stopVoice(sound.device, v);
        sound.voices[v] = Voice{};
    }
}

}  // namespace

void startGameSound(GameSound& sound, const World& world) {
    SoundClip clips[soundEffectCount];
    for (int i = 0; i < soundEffectCount; ++i) {
        const std::string path = std::string("sounds/") + soundFileName(static_cast<SoundEffect>(i));
        clips[i] = loadSoundClip(path);
        if (clips[i].failed) {
            reportSilence(sound, "cannot read " + path);
            return;
        }
    }
    std::string reason;
    if (!createSoundDevice(sound.device, clips, reason)) {
        reportSilence(sound, reason);
        return;
    }
    sound.running = true;
    sound.last = takeSoundSnapshot(world, options.enemyMovement);
    sound.wasEnabled = sound.enabled;
}

void updateGameSound(GameSound& sound, const World& world, const FrameSoundFacts& facts) {
    if (!sound.running) return;
    const SoundSnapshot now = takeSoundSnapshot(world, options.enemyMovement);
    const glm::mat4 listener = listenerMatrix(world.player);
    if (!sound.enabled) {
        if (sound.wasEnabled) stopAll(sound);
    } else {
        if (!sound.wasEnabled) playAll(sound, burningFuses(now), listener);
        playAll(sound, soundEvents(sound.last, now, facts), listener);
    }
    sound.wasEnabled = sound.enabled;
    sound.last = now;
    for (int v = 0; v < voiceTotal; ++v) {
        Voice& voice = sound.voices[v];
        if (!voice.busy) continue;
        if (!voicePlaying(sound.device, v)) voice = Voice{};
        else place(sound, v, listener);
    }
    if (soundDeviceFailed(sound.device)) silence(sound, "OpenAL reported an error");
}

void stopGameSound(GameSound& sound) {
    releaseSoundDevice(sound.device);
    sound.running = false;
}

bool gameSoundRunning(const GameSound& sound) { return sound.running; }
