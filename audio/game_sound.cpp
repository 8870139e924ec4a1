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

// Stops the loop voices of a bomb slot's fuse or a mover's hum.
void stopLoop(GameSound& sound, SoundEffect effect, int bombSlot, int mover) {
    for (int v = 0; v < voiceTotal; ++v) {
        Voice& voice = sound.voices[v];
        const bool same = effect == SoundEffect::MoverRun ? voice.mover == mover : voice.bombSlot == bombSlot;
        if (voice.busy && voice.effect == effect && same) {
            stopVoice(sound.device, v);
            voice = Voice{};
        }
    }
}

// Keeps the run loops a hum event starts or ends: a mover's new hum takes
// the place of its old one, else a free place, else the oldest's. Returns
// the mover whose hum gave way, or -1.
int followRunLoops(GameSound& sound, const SoundEvent& event) {
    if (event.effect != SoundEffect::MoverRun) return -1;
    RunLoop* own = nullptr;
    RunLoop* free = nullptr;
    RunLoop* oldest = &sound.runLoops[0];
    for (RunLoop& loop : sound.runLoops) {
        if (loop.on && loop.mover == event.mover) own = &loop;
        if (!loop.on && !free) free = &loop;
        if (loop.on && loop.order < oldest->order) oldest = &loop;
    }
    if (event.action == SoundAction::StopLoop) {
        if (own) *own = RunLoop{};
        return -1;
    }
    if (event.action != SoundAction::StartLoop) return -1;
    const int displaced = own || free ? -1 : oldest->mover;
    RunLoop* place = own ? own : free ? free : oldest;
    *place = {true, event.mover, event.position, ++sound.runLoopsStarted};
    return displaced;
}

// The hums that should be playing, as StartLoop events (after the sound is switched on again).
SoundEvents runningMovers(const GameSound& sound) {
    SoundEvents events;
    for (const RunLoop& loop : sound.runLoops)
        if (loop.on && events.count < SoundEvents::capacity)
            events.items[events.count++] = {SoundEffect::MoverRun, SoundAction::StartLoop, SoundPlace::World,
                                            loop.position, -1, loop.mover};
    return events;
}

// A sound out of earshot is not started at all; with every voice busy the newest waits out.
void play(GameSound& sound, const SoundEvent& event, const glm::mat4& listener) {
    const int displaced = followRunLoops(sound, event);
    if (displaced >= 0) stopLoop(sound, SoundEffect::MoverRun, -1, displaced);
    if (event.action == SoundAction::StopLoop) {
        stopLoop(sound, event.effect, event.bombSlot, event.mover);
        return;
    }
    // A mover set off again before its stop was heard hums once, not twice.
    if (event.action == SoundAction::StartLoop && event.effect == SoundEffect::MoverRun)
        stopLoop(sound, event.effect, -1, event.mover);
    if (event.place == SoundPlace::World && event.action == SoundAction::Play &&
        distanceGain(soundReach(event.effect), glm::length(listenerSpace(listener, event.position))) <= 0.0f)
        return;
    for (int v = 0; v < voiceTotal; ++v) {
        Voice& voice = sound.voices[v];
        if (voice.busy) continue;
        voice = {true, event.effect, event.place, event.position, event.bombSlot, event.mover};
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
    const SoundEvents events = soundEvents(sound.last, now, facts);
    if (!sound.enabled) {
        if (sound.wasEnabled) stopAll(sound);
        for (int i = 0; i < events.count; ++i) followRunLoops(sound, events.items[i]);
    } else {
        if (!sound.wasEnabled) {
            playAll(sound, burningFuses(now), listener);
            playAll(sound, runningMovers(sound), listener);
        }
        playAll(sound, events, listener);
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
