#include "game/update.h"

#include <algorithm>
#include <iostream>

#include "game/camera.h"
#include "gfx/options.h"
#include "game/collision.h"
#include "game/enemies.h"
#include "game/game_state.h"
#include "game/items.h"
#include "game/start_places.h"
#include "gfx/clock.h"
#include "game/counters.h"
#include "hud/messages.h"

namespace {
constexpr double enemyFrameTick = 0.04;
constexpr double itemTick = 0.025;
constexpr double playerFrameTick = 0.05;
constexpr double fuseSeconds = 5.0;
constexpr double blastSeconds = 1.5;
constexpr double deathWait = 2.0;
constexpr int killsToWin = 5;
constexpr float killedEnemyZ = -100000.0f;
constexpr int lastEnemyFrame = 5;

// Walk frames cycle 1..5, turn frames 6..10; a walk frame runs on into the turn cycle.
void stepPlayerFrame() {
    const int32_t movement = player.movement;
    if (movement == Standing) {
        player.animFrame = 0;
    } else if (movement == Forward || movement == Backward) {
        player.animFrame = player.animFrame >= 5 ? 1 : player.animFrame + 1;
    } else if (movement >= 3 && movement <= 6) {
        player.animFrame = (player.animFrame == 0 || player.animFrame >= 10) ? 6 : player.animFrame + 1;
    }
}

// Enemies touching the player: each contact is a hit, or a kill while Rambo runs.
void checkEnemyContact() {
    if (game.freezeActive || player.dead) return;
    const int count = std::clamp(game.enemyCount, 0, enemyTotal);
    for (int e = 0; e < count; ++e) {
        const Enemy& enemy = enemies[e];
        if (enemy.killed) continue;
        if (!withinRange(player.x, player.y, player.z, enemy.x, enemy.y, enemy.z)) continue;
        if (game.ramboActive) killEnemy(e);
        else hitPlayer(HitCause::Enemy);
        if (gameWon) return;
    }
}

// The fuse sums the update intervals; the blast kills in every update and hurts the player only at its end.
void runBombs(double dt) {
    const int slots = std::clamp(game.bombSlots, 0, bombSlotTotal);
    for (int b = 0; b < slots; ++b) {
        Bomb& bomb = bombs[b];
        if (!bomb.active) continue;
        if (!bomb.exploded) {
            bomb.timer += dt;
            if (bomb.timer > fuseSeconds) {
                bomb.exploded = true;
                bomb.timer = 0.0;
            }
        }
        if (!bomb.exploded) continue;
        bomb.timer += dt;
        const float bx = static_cast<float>(bomb.x);
        const float by = static_cast<float>(bomb.y);
        const float bz = static_cast<float>(bomb.z);
        const int count = std::clamp(game.enemyCount, 0, enemyTotal);
        for (int e = 0; e < count; ++e) {
            if (enemies[e].killed) continue;
            if (withinRange(bx, by, bz, enemies[e].x, enemies[e].y, enemies[e].z)) killEnemy(e);
            if (gameWon) return;
        }
        if (bomb.timer > blastSeconds) {
            bomb.exploded = false;
            bomb.timer = 0.0;
            bomb.active = false;
            if (withinRange(bx, by, bz, player.x, player.y, player.z)) hitPlayer(HitCause::Bomb);
        }
    }
}
}  // namespace

// The steps run in a fixed order; the three ticks all compare with the same last tick.
void updateGame() {
    const double now = clockNow();
    const double dt = now - lastFrameTime;
    lastFrameTime = now;

    const double sinceTick = now - game.lastTick;
    if (sinceTick > enemyFrameTick) {
        if (options.enemyMovement) {
            game.enemyFrame += 1;
            if (game.enemyFrame > lastEnemyFrame) game.enemyFrame = 0;
        } else {
            game.enemyFrame = 0;
        }
    }
    if (sinceTick > itemTick) {
        animateItem();
        showBombCounter();
        showEnemyCounter();
    }
    if (sinceTick > playerFrameTick) {
        stepPlayerFrame();
        game.lastTick = now;
    }

    checkItemPickUp();
    runRamboEffect(now);
    runFreezeEffect(now);

    if (player.dead && now - player.deathTime > deathWait) {
        restartLevel();
        return;
    }

    checkEnemyContact();
    if (gameWon) return;
    runBombs(dt);
    if (gameWon) return;
    walkEnemies();
}

// The graphics start-up's clock reading, so the first fuse step is measured from it.
void startUpdateClock(double now) { lastFrameTime = now; }

// The frame loop asks once per frame; a restart sets the flag again.
bool takeLevelIntro() {
    if (!levelIntroPending) return false;
    levelIntroPending = false;
    return true;
}

// A killed enemy keeps its record and keeps walking, far below the level,
// but counts once: it takes part in nothing until the level restarts.
void killEnemy(int enemyIndex) {
    if (enemyIndex < 0 || enemyIndex >= enemyTotal) return;
    if (enemies[enemyIndex].killed) return;
    enemies[enemyIndex].killed = true;
    enemies[enemyIndex].z = killedEnemyZ;
    game.kills += 1;
    if (game.kills == killsToWin) {
        winGame();
        return;
    }
    setMessage(-0.05f, 0.01f, "You killed an enemy.", 0.005f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0, 6);
}

// A dead player can be hit again; that restarts the wait.
void hitPlayer(HitCause cause) {
    std::cout << std::endl << std::endl;
    if (cause == HitCause::Enemy) {
        std::cout << "You were hit by an enemy and died. Better luck next time ;-)" << std::endl;
        setMessage(-0.055f, 0.01f, "You were hit by an enemy.", 0.005f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0, 3);
    } else {
        std::cout << "You were hit by a bomb you put down yourself! Don't worry, this can happen to anyone. "
                     "Better luck next time."
                  << std::endl;
        setMessage(-0.055f, 0.01f, "You were hit by a bomb.", 0.005f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0, 3);
    }
    player.dead = true;
    player.deathTime = clockNow();
}

// The process ends with the win, so nothing after the winning kill may show.
void winGame() {
    std::cout << std::endl << std::endl;
    std::cout << "Well done, you nuked all enemies out. Good job! See you again soon." << std::endl;
    gameWon = true;
}

// Leaves alone: the bomb slots, both effects and their start times, the
// enemies' skipChecks, the animation frames, the last tick, the item's
// matrix and colour (renewed at the next item tick) and the message slots.
void restartLevel() {
    placeEnemiesAtStart();

    player.dead = false;
    game.enemyCount = enemyTotal;

    placePlayerAtStart();

    player.heading = 90.0f;
    player.pitch = 0.0f;

    placeCameraAtStart();

    game.bombSlots = bombSlotTotal;
    game.itemIndex = 0;
    game.kills = 0;
    game.bombLimit = 1;
    for (int i = 0; i < itemTotal; ++i) game.items[i].kind = startItems[i].kind;
    game.itemPos = activeStartPlaces.itemPlaces[0];

    levelIntroPending = true;

    game.itemGrowing = true;
    game.itemScale = startItemScale;
    game.itemSpin = 0.0f;
    game.itemPhase = 0.0f;
}
