/*
 * Turns a sound effect into its wav file's name by using the enum value as a table index, so table
 * and enum must keep the same order.
 */
#include "game/sound_effects.h"

namespace {
// In the order of SoundEffect.
constexpr const char* fileNames[soundEffectCount] = {
    "bomb_laid.wav",     "bomb_refused.wav", "fuse.wav",        "blast.wav",       "enemy_killed.wav",
    "player_hit.wav",    "player_dying.wav", "pickup_freeze.wav", "pickup_bomb.wav", "pickup_rambo.wav",
    "effect_end.wav",    "step_player.wav",  "step_enemy.wav",  "level_intro.wav", "win_fanfare.wav",
    "teleport.wav",      "mover_start.wav",  "mover_run.wav",   "mover_stop.wav",  "button_click.wav",
};
}  // namespace

const char* soundFileName(SoundEffect effect) {
    const int index = static_cast<int>(effect);
    // The count value is out of range too and gives an empty name.
    return index >= 0 && index < soundEffectCount ? fileNames[index] : "";
}
