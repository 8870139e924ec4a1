/*
 * Finds a frame's sounds by comparing two snapshots of the game records, so the game code never
 * has to ask for a sound itself. takeSoundSnapshot copies the needed values out of the world, and
 * soundEvents turns the differences between an earlier and a later copy into a list. Nothing is
 * remembered here between calls: the caller holds the earlier snapshot. The helpers append through
 * add, so list order is call order, and loops are told apart by bomb slot or mover index.
 */
#include "game/sound_events.h"

#include <algorithm>

#include "game/world.h"

namespace {

// The intro, every bomb slot's stop, lay and loop, and every heard mover event come first.
static_assert(1 + 3 * bombSlotTotal + 2 * heardMoverEventTotal <= SoundEvents::capacity,
              "the movers' sounds could be dropped");

bool footDown(int32_t frame) { return frame == firstFootDownFrame || frame == secondFootDownFrame; }

void add(SoundEvents& events, const SoundEvent& event) {
    // A full list drops the event silently, so what is added first is surest to be heard. The loop
    // events come early for this reason: a lost StopLoop would leave its loop without an end.
    if (events.count < SoundEvents::capacity) events.items[events.count++] = event;
}

void atListener(SoundEvents& events, SoundEffect effect) { add(events, {effect, SoundAction::Play, SoundPlace::Listener}); }

void inWorld(SoundEvents& events, SoundEffect effect, const glm::vec3& position) {
    add(events, {effect, SoundAction::Play, SoundPlace::World, position});
}

void fuseLoop(SoundEvents& events, SoundAction action, int slot, const glm::vec3& position) {
    add(events, {SoundEffect::Fuse, action, SoundPlace::World, position, slot});
}

// A bomb laid (also into a slot freed in the same frame), its fuse, its blast.
void bombEvents(const SoundSnapshot& before, const SoundSnapshot& after, SoundEvents& events) {
    for (int b = 0; b < bombSlotTotal; ++b) {
        const SoundSnapshot::BombView& was = before.bombs[b];
        const SoundSnapshot::BombView& is = after.bombs[b];
        const bool burningBefore = was.active && !was.exploded;
        // The laying time is what reveals a new bomb in a slot that was active in both snapshots.
        // With laidAt 12.0 before and 14.5 after, the slot gives StopLoop at the old place, then
        // BombLaid and StartLoop at the new one.
        const bool laid = is.active && !is.exploded && (!was.active || was.laidAt != is.laidAt);
        // The stop must precede the start below, since both name the same slot: the other way
        // round it would end the new bomb's fuse.
        if (burningBefore && (!is.active || is.exploded || laid)) fuseLoop(events, SoundAction::StopLoop, b, was.position);
        if (laid) {
            atListener(events, SoundEffect::BombLaid);
            fuseLoop(events, SoundAction::StartLoop, b, is.position);
        }
        // Heard only on the change to exploded, so a bomb that stays exploded over several frames
        // booms once.
        if (is.active && is.exploded && !(was.active && was.exploded)) inWorld(events, SoundEffect::Blast, is.position);
    }
}

void runLoop(SoundEvents& events, SoundAction action, int mover, const glm::vec3& position) {
    add(events, {SoundEffect::MoverRun, action, SoundPlace::World, position, -1, mover});
}

// The events the movers' last step gave since the previous snapshot: the last
// ones of those the step kept. A button's own travel is short and silent: its
// press clicks. Doors, lifts and trains clunk off, hum while they move and
// thud to rest.
void moverEvents(const SoundSnapshot& before, const SoundSnapshot& after, SoundEvents& events) {
    // The events of the last step can still be in the snapshot when no new step ran; the running
    // total tells whether they are new. The test also keeps a total that went down from wrapping
    // round to a huge unsigned number.
    const uint64_t fresh =
        after.moverEventTotal > before.moverEventTotal ? after.moverEventTotal - before.moverEventTotal : 0;
    const int heard = static_cast<int>(std::min<uint64_t>(fresh, static_cast<uint64_t>(after.moverEventCount)));
    // New events sit at the end of the kept ones. With 16 kept and the total gone from 10 to 13,
    // heard is 3 and the loop runs over 13 to 15.
    for (int i = after.moverEventCount - heard; i < after.moverEventCount; ++i) {
        const SoundSnapshot::MoverEventView& event = after.moverEvents[i];
        // Checked before the button test below, which would otherwise swallow the click as well.
        if (event.kind == MoverEventKind::pressed) {
            inWorld(events, SoundEffect::ButtonClick, event.position);
            continue;
        }
        if (event.moverKind == MoverKind::button) continue;
        if (event.kind == MoverEventKind::started) {
            inWorld(events, SoundEffect::MoverStart, event.position);
            runLoop(events, SoundAction::StartLoop, event.mover, event.position);
        } else {
            runLoop(events, SoundAction::StopLoop, event.mover, event.position);
            inWorld(events, SoundEffect::MoverStop, event.position);
        }
    }
}

SoundEffect pickUpSound(ItemKind kind) {
    switch (kind) {
        case FreezeItem: return SoundEffect::FreezePickUp;
        case BombItem: return SoundEffect::BombPickUp;
        default: return SoundEffect::RamboPickUp;
    }
}

}  // namespace

SoundSnapshot takeSoundSnapshot(const World& world, bool enemiesMove) {
    const Player& player = world.player;
    const Enemy* enemies = world.enemies;
    const GameState& game = world.game;
    SoundSnapshot now;
    now.playerDead = player.dead;
    now.deathTime = player.deathTime;
    now.playerFrame = player.animFrame;
    for (int b = 0; b < bombSlotTotal; ++b) {
        const Bomb& bomb = world.bombs[b];
        now.bombs[b] = {bomb.active, bomb.exploded, bomb.laidAt, bomb.timer,
                        glm::vec3(static_cast<float>(bomb.x), static_cast<float>(bomb.y), static_cast<float>(bomb.z))};
    }
    for (int e = 0; e < enemyTotal; ++e)
        now.enemies[e] = {enemies[e].killed, glm::vec3(enemies[e].x, enemies[e].y, enemies[e].z)};
    now.enemyFrame = game.enemyFrame;
    // Standing enemies make no steps, even if their shared animation frame changes.
    now.enemiesWalk = enemiesMove && !game.freezeActive;
    now.itemIndex = game.itemIndex;
    // An index outside the table falls back to FreezeItem instead of reading past the items.
    now.itemKind = game.itemIndex >= 0 && game.itemIndex < itemTotal ? game.items[game.itemIndex].kind : FreezeItem;
    now.itemPos = game.itemPos;
    now.freezeActive = game.freezeActive;
    now.ramboActive = game.ramboActive;
    now.won = world.gameWon;
    now.teleports = world.player.teleports;
    const Movers& movers = world.movers;
    const size_t kept = std::min(movers.events.size(), static_cast<size_t>(heardMoverEventTotal));
    for (size_t i = 0; i < kept; ++i) {
        // Takes the latest events, oldest first: of 20, with 16 kept, it starts at index 4.
        const MoverEvent& event = movers.events[movers.events.size() - kept + i];
        // An event whose mover index is not in the list counts as a door's, so it is still heard;
        // as a button's it would be skipped.
        const bool known = event.mover >= 0 && static_cast<size_t>(event.mover) < movers.movers.size();
        now.moverEvents[i] = {event.kind, known ? movers.movers[event.mover].kind : MoverKind::door, event.mover,
                              event.position};
    }
    now.moverEventCount = static_cast<int32_t>(kept);
    now.moverEventTotal = movers.eventTotal;
    return now;
}

// Killed enemies are compared by their mark, not their place: they are
// heard where they stood, never from below the level.
SoundEvents soundEvents(const SoundSnapshot& before, const SoundSnapshot& after, const FrameSoundFacts& facts) {
    SoundEvents events;
    if (facts.introShown) atListener(events, SoundEffect::LevelIntro);
    bombEvents(before, after, events);
    moverEvents(before, after, events);
    if (facts.bombRefused) atListener(events, SoundEffect::BombRefused);
    for (int e = 0; e < enemyTotal; ++e)
        if (after.enemies[e].killed && !before.enemies[e].killed)
            inWorld(events, SoundEffect::EnemyKilled, before.enemies[e].position);
    // A changed deathTime while already dead is a further hit: it thuds again, but the dying sound
    // plays only on the change from alive to dead.
    if (after.playerDead && (!before.playerDead || after.deathTime != before.deathTime)) {
        atListener(events, SoundEffect::PlayerHit);
        if (!before.playerDead) atListener(events, SoundEffect::PlayerDying);
    }
    // A restart can change the item index without anything being picked up, so that change stays
    // silent.
    const bool restarted = before.playerDead && !after.playerDead;
    if (after.itemIndex != before.itemIndex && !restarted)
        inWorld(events, pickUpSound(after.itemKind), before.itemPos);
    // Both effects ending in the same frame give one sound.
    if ((before.freezeActive && !after.freezeActive) || (before.ramboActive && !after.ramboActive))
        atListener(events, SoundEffect::EffectEnd);
    // The change is needed as well as the frame number, or a foot-down frame held over several
    // snapshots would repeat the step.
    if (after.playerFrame != before.playerFrame && footDown(after.playerFrame))
        atListener(events, SoundEffect::PlayerStep);
    // One animation frame serves all enemies, so every living one steps at once, each at its own
    // place.
    if (after.enemiesWalk && after.enemyFrame != before.enemyFrame && footDown(after.enemyFrame))
        for (int e = 0; e < enemyTotal; ++e)
            if (!after.enemies[e].killed) inWorld(events, SoundEffect::EnemyStep, after.enemies[e].position);
    if (after.teleports != before.teleports) atListener(events, SoundEffect::Teleport);
    if (after.won && !before.won) atListener(events, SoundEffect::WinFanfare);
    return events;
}

// Works from the state alone, without an earlier snapshot, so each call asks for every burning
// fuse again.
SoundEvents burningFuses(const SoundSnapshot& now) {
    SoundEvents events;
    for (int b = 0; b < bombSlotTotal; ++b)
        if (now.bombs[b].active && !now.bombs[b].exploded)
            fuseLoop(events, SoundAction::StartLoop, b, now.bombs[b].position);
    return events;
}
