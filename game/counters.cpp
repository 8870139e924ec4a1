#include "game/counters.h"

#include <algorithm>
#include <string>

#include "game/world.h"
#include "hud/message_styles.h"

// Counts only the slots a bomb may be laid in now.
void showBombCounter(const World& world) {
    const GameState& game = world.game;
    const int limit = std::clamp(game.bombLimit, 0, bombSlotTotal);
    int lying = 0;
    for (int i = 0; i < limit; ++i)
        if (world.bombs[i].active) ++lying;
    const std::string text = "%" + std::to_string(lying) + "/" + std::to_string(game.bombLimit);
    setMessage(text, bombCounterMessage);
}

// Five enemies in all; the kill count says how many are left.
void showEnemyCounter(const World& world) {
    const std::string text = "&x" + std::to_string(enemyTotal - world.game.kills);
    setMessage(text, enemyCounterMessage);
}
