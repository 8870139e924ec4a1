// The sounds a frame asks for: the records changed as an update or the input
// step changes them, the snapshots before and after compared, and the events
// checked row by row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sound_events.h"
#include "support/game_fixture.h"

namespace {

struct Expected {
    SoundEffect effect;
    SoundAction action;
    SoundPlace place;
    glm::vec3 position = glm::vec3(0.0f);  // checked for world sounds
    int bombSlot = -1;
};

struct EventCase {
    const char* name;
    void (*before)(World& world);  // records as the previous frame left them (after the fixture's start values)
    void (*change)(World& world);  // what this frame's update and input did
    FrameSoundFacts facts;
    std::vector<Expected> expected;
};

const glm::vec3 bombAt(100.0f, 28.0f, -300.0f);
const glm::vec3 enemyOneAt(enemyStarts[1].x, enemyStarts[1].y, enemyStarts[1].z);

void nothing(World&) {}

void layIn(World& world, int slot, float laidAt) {
    world.bombs[slot] = Bomb{};
    world.bombs[slot].active = true;
    world.bombs[slot].x = 100;
    world.bombs[slot].y = 28;
    world.bombs[slot].z = -300;
    world.bombs[slot].laidAt = laidAt;
}
void bombLaid(World& world) { layIn(world, 0, 1.0f); }
void bombBlasting(World& world) {
    layIn(world, 0, 1.0f);
    world.bombs[0].exploded = true;
}
void fuseBurns(World& world) { world.bombs[0].timer += 0.5; }
void blastStarts(World& world) {
    world.bombs[0].exploded = true;
    world.bombs[0].timer = 0.0;
}
void blastEnds(World& world) { world.bombs[0] = Bomb{}; }
// The blast freed slot 0 in the update, and the input step laid a new bomb there.
void freedAndLaidAgain(World& world) { layIn(world, 0, 7.0f); }
void secondSlotLaid(World& world) { layIn(world, 1, 2.0f); }

void enemyOneKilled(World& world) {
    world.enemies[1].killed = true;
    world.enemies[1].z = -100000.0f;
}
void playerDies(World& world) {
    world.player.dead = true;
    world.player.deathTime = 3.0;
}
void hitAgain(World& world) { world.player.deathTime = 4.0; }
void deadWithItemTaken(World& world) {
    playerDies(world);
    world.game.itemIndex = 2;
}
void restarted(World& world) {
    world.player.dead = false;
    world.game.itemIndex = 0;
}
void pickedUp(World& world, int index, ItemKind kind) {
    world.game.itemIndex = index;
    world.game.items[index].kind = kind;
    world.game.itemPos = glm::vec3(0.0f);
}
void pickedFreeze(World& world) { pickedUp(world, 4, FreezeItem); }
void pickedBomb(World& world) { pickedUp(world, 1, BombItem); }
void pickedRambo(World& world) { pickedUp(world, 2, RamboItem); }
void freezeRuns(World& world) { world.game.freezeActive = true; }
void freezeEnds(World& world) { world.game.freezeActive = false; }
void ramboRuns(World& world) { world.game.ramboActive = true; }
void ramboEnds(World& world) { world.game.ramboActive = false; }
void walkFrame1(World& world) { world.player.animFrame = 1; }
void walkFrame2(World& world) { world.player.animFrame = 2; }
void walkFrame3(World& world) { world.player.animFrame = 3; }
void enemyFrame1(World& world) { world.game.enemyFrame = 1; }
void enemyFrame2(World& world) { world.game.enemyFrame = 2; }
void frozenAtFrame1(World& world) {
    world.game.enemyFrame = 1;
    world.game.freezeActive = true;
}
void standingStillAtFrame1(World& world) {
    world.game.enemyFrame = 1;
    options.enemyMovement = false;
}
void oneKilledAtFrame1(World& world) {
    world.game.enemyFrame = 1;
    enemyOneKilled(world);
}
void won(World& world) { world.gameWon = true; }
void teleported(World& world) { world.player.teleports += 1; }

constexpr SoundAction play = SoundAction::Play;
constexpr SoundPlace atListener = SoundPlace::Listener;
constexpr SoundPlace inWorld = SoundPlace::World;

// Every enemy at its start place, except those the row killed.
std::vector<Expected> enemySteps(int skipped) {
    std::vector<Expected> steps;
    for (int e = 0; e < enemyTotal; ++e)
        if (e != skipped)
            steps.push_back({SoundEffect::EnemyStep, play, inWorld,
                             glm::vec3(enemyStarts[e].x, enemyStarts[e].y, enemyStarts[e].z)});
    return steps;
}

const EventCase eventCases[] = {
    {"Nothing", nothing, nothing, {}, {}},
    {"IntroAtTheStart", nothing, nothing, {false, true}, {{SoundEffect::LevelIntro, play, atListener}}},
    {"Laid", nothing, bombLaid, {},
     {{SoundEffect::BombLaid, play, atListener},
      {SoundEffect::Fuse, SoundAction::StartLoop, inWorld, bombAt, 0}}},
    {"LaidInASecondSlot", bombLaid, secondSlotLaid, {},
     {{SoundEffect::BombLaid, play, atListener},
      {SoundEffect::Fuse, SoundAction::StartLoop, inWorld, bombAt, 1}}},
    {"LaidIntoASlotFreedInTheSameFrame", bombBlasting, freedAndLaidAgain, {},
     {{SoundEffect::BombLaid, play, atListener},
      {SoundEffect::Fuse, SoundAction::StartLoop, inWorld, bombAt, 0}}},
    {"Refused", nothing, nothing, {true, false}, {{SoundEffect::BombRefused, play, atListener}}},
    {"FuseBurnsOn", bombLaid, fuseBurns, {}, {}},
    {"BlastStart", bombLaid, blastStarts, {},
     {{SoundEffect::Fuse, SoundAction::StopLoop, inWorld, bombAt, 0}, {SoundEffect::Blast, play, inWorld, bombAt}}},
    {"BlastEnd", bombBlasting, blastEnds, {}, {}},
    {"Kill", nothing, enemyOneKilled, {}, {{SoundEffect::EnemyKilled, play, inWorld, enemyOneAt}}},
    {"HitAndDeath", nothing, playerDies, {},
     {{SoundEffect::PlayerHit, play, atListener}, {SoundEffect::PlayerDying, play, atListener}}},
    {"HitWhileDead", playerDies, hitAgain, {}, {{SoundEffect::PlayerHit, play, atListener}}},
    {"Restart", deadWithItemTaken, restarted, {false, true}, {{SoundEffect::LevelIntro, play, atListener}}},
    {"PickUpFreeze", nothing, pickedFreeze, {}, {{SoundEffect::FreezePickUp, play, inWorld, startItemPos}}},
    {"PickUpBomb", nothing, pickedBomb, {}, {{SoundEffect::BombPickUp, play, inWorld, startItemPos}}},
    {"PickUpRambo", nothing, pickedRambo, {}, {{SoundEffect::RamboPickUp, play, inWorld, startItemPos}}},
    {"FreezeEnds", freezeRuns, freezeEnds, {}, {{SoundEffect::EffectEnd, play, atListener}}},
    {"RamboEnds", ramboRuns, ramboEnds, {}, {{SoundEffect::EffectEnd, play, atListener}}},
    {"PlayerFootDown", walkFrame1, walkFrame2, {}, {{SoundEffect::PlayerStep, play, atListener}}},
    {"PlayerFootInTheAir", walkFrame2, walkFrame3, {}, {}},
    {"EnemyFeetDown", enemyFrame1, enemyFrame2, {}, enemySteps(-1)},
    {"KilledEnemiesAreSilent", oneKilledAtFrame1, enemyFrame2, {}, enemySteps(1)},
    {"FrozenEnemiesAreSilent", frozenAtFrame1, enemyFrame2, {}, {}},
    {"StillEnemiesAreSilent", standingStillAtFrame1, enemyFrame2, {}, {}},
    {"Win", nothing, won, {}, {{SoundEffect::WinFanfare, play, atListener}}},
    {"Teleported", nothing, teleported, {}, {{SoundEffect::Teleport, play, atListener}}},
};

// gtest shows a row by its name.
void PrintTo(const EventCase& row, std::ostream* out) { *out << row.name; }

class SoundEventTable : public GameFixture, public testing::WithParamInterface<EventCase> {};

TEST_P(SoundEventTable, YieldsTheRowsEvents) {
    const EventCase& row = GetParam();
    row.before(world);
    const SoundSnapshot before = takeSoundSnapshot(world, options.enemyMovement);
    row.change(world);
    const SoundEvents events = soundEvents(before, takeSoundSnapshot(world, options.enemyMovement), row.facts);
    ASSERT_EQ(events.count, static_cast<int>(row.expected.size()));
    for (int i = 0; i < events.count; ++i) {
        const SoundEvent& got = events.items[i];
        const Expected& want = row.expected[i];
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(got.effect, want.effect);
        EXPECT_EQ(got.action, want.action);
        EXPECT_EQ(got.place, want.place);
        if (want.place == inWorld) {
            EXPECT_EQ(got.position, want.position);
        }
        if (want.effect == SoundEffect::Fuse) {
            EXPECT_EQ(got.bombSlot, want.bombSlot);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SoundEventTable, testing::ValuesIn(eventCases),
                         [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

class SoundEventRules : public GameFixture {};

// The game's own update makes the blast: its fuse stops and the blast starts in one frame.
TEST_F(SoundEventRules, TheUpdateThatBlastsTheBombStopsItsFuse) {
    parkEnemies();
    options.enemyMovement = false;
    bombLaid(world);
    updateAt(0.0);
    SoundSnapshot before = takeSoundSnapshot(world, options.enemyMovement);
    for (double t = 1.0; t < 5.5; t += 1.0) {
        updateAt(t);
        EXPECT_EQ(soundEvents(before, takeSoundSnapshot(world, options.enemyMovement), {}).count, 0) << t;
        before = takeSoundSnapshot(world, options.enemyMovement);
    }
    updateAt(5.5);
    const SoundEvents events = soundEvents(before, takeSoundSnapshot(world, options.enemyMovement), {});
    ASSERT_EQ(events.count, 2);
    EXPECT_EQ(events.items[0].action, SoundAction::StopLoop);
    EXPECT_EQ(events.items[1].effect, SoundEffect::Blast);
}

TEST_F(SoundEventRules, SwitchingSoundBackOnRestartsOnlyBurningFuses) {
    layIn(world, 0, 1.0f);
    layIn(world, 2, 1.0f);
    bombs[2].exploded = true;
    layIn(world, 3, 2.0f);
    const SoundEvents fuses = burningFuses(takeSoundSnapshot(world, options.enemyMovement));
    ASSERT_EQ(fuses.count, 2);
    EXPECT_EQ(fuses.items[0].bombSlot, 0);
    EXPECT_EQ(fuses.items[1].bombSlot, 3);
    for (int i = 0; i < fuses.count; ++i) EXPECT_EQ(fuses.items[i].action, SoundAction::StartLoop);
}

TEST(SoundFiles, EveryEffectHasItsOwnWaveFile) {
    std::vector<std::string> names;
    for (int i = 0; i < soundEffectCount; ++i) {
        const std::string name = soundFileName(static_cast<SoundEffect>(i));
        EXPECT_EQ(name.substr(name.size() - 4), ".wav");
        for (const std::string& other : names) EXPECT_NE(name, other);
        names.push_back(name);
    }
    EXPECT_EQ(std::string(soundFileName(SoundEffect::count)), "");
}

}  // namespace
