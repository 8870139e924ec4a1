/*
 * Plays the game's effects through OpenAL: one buffer per effect, filled when the device is
 * created, and a fixed set of sources that callers address by voice index. The voice calls do
 * nothing while the device is closed or the index is out of range. They return no errors; these
 * stay in OpenAL's error state until soundDeviceFailed collects them.
 */
#include "audio/sound_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The audio libraries print their own lines while they look for a device
// (one per backend that finds none); the game's promise is one line at most,
// so standard error points at /dev/null while the device opens.
struct QuietErrors {
    int saved = -1;
};

// Flushing first lets text already buffered reach the real standard error before the descriptor is
// redirected; the duplicate is what restoreErrors puts back.
QuietErrors quietErrors() {
    std::fflush(stderr);
    QuietErrors quiet{dup(STDERR_FILENO)};
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDERR_FILENO);
        close(devNull);
    }
    return quiet;
}

// Resetting `saved` to -1 makes a second call harmless.
void restoreErrors(QuietErrors& quiet) {
    if (quiet.saved < 0) return;
    std::fflush(stderr);
    dup2(quiet.saved, STDERR_FILENO);
    close(quiet.saved);
    quiet.saved = -1;
}

ALCdevice* alcDevice(SoundDevice& device) { return static_cast<ALCdevice*>(device.device); }

bool validVoice(const SoundDevice& device, int voice) { return device.open && voice >= 0 && voice < voiceTotal; }

}  // namespace

bool createSoundDevice(SoundDevice& device, const SoundClip (&clips)[soundEffectCount], std::string& reason) {
    device = SoundDevice{};
    QuietErrors quiet = quietErrors();
    ALCdevice* alc = alcOpenDevice(nullptr);
    ALCcontext* context = alc ? alcCreateContext(alc, nullptr) : nullptr;
    restoreErrors(quiet);
    if (!alc) {
        reason = "no audio device";
        return false;
    }
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(alc);
        reason = "no audio context";
        return false;
    }
    device.device = alc;
    device.context = context;
    device.open = true;
    // Drops any earlier error, so the check at the end answers for the setup calls alone.
    alGetError();
    // The gain given to placeVoice already holds the fall-off with distance; OpenAL's own model
    // would apply it a second time.
    alDistanceModel(AL_NONE);
    alGenBuffers(soundEffectCount, device.buffers);
    for (int i = 0; i < soundEffectCount; ++i) {
        const SoundClip& clip = clips[i];
        // The size is in bytes: 1000 stereo frames are 2000 samples, so 4000 bytes. OpenAL copies
        // them, so the clips need not outlive this call.
        alBufferData(device.buffers[i], clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     clip.samples.data(), static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)),
                     clip.sampleRate);
    }
    alGenSources(voiceTotal, device.sources);
    // Positions are taken relative to the listener, so (0, 0, 0) is at the ear.
    for (unsigned int source : device.sources) alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    // The effects are made at 22050 Hz; the default linear resampler leaves
    // mirror images of their tones near the top of a 44.1 or 48 kHz output.
    // The resamplers are listed from the plainest to the best.
    if (alIsExtensionPresent("AL_SOFT_source_resampler")) {
        const ALint best = alGetInteger(AL_NUM_RESAMPLERS_SOFT) - 1;
        if (best > 0)
            for (unsigned int source : device.sources) alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, best);
    }
    if (alGetError() != AL_NO_ERROR) {
        releaseSoundDevice(device);
        reason = "OpenAL refused the sounds";
        return false;
    }
    return true;
}

// Order matters: a buffer still attached to a source cannot be deleted, so sources go first, and
// the context goes before its device. The final reset clears `open`, so releasing twice does
// nothing.
void releaseSoundDevice(SoundDevice& device) {
    if (!device.open) return;
    alSourceStopv(voiceTotal, device.sources);
    alDeleteSources(voiceTotal, device.sources);
    alDeleteBuffers(soundEffectCount, device.buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(device.context));
    alcCloseDevice(alcDevice(device));
    device = SoundDevice{};
}

void startVoice(SoundDevice& device, int voice, SoundEffect effect, bool loop) {
    if (!validVoice(device, voice)) return;
    const ALuint source = device.sources[voice];
    // OpenAL refuses to change the buffer of a playing source.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(device.buffers[static_cast<int>(effect)]));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
}

void placeVoice(SoundDevice& device, int voice, const glm::vec3& position, float gain, float pitch) {
    if (!validVoice(device, voice)) return;
    const ALuint source = device.sources[voice];
    alSource3f(source, AL_POSITION, position.x, position.y, position.z);
    alSourcef(source, AL_GAIN, gain);
    alSourcef(source, AL_PITCH, pitch);
}

void stopVoice(SoundDevice& device, int voice) {
    if (!validVoice(device, voice)) return;
    alSourceStop(device.sources[voice]);
    alSourcei(device.sources[voice], AL_BUFFER, 0);
}

bool voicePlaying(SoundDevice& device, int voice) {
    if (!validVoice(device, voice)) return false;
    // Stays at stopped if the query fails, so the voice then reads as finished.
    ALint state = AL_STOPPED;
    alGetSourcei(device.sources[voice], AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Reading an error also clears it, so each one is reported once.
bool soundDeviceFailed(SoundDevice& device) {
    if (!device.open) return false;
    return alGetError() != AL_NO_ERROR || alcGetError(alcDevice(device)) != ALC_NO_ERROR;
}
