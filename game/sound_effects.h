#pragma once
// The game's sound effects and their files under data/sounds/. The generator
// (tools/make_sounds.cpp) writes one file per effect; the audio layer loads
// them in this order.

enum class SoundEffect : int {
    BombLaid,      // the click of a bomb put down
    BombRefused,   // a dull click: the press laid nothing
    Fuse,          // hiss and ticks, looped at a burning bomb
    Blast,         // boom and rumble
    EnemyKilled,
    PlayerHit,
    PlayerDying,   // begins as the hit's thud fades
    FreezePickUp,
    BombPickUp,
    RamboPickUp,
    EffectEnd,     // a freeze or Rambo effect ran out
    PlayerStep,
    EnemyStep,
    LevelIntro,
    WinFanfare,
    Teleport,      // a teleporter took the player
    MoverStart,    // a door, lift or train sets off: a clunk and its motor winding up
    MoverRun,      // a low mechanical hum, looped at a mover while it moves
    MoverStop,     // a door, lift or train comes to rest: a thud and a clank
    ButtonClick,   // a button pressed
    count,
};

constexpr int soundEffectCount = static_cast<int>(SoundEffect::count);

// The file's name inside data/sounds/, e.g. "blast.wav".
const char* soundFileName(SoundEffect effect);

// Sample rate of every committed sound file, in samples per second.
constexpr int soundSampleRate = 22050;
