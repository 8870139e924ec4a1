// The sounds a frame asks for: the records changed as an update or the input
// step changes them, the snapshots before and after compared, and the events
// checked row by row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/brush_entities.h"
#include "game/sound_events.h"
#include "support/files.h"
#include "support/game_fixture.h"
#include "support/log_text.h"

namespace {

// One event a row waits for. Effect, action and place are compared in every row, while the fields
// with defaults count only for some effects, so a row leaves them out where they are not checked.
struct Expected {
    SoundEffect effect;
    SoundAction action;
    SoundPlace place;
    glm::vec3 position = glm::vec3(0.0f);  // checked for world sounds
    // Compared for fuse events only, since each burning fuse is a loop of its own, told apart by
    // its slot.
    int bombSlot = -1;
    int mover = -1;  // checked for the run loop
};

// One frame in miniature. The test runs before, takes a snapshot, runs change, takes a second one
// and compares the events drawn from the pair with expected, in order. Whatever before sets up is
// old news and must make no sound by itself.
struct EventCase {
    const char* name;
    void (*before)(World& world);  // records as the previous frame left them (after the fixture's start values)
    void (*change)(World& world);  // what this frame's update and input did
    // What the two snapshots cannot show. The rows use the first flag for a refused bomb and the
    // second for the level intro; empty braces leave both false.
    FrameSoundFacts facts;
    std::vector<Expected> expected;
};

// Must equal the place layIn writes, because positions are compared exactly.
const glm::vec3 bombAt(100.0f, 28.0f, -300.0f);
// The start place, not where enemyOneKilled leaves the enemy: the kill must be heard where the
// enemy stood before this frame.
const glm::vec3 enemyOneAt(enemyStarts[1].x, enemyStarts[1].y, enemyStarts[1].z);

void nothing(World&) {}

// Clears the slot first, so a bomb laid over a blasting one keeps neither its exploded flag nor
// its timer. Rows that lay two bombs in turn give different laidAt values, as a real second bomb
// would have.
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
// Only the timer moves, which must make no sound: the fuse loop is already running from the frame
// that laid the bomb.
void fuseBurns(World& world) { world.bombs[0].timer += 0.5; }
void blastStarts(World& world) {
    world.bombs[0].exploded = true;
    world.bombs[0].timer = 0.0;
}
// Empties the whole slot. The row expects silence, as the fuse was stopped when the blast began.
void blastEnds(World& world) { world.bombs[0] = Bomb{}; }
// The blast freed slot 0 in the update, and the input step laid a new bomb there.
void freedAndLaidAgain(World& world) { layIn(world, 0, 7.0f); }
void secondSlotLaid(World& world) { layIn(world, 1, 2.0f); }

// The z far below the level is the trap in this row: a sound placed from the later snapshot would
// come from z -100000 instead of the start place.
void enemyOneKilled(World& world) {
    world.enemies[1].killed = true;
    world.enemies[1].z = -100000.0f;
}
// Sets two things that are heard separately: a new deathTime is a hit, and dead turning true is
// the death.
void playerDies(World& world) {
    world.player.dead = true;
    world.player.deathTime = 3.0;
}
// Differs from the 3.0 in playerDies, so that a player who is already dead is hit again without
// dying again.
void hitAgain(World& world) { world.player.deathTime = 4.0; }
void deadWithItemTaken(World& world) {
    playerDies(world);
    world.game.itemIndex = 2;
}
// The item index falls from 2 to 0 here. The row expects the intro alone, so an index that goes
// back to the start must not pass for a pick-up, nor a cleared dead flag for a hit.
void restarted(World& world) {
    world.player.dead = false;
    world.game.itemIndex = 0;
}
// Writes the kind at the index the game moves on to, which is the one that picks the sound. The
// item's place is zeroed because the rows expect startItemPos, the place from the snapshot before
// the pick-up.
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
// Frame 2 is the one where a foot comes down: going from 1 to 2 gives a step, going on from 2 to 3
// gives none.
void walkFrame2(World& world) { world.player.animFrame = 2; }
void walkFrame3(World& world) { world.player.animFrame = 3; }
void enemyFrame1(World& world) { world.game.enemyFrame = 1; }
void enemyFrame2(World& world) { world.game.enemyFrame = 2; }
// The freeze stays on through the change, which moves only the enemy frame, so neither footsteps
// nor the end of the effect may be heard.
void frozenAtFrame1(World& world) {
    world.game.enemyFrame = 1;
    world.game.freezeActive = true;
}
// The switch lives in the global options, not in the world, so the test hands it to
// takeSoundSnapshot beside the world for both snapshots.
void standingStillAtFrame1(World& world) {
    world.game.enemyFrame = 1;
    options.enemyMovement = false;
}
// The kill belongs to the frame before, so this row hears no kill, only the steps of the enemies
// still alive.
void oneKilledAtFrame1(World& world) {
    world.game.enemyFrame = 1;
    enemyOneKilled(world);
}
void won(World& world) { world.gameWon = true; }

// The level's movers, one of each kind that is heard, as makeMovers would leave them.
constexpr int doorMover = 0, buttonMover = 1, liftMover = 2, trainMover = 3;
// Two distinct places, so a row with two movers shows that each sound takes its position from its
// own event.
const glm::vec3 moverAt(320.0f, 64.0f, -480.0f);
const glm::vec3 otherMoverAt(-200.0f, 16.0f, 900.0f);

// The order of kinds must match the index constants above, door 0 to train 3. Clearing first keeps
// those indices right if the list already held movers.
void someMovers(World& world) {
    const MoverKind kinds[] = {MoverKind::door, MoverKind::button, MoverKind::plat, MoverKind::train};
    world.movers.movers.clear();
    for (MoverKind kind : kinds) {
        Mover mover;
        mover.kind = kind;
        world.movers.movers.push_back(mover);
    }
}

// A movers' step that gave these events, after the steps before it.
void stepGave(World& world, std::vector<MoverEvent> events) {
    // Counted before the move below, which leaves the vector's size unspecified. The total only
    // grows while the list holds just the latest step, and it is the total that tells new events
    // from ones already heard.
    world.movers.eventTotal += events.size();
    world.movers.events = std::move(events);
}

void doorStarts(World& world) { stepGave(world, {{MoverEventKind::started, doorMover, moverAt}}); }
void doorStops(World& world) { stepGave(world, {{MoverEventKind::stopped, doorMover, moverAt}}); }
void liftStarts(World& world) { stepGave(world, {{MoverEventKind::started, liftMover, moverAt}}); }
void trainWaitsAtACorner(World& world) { stepGave(world, {{MoverEventKind::stopped, trainMover, moverAt}}); }
// A press also sets the button moving, giving two events. Only the click is expected: a button has
// neither clunk nor hum.
void buttonPressed(World& world) {
    stepGave(world, {{MoverEventKind::pressed, buttonMover, moverAt}, {MoverEventKind::started, buttonMover, moverAt}});
}
void buttonComesBack(World& world) { stepGave(world, {{MoverEventKind::stopped, buttonMover, moverAt}}); }
// The press of a button opens a door in the same step.
void buttonOpensTheDoor(World& world) {
    // The list order is the order heard: the button's click, then the door's clunk and hum at the
    // door's own place.
    stepGave(world, {{MoverEventKind::pressed, buttonMover, moverAt},
                     {MoverEventKind::started, buttonMover, moverAt},
                     {MoverEventKind::started, doorMover, otherMoverAt}});
}
// The lift arrives as the train leaves.
void liftStopsTrainStarts(World& world) {
    stepGave(world,
             {{MoverEventKind::stopped, liftMover, moverAt}, {MoverEventKind::started, trainMover, otherMoverAt}});
}
// Earlier steps of the same frame gave two events that are gone; only the last step's are kept.
void threeStepsInAFrame(World& world) {
    // With the door's event the total rises by 3 while the list holds 1, so the total's growth
    // cannot serve as the number of events to read from the list.
    world.movers.eventTotal += 2;
    doorStarts(world);
}
// The movers' step ran, but nothing started, stopped or was pressed.
void quietStep(World& world) { world.movers.events.clear(); }
// Used as the earlier state: the door's start is still in the list when the frame begins, and must
// not be heard a second time.
void moversWithADoorStarted(World& world) {
    someMovers(world);
    doorStarts(world);
}
// A running count rather than a flag, so the snapshots differ by one after each teleport with
// nothing to reset.
void teleported(World& world) { world.player.teleports += 1; }

constexpr SoundAction play = SoundAction::Play;
constexpr SoundPlace atListener = SoundPlace::Listener;
constexpr SoundPlace inWorld = SoundPlace::World;

// Every enemy at its start place, except those the row killed.
std::vector<Expected> enemySteps(int skipped) {
    // Listed by rising enemy index, since events are matched by position in the list. Passing -1
    // skips nobody, because the indices start at 0.
    std::vector<Expected> steps;
    for (int e = 0; e < enemyTotal; ++e)
        if (e != skipped)
            steps.push_back({SoundEffect::EnemyStep, play, inWorld,
                             glm::vec3(enemyStarts[e].x, enemyStarts[e].y, enemyStarts[e].z)});
    return steps;
}

// A door, lift or train setting off: its clunk and its hum; coming to rest: the hum stopped and the thud.
std::vector<Expected> setsOff(int mover, const glm::vec3& at) {
    // The -1 fills the bomb slot, which a hum does not have, so that the mover's index lands in
    // the last field. The index is what ties the hum to the later event that stops it.
    return {{SoundEffect::MoverStart, play, inWorld, at},
            {SoundEffect::MoverRun, SoundAction::StartLoop, inWorld, at, -1, mover}};
}
// The hum stops before the thud plays. The stopping event carries a position too, and it is
// compared like that of any world sound.
std::vector<Expected> comesToRest(int mover, const glm::vec3& at) {
    return {{SoundEffect::MoverRun, SoundAction::StopLoop, inWorld, at, -1, mover},
            {SoundEffect::MoverStop, play, inWorld, at}};
}
Expected clickAt(const glm::vec3& at) { return {SoundEffect::ButtonClick, play, inWorld, at}; }
// Takes the first list by value, so appending changes only this copy, and keeps the order: all of
// the first mover's sounds, then the second's.
std::vector<Expected> joined(std::vector<Expected> first, const std::vector<Expected>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Each row reads name, before, change, facts, expected events. The name becomes part of the test's
// name, so it must be unique and made of letters and digits. In LaidIntoASlotFreedInTheSameFrame
// slot 0 is occupied in both snapshots, yet a new bomb must be heard; only its flags and laidAt, 1
// against 7, tell it from the old one.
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
    {"DoorStarts", someMovers, doorStarts, {}, setsOff(doorMover, moverAt)},
    {"DoorStops", moversWithADoorStarted, doorStops, {}, comesToRest(doorMover, moverAt)},
    {"LiftStarts", someMovers, liftStarts, {}, setsOff(liftMover, moverAt)},
    {"TrainWaitsAtACorner", someMovers, trainWaitsAtACorner, {}, comesToRest(trainMover, moverAt)},
    {"ButtonPressedClicksAndDoesNotHum", someMovers, buttonPressed, {}, {clickAt(moverAt)}},
    {"ButtonComesBackSilently", someMovers, buttonComesBack, {}, {}},
    {"ButtonOpensADoor", someMovers, buttonOpensTheDoor, {},
     joined({clickAt(moverAt)}, setsOff(doorMover, otherMoverAt))},
    {"OneStopsAnotherStarts", someMovers, liftStopsTrainStarts, {},
     joined(comesToRest(liftMover, moverAt), setsOff(trainMover, otherMoverAt))},
    {"OnlyTheLastStepsEventsAreKept", someMovers, threeStepsInAFrame, {}, setsOff(doorMover, moverAt)},
    {"EventsAlreadyHeardAreNotHeardAgain", moversWithADoorStarted, nothing, {}, {}},
    {"AQuietStep", moversWithADoorStarted, quietStep, {}, {}},
};

// gtest shows a row by its name.
void PrintTo(const EventCase& row, std::ostream* out) { *out << row.name; }

// Joins the shared game fixture with a table row as parameter; gtest builds a new fixture object
// for each row.
class SoundEventTable : public GameFixture, public testing::WithParamInterface<EventCase> {};

TEST_P(SoundEventTable, YieldsTheRowsEvents) {
    const EventCase& row = GetParam();
    row.before(world);
    // Taken by value, so the change below cannot alter it.
    const SoundSnapshot before = takeSoundSnapshot(world, options.enemyMovement);
    row.change(world);
    const SoundEvents events = soundEvents(before, takeSoundSnapshot(world, options.enemyMovement), row.facts);
    // Must end the test on a mismatch, because the loop runs to the event count and would read
    // past the end of the row's shorter list.
    ASSERT_EQ(events.count, static_cast<int>(row.expected.size()));
    for (int i = 0; i < events.count; ++i) {
        const SoundEvent& got = events.items[i];
        const Expected& want = row.expected[i];
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(got.effect, want.effect);
        EXPECT_EQ(got.action, want.action);
        EXPECT_EQ(got.place, want.place);
        // A listener sound has no place in the world, so its position is left unchecked.
        if (want.place == inWorld) {
            EXPECT_EQ(got.position, want.position);
        }
        if (want.effect == SoundEffect::Fuse) {
            EXPECT_EQ(got.bombSlot, want.bombSlot);
        }
        if (want.effect == SoundEffect::MoverRun) {
            EXPECT_EQ(got.mover, want.mover);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SoundEventTable, testing::ValuesIn(eventCases),
                         [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

class SoundEventRules : public GameFixture {};

// The game's own update makes the blast: its fuse stops and the blast starts in one frame.
TEST_F(SoundEventRules, TheUpdateThatBlastsTheBombStopsItsFuse) {
    parkEnemies();
    // With movement off the enemies' steps are silent, as in the StillEnemiesAreSilent row, so the
    // zero counts below speak for the bomb alone.
    options.enemyMovement = false;
    bombLaid(world);
    // Runs before the first snapshot, so neither laying the bomb nor the first update counts as
    // something new.
    updateAt(0.0);
    SoundSnapshot before = takeSoundSnapshot(world, options.enemyMovement);
    // Updates at 1, 2, 3, 4 and 5 seconds must all be silent; the one at 5.5 is the first to find
    // the fuse burnt out.
    for (double t = 1.0; t < 5.5; t += 1.0) {
        updateAt(t);
        EXPECT_EQ(soundEvents(before, takeSoundSnapshot(world, options.enemyMovement), {}).count, 0) << t;
        // Moves on to the latest state, so each comparison spans one update, as in the game's
        // frames.
        before = takeSoundSnapshot(world, options.enemyMovement);
    }
    updateAt(5.5);
    const SoundEvents events = soundEvents(before, takeSoundSnapshot(world, options.enemyMovement), {});
    ASSERT_EQ(events.count, 2);
    EXPECT_EQ(events.items[0].action, SoundAction::StopLoop);
    EXPECT_EQ(events.items[1].effect, SoundEffect::Blast);
}

// Slots 0 and 3 burn, slot 2 is already blasting and slot 1 was never laid, so just 0 and 3 may
// start again. One snapshot is enough here: what matters is what burns now, not what changed.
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

// More mover events than are heard: the latest ones are, in their order,
// and they still fit with the intro and every bomb slot's sounds before them.
TEST_F(SoundEventRules, MoverEventsBeyondWhatIsHeardAreDropped) {
    someMovers(world);
    const SoundSnapshot before = takeSoundSnapshot(world, options.enemyMovement);
    bombBlasting(world);
    // The remaining slots each get a new bomb, which adds a laid sound and a fuse ahead of the
    // movers' sounds.
    for (int b = 1; b < bombSlotTotal; ++b) layIn(world, b, 2.0f);
    std::vector<MoverEvent> many;
    // Each event's x is its own number, which shows afterwards which ones were kept. Even numbers
    // start the door and odd ones stop it, so the last, 99, is a stop.
    for (int i = 0; i < 100; ++i)
        many.push_back({i % 2 == 0 ? MoverEventKind::started : MoverEventKind::stopped, doorMover,
                        glm::vec3(float(i), 0.0f, 0.0f)});
    stepGave(world, many);
    const SoundSnapshot after = takeSoundSnapshot(world, options.enemyMovement);
    // The cut is already made in the snapshot, not first when the sounds are drawn from it.
    EXPECT_EQ(after.moverEventCount, heardMoverEventTotal);
    const SoundEvents events = soundEvents(before, after, {false, true});
    ASSERT_LE(events.count, SoundEvents::capacity);
    std::vector<SoundEvent> movers;
    for (int i = 0; i < events.count; ++i)
        if (events.items[i].effect == SoundEffect::MoverStart || events.items[i].effect == SoundEffect::MoverRun ||
            events.items[i].effect == SoundEffect::MoverStop)
            movers.push_back(events.items[i]);
    // Twice the number of events, since a start gives clunk and hum, and a stop gives the hum's
    // end and the thud. Also guards front and back below, which need a list that is not empty.
    ASSERT_EQ(movers.size(), 2u * heardMoverEventTotal);
    // If 10 events were heard, they would be numbers 90 to 99, so the first sound would lie at x
    // 90 and the last at 99.
    EXPECT_EQ(movers.front().position.x, float(100 - heardMoverEventTotal));
    EXPECT_EQ(movers.back().position.x, 99.0f);
    EXPECT_EQ(movers.back().effect, SoundEffect::MoverStop);
}

// However many mover events a step gives, with every other sound at once, nothing overflows.
TEST_F(SoundEventRules, AFullFrameStopsAtTheCapacity) {
    // This and the next four calls are the earlier state that the changes below need: a freeze
    // must run before it can end, and both walk frames must stand at 1 to step to 2.
    someMovers(world);
    playerDies(world);
    freezeRuns(world);
    walkFrame1(world);
    enemyFrame1(world);
    const SoundSnapshot before = takeSoundSnapshot(world, options.enemyMovement);
    for (int b = 0; b < bombSlotTotal; ++b) layIn(world, b, 3.0f);
    // Kills enemy 0 alone, so the same frame holds a kill and the steps of the others.
    for (int e = 0; e < enemyTotal; ++e) world.enemies[e].killed = e == 0;
    hitAgain(world);
    freezeEnds(world);
    walkFrame2(world);
    enemyFrame2(world);
    teleported(world);
    won(world);
    pickedBomb(world);
    std::vector<MoverEvent> many(1000, MoverEvent{MoverEventKind::started, liftMover, moverAt});
    stepGave(world, many);
    const SoundEvents events = soundEvents(before, takeSoundSnapshot(world, options.enemyMovement), {true, true});
    // Equality, not just a bound: this frame must fill the list to its last place and then stop.
    EXPECT_EQ(events.count, SoundEvents::capacity);
}

TEST_F(SoundEventRules, NoMoverEventsNoMoverSounds) {
    someMovers(world);
    const SoundSnapshot before = takeSoundSnapshot(world, options.enemyMovement);
    // A step that ran and gave nothing: the total grows by 0 and the list is empty.
    stepGave(world, {});
    EXPECT_EQ(soundEvents(before, takeSoundSnapshot(world, options.enemyMovement), {}).count, 0);
}

// The game's own level has no movers: its updates give no mover event and no mover sound.
TEST_F(SoundEventRules, TheDefaultLevelGivesNoMoverEvents) {
    const std::vector<uint8_t> bytes = readFileBytes(std::string(QX_SOURCE_DIR) + "/data/maps/q3dm1.bsp");
    Level defaultLevel;
    captureOutput([&] {
        parseLevel(bytes.data(), bytes.size(), "maps\\q3dm1.bsp", defaultLevel);
        placeBrushEntities(defaultLevel);
    });
    // Without a parsed level the loop below could pass while checking nothing of the map.
    ASSERT_FALSE(defaultLevel.failed);
    useLevel(world, defaultLevel);
    SoundSnapshot before = takeSoundSnapshot(world, options.enemyMovement);
    // About sixty updates, 0.05 seconds apart, covering three seconds of play.
    for (double t = 0.0; t < 3.0; t += 0.05) {
        captureOutput([&] { updateAt(t); });
        const SoundSnapshot after = takeSoundSnapshot(world, options.enemyMovement);
        // The running total is checked beside the list, because a later step in the same frame
        // could have replaced an earlier one's events.
        EXPECT_EQ(after.moverEventTotal, 0u);
        EXPECT_EQ(after.moverEventCount, 0);
        const SoundEvents events = soundEvents(before, after, {});
        // Other sounds, such as enemies' steps, may come up here, so the loop rules out the four
        // mover sounds instead of asking for no events.
        for (int i = 0; i < events.count; ++i) {
            EXPECT_NE(events.items[i].effect, SoundEffect::MoverStart);
            EXPECT_NE(events.items[i].effect, SoundEffect::MoverRun);
            EXPECT_NE(events.items[i].effect, SoundEffect::MoverStop);
            EXPECT_NE(events.items[i].effect, SoundEffect::ButtonClick);
        }
        before = after;
    }
}

TEST(SoundFiles, EveryEffectHasItsOwnWaveFile) {
    std::vector<std::string> names;
    for (int i = 0; i < soundEffectCount; ++i) {
        const std::string name = soundFileName(static_cast<SoundEffect>(i));
        // A name shorter than four characters makes substr throw, which also fails the test, so an
        // effect added without a file name is caught here.
        EXPECT_EQ(name.substr(name.size() - 4), ".wav");
        // Compares with the names gathered so far, which covers every pair once and finds two
        // effects sharing a file.
        for (const std::string& other : names) EXPECT_NE(name, other);
        names.push_back(name);
    }
    EXPECT_EQ(std::string(soundFileName(SoundEffect::count)), "");
}

}  // namespace
