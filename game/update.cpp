#include "game/update.h"

#include <algorithm>

#include "game/camera.h"
#include "game/collision.h"
#include "game/enemies.h"
#include "game/world.h"
#include "game/items.h"
#include "game/movers.h"
#include "game/player_floor.h"
#include "game/start_places.h"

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

// Walk frames cycle through the walk's slots, turn frames through the turn's;
// a walk frame runs on into the turn cycle.
void stepPlayerFrame(Player& player) {
    const int32_t movement = player.movement;
    if (movement == Standing) {
        player.animFrame = standingFrame;
    } else if (isWalking(movement)) {
        player.animFrame = player.animFrame >= lastWalkFrame ? firstWalkFrame : player.animFrame + 1;
    } else if (isTurning(movement)) {
        const bool restart = player.animFrame == standingFrame || player.animFrame >= lastTurnFrame;
        player.animFrame = restart ? firstTurnFrame : player.animFrame + 1;
    }
}

// Enemies touching the player: each contact is a hit, or a kill while Rambo runs.
void checkEnemyContact(World& world, const GameTick& tick, GameEvents& events) {
    const Player& player = world.player;
    const GameState& game = world.game;
    if (game.freezeActive || player.dead) return;
    const int count = std::clamp(game.enemyCount, 0, enemyTotal);
    for (int e = 0; e < count; ++e) {
        const Enemy& enemy = world.enemies[e];
        if (enemy.killed) continue;
        if (!withinRange(glm::vec3(player.x, player.y, player.z), glm::vec3(enemy.x, enemy.y, enemy.z))) continue;
        if (game.ramboActive) killEnemy(world, events, e);
        else hitPlayer(world, tick, events, HitCause::Enemy);
        if (world.gameWon) return;
    }
}

// The fuse sums the update intervals; the blast kills in every update and hurts the player only at its end.
void runBombs(World& world, const GameTick& tick, GameEvents& events) {
    const double dt = tick.interval;
    const GameState& game = world.game;
    const Player& player = world.player;
    Enemy* enemies = world.enemies;
    const int slots = std::clamp(game.bombSlots, 0, bombSlotTotal);
    for (int b = 0; b < slots; ++b) {
        Bomb& bomb = world.bombs[b];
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
            if (withinRange(glm::vec3(bx, by, bz), glm::vec3(enemies[e].x, enemies[e].y, enemies[e].z)))
                killEnemy(world, events, e);
            if (world.gameWon) return;
        }
        if (bomb.timer > blastSeconds) {
            bomb.exploded = false;
            bomb.timer = 0.0;
            bomb.active = false;
            if (withinRange(glm::vec3(bx, by, bz), glm::vec3(player.x, player.y, player.z)))
                hitPlayer(world, tick, events, HitCause::Bomb);
        }
    }
}
}  // namespace

// Counts only the slots a bomb may be laid in now.
GameEvent countersOf(const World& world) {
    const GameState& game = world.game;
    const int limit = std::clamp(game.bombLimit, 0, bombSlotTotal);
    int lying = 0;
    for (int i = 0; i < limit; ++i)
        if (world.bombs[i].active) ++lying;
    GameEvent event;
    event.kind = GameEventKind::CountersDue;
    event.a = lying;
    event.b = game.bombLimit;
    event.c = enemyTotal - game.kills;
    return event;
}

// The steps run in a fixed order; the three ticks all compare with the same last tick.
void updateGame(World& world, const GameTick& tick, GameEvents& events) {
    GameState& game = world.game;
    const double now = tick.now;

    const double sinceTick = now - game.lastTick;
    if (sinceTick > enemyFrameTick) {
        if (tick.enemiesMove) {
            game.enemyFrame += 1;
            if (game.enemyFrame > lastEnemyFrame) game.enemyFrame = 0;
        } else {
            game.enemyFrame = 0;
        }
    }
    if (sinceTick > itemTick) {
        animateItem(world);
        addEvent(events, countersOf(world));
    }
    if (sinceTick > playerFrameTick) {
        stepPlayerFrame(world.player);
        game.lastTick = now;
    }

    // Doors, lifts and the other movers go first: what they carry is then where they left it.
    stepMovers(world, tick.interval);

    // The floor, jump pads and teleporters carry the player before anything is touched there.
    const PlayerCarry carry = carryPlayer(world, tick.interval);
    if (carry.moved) addEvent(events, {GameEventKind::EyeMoved});
    if (carry.backToStart) {
        GameEvent back{GameEventKind::BackToStart};
        back.a = carry.inHazard ? 1 : 0;
        addEvent(events, back);
    }

    checkItemPickUp(world, tick, events);
    runRamboEffect(world, tick, events);
    runFreezeEffect(world, tick, events);

    if (world.player.dead && now - world.player.deathTime > deathWait) {
        restartLevel(world, events);
        return;
    }

    checkEnemyContact(world, tick, events);
    if (world.gameWon) return;
    runBombs(world, tick, events);
    if (world.gameWon) return;
    walkEnemies(world, tick.enemiesMove);
}

// A killed enemy keeps its record and keeps walking, far below the level,
// but counts once: it takes part in nothing until the level restarts.
void killEnemy(World& world, GameEvents& events, int enemyIndex) {
    if (enemyIndex < 0 || enemyIndex >= enemyTotal) return;
    Enemy* enemies = world.enemies;
    GameState& game = world.game;
    if (enemies[enemyIndex].killed) return;
    enemies[enemyIndex].killed = true;
    enemies[enemyIndex].z = killedEnemyZ;
    game.kills += 1;
    const bool wins = game.kills == killsToWin;
    GameEvent killed{GameEventKind::EnemyKilled};
    killed.a = enemyIndex;
    killed.b = wins ? 1 : 0;
    addEvent(events, killed);
    if (wins) winGame(world, events);
}

// A dead player can be hit again; that restarts the wait.
void hitPlayer(World& world, const GameTick& tick, GameEvents& events, HitCause cause) {
    GameEvent hit{GameEventKind::PlayerHit};
    hit.cause = cause;
    addEvent(events, hit);
    world.player.dead = true;
    world.player.deathTime = tick.now;
}

// The process ends with the win, so nothing after the winning kill may show.
void winGame(World& world, GameEvents& events) {
    addEvent(events, {GameEventKind::GameWon});
    world.gameWon = true;
}

// Leaves alone: the bomb slots, both effects and their start times, the
// enemies' skipChecks, the animation frames, the last tick, the item's
// matrix and colour (renewed at the next item tick) and the message slots.
void restartLevel(World& world, GameEvents& events) {
    Player& player = world.player;
    GameState& game = world.game;
    placeEnemiesAtStart(world);

    player.dead = false;
    game.enemyCount = enemyTotal;

    placePlayerAtStart(world);

    player.heading = world.rules.startHeading;
    player.pitch = 0.0f;

    game.bombSlots = bombSlotTotal;
    game.itemIndex = 0;
    game.kills = 0;
    game.bombLimit = 1;
    for (int i = 0; i < itemTotal; ++i) game.items[i].kind = startItems[i].kind;
    game.itemPos = world.rules.activeStartPlaces.itemPlaces[0];
    game.itemHidden = false;

    game.itemGrowing = true;
    game.itemScale = startItemScale;
    game.itemSpin = 0.0f;
    game.itemPhase = 0.0f;
    addEvent(events, {GameEventKind::LevelRestarted});
}
