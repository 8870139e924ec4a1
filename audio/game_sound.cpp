#include "audio/game_sound.h"

#include <cmath>
#include <iostream>
#include <string>

#include "audio/sound_device.h"
#include "game/sound_space.h"
#include "game/world.h"

namespace {

// One playing sound: what, where, and for a fuse which bomb.
struct Voice {
    bool busy = false;
    SoundEffect effect = SoundEffect::BombLaid;
    SoundPlace place = SoundPlace::Listener;
    glm::vec3 position = glm::vec3(0.0f);
    int bombSlot = -1;
};

struct GameSound {
    SoundDevice device;
    Voice voices[voiceTotal];
    SoundSnapshot last;
    bool running = false;
    bool wasEnabled = true;
    bool reported = false;
};

GameSound sound;

// The one line standard error gets, whatever goes wrong and however often.
void reportSilence(const std::string& reason) {
    if (sound.reported) return;
    sound.reported = true;
    std::cerr << "Quendorax plays without sound: " << reason << "." << std::endl;
}

void silence(const std::string& reason) {
    releaseSoundDevice(sound.device);
    sound.running = false;
    for (Voice& voice : sound.voices) voice = Voice{};
    reportSilence(reason);
}

// A burning fuse ticks faster as it nears its blast: its pitch runs from 1 to 2.
float fusePitch(int slot) {
    if (slot < 0 || slot >= bombSlotTotal) return 1.0f;
    const double burnt = sound.last.bombs[slot].timer / 5.0;
    return 1.0f + static_cast<float>(std::fmin(1.0, std::fmax(0.0, burnt)));
}

// Listener sounds sit at the eye; world sounds fall off with distance.
void place(int index, const glm::mat4& listener) {
    const Voice& voice = sound.voices[index];
    const float pitch = voice.effect == SoundEffect::Fuse ? fusePitch(voice.bombSlot) : 1.0f;
    if (voice.place == SoundPlace::Listener) {
        placeVoice(sound.device, index, glm::vec3(0.0f), 1.0f, pitch);
        return;
    }
    const glm::vec3 heard = listenerSpace(listener, voice.position);
    placeVoice(sound.device, index, heard, distanceGain(soundReach(voice.effect), glm::length(heard)), pitch);
}

void stopFuse(int slot) {
    for (int v = 0; v < voiceTotal; ++v) {
        Voice& voice = sound.voices[v];
        if (voice.busy && voice.effect == SoundEffect::Fuse && voice.bombSlot == slot) {
            stopVoice(sound.device, v);
            voice = Voice{};
        }
    }
}

// A sound out of earshot is not started at all; with every voice busy the newest waits out.
void play(const SoundEvent& event, const glm::mat4& listener) {
    if (event.action == SoundAction::StopLoop) {
        stopFuse(event.bombSlot);
        return;
    }
    if (event.place == SoundPlace::World && event.action == SoundAction::Play &&
        distanceGain(soundReach(event.effect), glm::length(listenerSpace(listener, event.position))) <= 0.0f)
        return;
    for (int v = 0; v < voiceTotal; ++v) {
        Voice& voice = sound.voices[v];
        if (voice.busy) continue;
        voice = {true, event.effect, event.place, event.position, event.bombSlot};
        place(v, listener);
        startVoice(sound.device, v, event.effect, event.action == SoundAction::StartLoop);
        return;
    }
}

void playAll(const SoundEvents& events, const glm::mat4& listener) {
    for (int i = 0; i < events.count; ++i) play(events.items[i], listener);
}

void stopAll() {
    for (int v = 0; v < voiceTotal; ++v) {
        stopVoice(sound.device, v);
        sound.voices[v] = Voice{};
    }
}

}  // namespace

void startGameSound(const World& world) {
    SoundClip clips[soundEffectCount];
    for (int i = 0; i < soundEffectCount; ++i) {
        const std::string path = std::string("sounds/") + soundFileName(static_cast<SoundEffect>(i));
        clips[i] = loadSoundClip(path);
        if (clips[i].failed) {
            reportSilence("cannot read " + path);
            return;
        }
    }
    std::string reason;
    if (!createSoundDevice(sound.device, clips, reason)) {
        reportSilence(reason);
        return;
    }
    sound.running = true;
    sound.last = takeSoundSnapshot(world);
    sound.wasEnabled = soundEnabled;
}

void updateGameSound(const World& world, const FrameSoundFacts& facts) {
    if (!sound.running) return;
    const SoundSnapshot now = takeSoundSnapshot(world);
    const glm::mat4 listener = listenerMatrix(world.player);
    if (!soundEnabled) {
        if (sound.wasEnabled) stopAll();
    } else {
        if (!sound.wasEnabled) playAll(burningFuses(now), listener);
        playAll(soundEvents(sound.last, now, facts), listener);
    }
    sound.wasEnabled = soundEnabled;
    sound.last = now;
    for (int v = 0; v < voiceTotal; ++v) {
        Voice& voice = sound.voices[v];
        if (!voice.busy) continue;
        if (!voicePlaying(sound.device, v)) voice = Voice{};
        else place(v, listener);
    }
    if (soundDeviceFailed(sound.device)) silence("OpenAL reported an error");
}

void stopGameSound() {
    releaseSoundDevice(sound.device);
    sound.running = false;
}

bool gameSoundRunning() { return sound.running; }
