/*
 * Decodes a whole sound file into interleaved 16-bit samples; the clip starts out as failed and
 * counts as good only once the header is within limits and every frame it announces has been read.
 */
#include "assets/sound_clip.h"

#include <sndfile.h>

SoundClip loadSoundClip(const std::string& path) {
    SoundClip clip;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return clip;
    // A damaged header can claim any length; a few minutes is far more than any effect.
    const sf_count_t longest = sf_count_t(600) * 48000;
    if ((info.channels == 1 || info.channels == 2) && info.frames > 0 && info.frames < longest &&
        info.samplerate >= 8000 && info.samplerate <= 192000) {
        // A frame holds one sample per channel: 1000 stereo frames need 2000 samples.
        clip.samples.resize(static_cast<size_t>(info.frames) * info.channels);
        const sf_count_t got = sf_readf_short(file, clip.samples.data(), info.frames);
        if (got == info.frames) {
            clip.failed = false;
            clip.channels = info.channels;
            clip.sampleRate = info.samplerate;
        } else {
            clip.samples.clear();
        }
    }
    sf_close(file);
    return clip;
}
