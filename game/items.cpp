#include "game/items.h"

#include <glm/gtc/matrix_transform.hpp>

#include "game/camera.h"
#include "game/collision.h"
#include "game/world.h"

namespace {
constexpr double effectSeconds = 5.0;
constexpr int maxBombLimit = 3;

// Shared by both effects: the digit every update, the end after 5 s.
void runEffect(GameState& game, double now, GameEvents& events, bool& active, double start, ItemKind kind) {
    if (!active) return;
    const double elapsed = now - start;
    GameEvent countdown{GameEventKind::EffectCountdown};
    countdown.a = 5 - static_cast<int>(elapsed);
    addEvent(events, countdown);
    if (elapsed > effectSeconds) {
        GameEvent ended{GameEventKind::EffectEnded};
        ended.item = kind;
        addEvent(events, ended);
        const Item& entry = game.items[game.itemIndex];
        game.itemPos = glm::vec3(entry.x, entry.y, entry.z);
        game.itemHidden = false;
        active = false;
    }
}
}  // namespace

// The pulse swings between about 9 and 16.1; the colour runs green, red, green every 400 ticks.
void animateItem(World& world) {
    GameState& game = world.game;
    if (game.itemGrowing) {
        if (game.itemScale <= 15.0f) game.itemScale = static_cast<float>(game.itemScale * 1.1);
        else game.itemGrowing = false;
    } else {
        if (game.itemScale < 10.0f) game.itemGrowing = true;
        else game.itemScale = static_cast<float>(game.itemScale * 0.9);
    }

    game.itemSpin += 3.0f;
    if (game.itemSpin == 360.0f) game.itemSpin = 0.0f;

    game.itemPhase += 0.005f;
    const float phase = game.itemPhase;
    if (phase >= 2.0f) {
        game.itemPhase = 0.0f;
    } else if (phase < 1.0f) {
        game.itemColour = glm::vec4(phase, 1.0f - phase, 0.0f, 1.0f);
    } else {
        const float c = phase - 1.0f;
        game.itemColour = glm::vec4(1.0f - c, c, 0.0f, 1.0f);
    }

    game.itemShown = ItemPose{game.itemPos, game.itemScale, game.itemSpin};
}

// The effect comes from the entry advanced to, not the one touched. Once the
// limit is 3, a bomb entry turns into a freeze until the restart.
void checkItemPickUp(World& world, const GameTick& tick, GameEvents& events) {
    const Player& player = world.player;
    GameState& game = world.game;
    if (game.itemHidden) return;
    if (!withinRange(glm::vec3(player.x, player.y, player.z), game.itemPos)) return;
    game.itemIndex += 1;
    if (game.itemIndex > itemTotal - 1) game.itemIndex = 0;
    game.itemPos = glm::vec3(0.0f);
    game.itemHidden = true;
    Item& entry = game.items[game.itemIndex];
    if (game.bombLimit == maxBombLimit && entry.kind == BombItem) entry.kind = FreezeItem;
    switch (entry.kind) {
    case FreezeItem:
        game.freezeActive = true;
        game.freezeStart = tick.now;
        break;
    case BombItem:
        game.itemPos = glm::vec3(entry.x, entry.y, entry.z);
        game.itemHidden = false;
        game.bombLimit += 1;
        break;
    case RamboItem:
        game.ramboActive = true;
        game.ramboStart = tick.now;
        break;
    }
    GameEvent picked{GameEventKind::ItemPickedUp};
    picked.item = entry.kind;
    picked.a = game.bombLimit;
    addEvent(events, picked);
}

// The item comes back at the current entry when the effect ends.
void runRamboEffect(World& world, const GameTick& tick, GameEvents& events) {
    GameState& game = world.game;
    runEffect(game, tick.now, events, game.ramboActive, game.ramboStart, RamboItem);
}

// The item comes back at the current entry when the effect ends.
void runFreezeEffect(World& world, const GameTick& tick, GameEvents& events) {
    GameState& game = world.game;
    runEffect(game, tick.now, events, game.freezeActive, game.freezeStart, FreezeItem);
}
