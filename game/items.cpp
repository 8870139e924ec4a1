#include "game/items.h"

#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "game/camera.h"
#include "game/collision.h"
#include "game/world.h"
#include "gfx/clock.h"
#include "hud/hud_texts.h"
#include "hud/message_styles.h"

namespace {
constexpr double effectSeconds = 5.0;
constexpr int maxBombLimit = 3;

// The big countdown digit of a running effect.
void showCountdown(int digit) { setMessage(std::to_string(digit), countdownMessage); }

// Shared by both effects: the digit every update, the end after 5 s.
void runEffect(GameState& game, double now, bool& active, double start, const char* endMessage) {
    if (!active) return;
    const double elapsed = now - start;
    showCountdown(5 - static_cast<int>(elapsed));
    if (elapsed > effectSeconds) {
        showStatus(endMessage);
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

    const float scale = game.itemScale;
    glm::mat4 matrix = glm::translate(glm::mat4(1.0f), game.itemPos);
    matrix = glm::scale(matrix, glm::vec3(scale, scale, scale));
    game.itemMatrix = glm::rotate(matrix, radiansOf(game.itemSpin), glm::vec3(0.0f, 1.0f, 0.0f));
}

// The effect comes from the entry advanced to, not the one touched. Once the
// limit is 3, a bomb entry turns into a freeze until the restart.
void checkItemPickUp(World& world) {
    const Player& player = world.player;
    GameState& game = world.game;
    if (game.itemHidden) return;
    if (!withinRange(player.x, player.y, player.z, game.itemPos.x, game.itemPos.y, game.itemPos.z)) return;
    game.itemIndex += 1;
    if (game.itemIndex > itemTotal - 1) game.itemIndex = 0;
    game.itemPos = glm::vec3(0.0f);
    game.itemHidden = true;
    Item& entry = game.items[game.itemIndex];
    if (game.bombLimit == maxBombLimit && entry.kind == BombItem) entry.kind = FreezeItem;
    switch (entry.kind) {
    case FreezeItem:
        showStatus("Enemy-Freeze Item eingesammelt.");
        game.freezeActive = true;
        game.freezeStart = clockNow();
        break;
    case BombItem:
        showStatus("Bomb Item eingesammelt.");
        setMessage("Du kannst jetzt " + std::to_string(game.bombLimit + 1) + " Bomben gleichzeitig legen.",
                   bombLimitMessage);
        game.itemPos = glm::vec3(entry.x, entry.y, entry.z);
        game.itemHidden = false;
        game.bombLimit += 1;
        break;
    case RamboItem:
        showStatus("Rambo Item eingesammelt.");
        game.ramboActive = true;
        game.ramboStart = clockNow();
        break;
    }
}

// The item comes back at the current entry when the effect ends.
void runRamboEffect(World& world, double now) {
    GameState& game = world.game;
    runEffect(game, now, game.ramboActive, game.ramboStart, "Rambo-Item Effekt vorbei.");
}

// The item comes back at the current entry when the effect ends.
void runFreezeEffect(World& world, double now) {
    GameState& game = world.game;
    runEffect(game, now, game.freezeActive, game.freezeStart, "Enemy-Freeze Effekt vorbei.");
}
