// The level's moving pieces without a window, on small levels of boxes: a
// door opens as the player comes near and closes after its wait, a button
// opens a named door, a team of two opens as one, a door resting open
// closes when fired, a closing door goes back rather than crush the player,
// a lift carries the player up and down, a train runs its corners and waits,
// the periodic pieces stand where their clocks put them, and a hostile
// entity text ends in a defined state without a hang.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "game/movers.h"
#include "support/map_walk_fixture.h"

namespace {

std::string entity(std::initializer_list<std::pair<const char*, std::string>> fields) {
    std::string text = "{\n";
    for (const auto& [key, value] : fields) text += "\"" + std::string(key) + "\" \"" + value + "\"\n";
    return text + "}\n";
}

std::string model(int index) { return "*" + std::to_string(index); }

const std::string worldspawn = entity({{"classname", "worldspawn"}});

// A wall across the way at x 300..320 with a door in it, z -300..-100,
// 128 high, rising (angle -1) on approach by 128 - 8.
Scene doorAhead() {
    Scene scene = ground();
    scene.addBox({300, 0, -600}, {320, 200, -300});
    scene.addBox({300, 0, -100}, {320, 200, 200});
    scene.addBox({300, 128, -300}, {320, 200, -100});
    const int door = scene.addMovingBox({300, 0, -300}, {320, 128, -100});
    scene.entities = worldspawn + entity({{"classname", "func_door"}, {"model", model(door)}, {"angle", "-1"}});
    return scene;
}

// A button ahead at x 200..216, moving away (+x) by 16 - 4; a door far off
// that it opens by name, and a relay and a delay between them.
Scene buttonAndDoor() {
    Scene scene = ground();
    scene.addBox({216, 0, -600}, {240, 200, 200});
    const int button = scene.addMovingBox({200, 20, -230}, {216, 60, -170});
    const int door = scene.addMovingBox({1000, 0, -300}, {1020, 128, -100});
    scene.entities = worldspawn +
                     entity({{"classname", "func_button"}, {"model", model(button)}, {"angle", "0"},
                             {"target", "relay"}}) +
                     entity({{"classname", "target_relay"}, {"targetname", "relay"}, {"target", "later"}}) +
                     entity({{"classname", "target_delay"}, {"targetname", "later"}, {"target", "gate"},
                             {"wait", "0.5"}}) +
                     entity({{"classname", "func_door"}, {"model", model(door)}, {"angle", "-1"},
                             {"targetname", "gate"}});
    return scene;
}

// Two doors of one team side by side at x 300, sliding apart along z.
Scene doorPair() {
    Scene scene = ground();
    const int left = scene.addMovingBox({300, 0, -300}, {320, 128, -200});
    const int right = scene.addMovingBox({300, 0, -200}, {320, 128, -100});
    scene.entities = worldspawn +
                     entity({{"classname", "func_door"}, {"model", model(left)}, {"angle", "90"}, {"team", "pair"}}) +
                     entity({{"classname", "func_door"}, {"model", model(right)}, {"angle", "270"}, {"team", "pair"}});
    return scene;
}

// A named door across the way ahead at x 200..220, built closed, that
// sinks (angle -2) by 128 - 8 to open: START_OPEN rests it open.
Scene doorRestingOpen() {
    Scene scene = ground();
    const int door = scene.addMovingBox({200, 0, -300}, {220, 128, -100});
    scene.entities = worldspawn + entity({{"classname", "func_door"}, {"model", model(door)}, {"angle", "-2"},
                                          {"targetname", "t"}, {"spawnflags", "1"}, {"wait", "1"}});
    return scene;
}

// A lift 128 across at x 200..328 built with its top at 136, resting 128 lower (top at 8).
Scene lift() {
    Scene scene = ground();
    const int plat = scene.addMovingBox({200, -200, -264}, {328, 136, -136});
    scene.entities = worldspawn + entity({{"classname", "func_plat"}, {"model", model(plat)}, {"height", "128"}});
    return scene;
}

// A 32-unit piece built round its origin, and the entity text for it.
Scene pieceWith(const std::string& fields) {
    Scene scene = ground();
    const int piece = scene.addMovingBox({-16, -100, -16}, {16, 16, 16});
    scene.entities = worldspawn + "{\n\"model\" \"" + model(piece) + "\"\n" + fields + "}\n";
    return scene;
}

class Movement : public MapMovement {
protected:
    const Mover& mover(size_t index) const { return world.movers.movers.at(index); }
    glm::vec3 offset(size_t index) const { return mover(index).place.offset; }
    int eventsOf(MoverEventKind kind) const { return counted[int(kind)]; }
    int counted[3] = {0, 0, 0};

    // A frame as the game runs it, counting the movers' events.
    void play(double seconds, bool forward) {
        frame(seconds, forward);
        for (const MoverEvent& event : world.movers.events) ++counted[int(event.kind)];
        ASSERT_TRUE(bodyFree()) << "at " << player.x << " " << player.y << " " << player.z;
    }
    void playFor(double seconds, bool forward) {
        for (int i = 0; i < int(std::lround(seconds / 0.02)); ++i) play(0.02, forward);
    }
};

TEST_F(Movement, ADoorOpensAsThePlayerComesAndClosesAfterItsWait) {
    enter(doorAhead());
    ASSERT_EQ(world.movers.movers.size(), 1u);
    // Standing far off, nothing happens.
    playFor(1.0, false);
    EXPECT_EQ(mover(0).state, MoverState::atFirst);
    // Walking on: it rises out of the way and the player walks through.
    playFor(2.0, true);
    EXPECT_GT(player.x, 400.0f);
    EXPECT_EQ(mover(0).state, MoverState::atSecond);
    EXPECT_NEAR(offset(0).y, 120.0f, 0.01f);
    // Far beyond its reach, it closes after its wait of 2 s.
    playFor(1.0, true);
    playFor(2.5, false);
    EXPECT_EQ(mover(0).state, MoverState::atFirst);
    EXPECT_EQ(offset(0).y, 0.0f);
    EXPECT_EQ(eventsOf(MoverEventKind::started), 2);
    EXPECT_EQ(eventsOf(MoverEventKind::stopped), 2);
}

TEST_F(Movement, AButtonOpensTheDoorItNamesThroughARelayAndADelay) {
    enter(buttonAndDoor());
    ASSERT_EQ(world.movers.movers.size(), 2u);
    playFor(1.0, true);
    EXPECT_EQ(eventsOf(MoverEventKind::pressed), 1);
    EXPECT_NE(mover(0).state, MoverState::atFirst);
    // The button's 12 units at 40 a second, then the delay's half second.
    EXPECT_EQ(mover(1).state, MoverState::atFirst);
    playFor(0.5, false);
    EXPECT_NE(mover(1).state, MoverState::atFirst);
    playFor(1.0, false);
    EXPECT_NEAR(offset(1).y, 120.0f, 0.01f);
    // The button goes back after its wait of 1 s; the door after its 2 s.
    playFor(2.0, false);
    EXPECT_EQ(mover(0).state, MoverState::atFirst);
    EXPECT_EQ(mover(1).state, MoverState::atFirst);
}

TEST_F(Movement, ATeamOfTwoDoorsOpensAsOne) {
    enter(doorPair());
    ASSERT_EQ(world.movers.triggers.size(), 1u);
    playFor(0.5, true);
    ASSERT_NE(mover(0).state, MoverState::atFirst);
    EXPECT_EQ(mover(1).state, mover(0).state);
    playFor(0.5, false);
    // Apart along z, each by its width less the lip: 100 - 8.
    EXPECT_NEAR(offset(0).z, -92.0f, 0.01f);
    EXPECT_NEAR(offset(1).z, 92.0f, 0.01f);
}

TEST_F(Movement, ADoorRestingOpenClosesWhenFiredAndOpensAgain) {
    enter(doorRestingOpen());
    EXPECT_EQ(offset(0).y, -120.0f);
    // The way is open: the player walks over it.
    playFor(1.0, true);
    EXPECT_GT(player.x, 250.0f);
    // Fired, it rises to where it was built, waits its second and sinks again.
    fireMovers(world.movers, "t");
    playFor(0.5, false);
    EXPECT_EQ(offset(0).y, 0.0f);
    playFor(1.5, false);
    EXPECT_EQ(offset(0).y, -120.0f);
}

TEST_F(Movement, AClosingDoorGoesBackRatherThanCrushThePlayer) {
    // Built closed on the floor at x 200..220 (rests closed), it opens when fired.
    Scene scene = ground();
    const int door = scene.addMovingBox({200, 0, -300}, {220, 128, -100});
    scene.entities = worldspawn + entity({{"classname", "func_door"}, {"model", model(door)}, {"angle", "-1"},
                                          {"targetname", "t"}, {"wait", "0.5"}});
    enter(scene);
    fireMovers(world.movers, "t");
    playFor(0.4, false);
    // The player steps under it and stays there while it comes down.
    player.x = 210.0f;
    const float eyeY = player.y;
    playFor(1.5, false);
    EXPECT_EQ(player.y, eyeY);
    EXPECT_GT(offset(0).y, 56.0f);
    // Gone from under it, it closes.
    player.x = 100.0f;
    playFor(3.0, false);
    EXPECT_EQ(mover(0).state, MoverState::atFirst);
}

TEST_F(Movement, ALiftCarriesThePlayerUpAndDown) {
    enter(lift());
    // Onto the lift's middle, then standing.
    playFor(0.4, true);
    playFor(0.3, false);
    ASSERT_GT(player.x, 220.0f);
    ASSERT_LT(player.x, 310.0f);
    // Up 128 at 200 a second, a second's wait, and down again with the player on it.
    float highest = 0.0f, lowestAfter = 1000.0f;
    for (int i = 0; i < 125; ++i) {
        play(0.02, false);
        const float feet = player.y - eyeHeight;
        highest = std::max(highest, feet);
        if (highest > 135.0f) lowestAfter = std::min(lowestAfter, feet);
    }
    EXPECT_NEAR(highest, 136.0f, 0.5f);
    EXPECT_NEAR(lowestAfter, 8.0f, 1.0f);
    EXPECT_FALSE(player.airborne);
}

TEST_F(Movement, ATrainRunsItsCornersAndWaits) {
    Scene scene = pieceWith("\"classname\" \"func_train\"\n\"target\" \"c1\"\n\"speed\" \"100\"\n");
    scene.entities += entity({{"classname", "path_corner"}, {"targetname", "c1"}, {"target", "c2"},
                              {"origin", Scene::origin({0, 300, 0})}}) +
                      entity({{"classname", "path_corner"}, {"targetname", "c2"}, {"target", "c3"}, {"wait", "1"},
                              {"origin", Scene::origin({200, 300, 0})}}) +
                      entity({{"classname", "path_corner"}, {"targetname", "c3"},
                              {"origin", Scene::origin({200, 300, -200})}});
    enter(scene);
    const std::pair<double, glm::vec3> stops[] = {{1.0, {100, 300, 0}},  {2.5, {200, 300, 0}},
                                                  {4.0, {200, 300, -100}}, {6.0, {200, 300, -200}},
                                                  {9.0, {200, 300, -200}}};
    double at = 0.0;
    for (const auto& [time, place] : stops) {
        for (; at < time - 1e-9; at += 0.01) stepMovers(world, 0.01);
        EXPECT_NEAR(glm::length(offset(0) - place), 0.0f, 0.5f) << "at " << time << " s";
    }
}

struct PieceCase {
    const char* name;
    const char* fields;
    double seconds;
    glm::vec3 offset;  // where the piece's origin stands
    glm::vec3 corner;  // where its corner (16, -100, 16) is turned to, less the offset
};

class PiecePlaces : public Movement, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(PiecePlaces, StandWhereTheirClocksPutThem) {
    const PieceCase& c = GetParam();
    enter(pieceWith(std::string(c.fields) + "\"origin\" \"0 0 300\"\n"));
    for (int i = 0; i < int(std::lround(c.seconds / 0.01)); ++i) stepMovers(world, 0.01);
    EXPECT_NEAR(glm::length(offset(0) - c.offset), 0.0f, 0.05f);
    const glm::vec3 corner = mover(0).place.turn * glm::vec3(16, -100, 16);
    EXPECT_NEAR(glm::length(corner - c.corner), 0.0f, 0.05f) << corner.x << " " << corner.y << " " << corner.z;
}

// The pendulum, 100 long, swings with a period of 2 pi sqrt(3 * 100 / 800) s.
const double pendulumQuarter = 2.0 * 3.14159265358979 * std::sqrt(300.0 / 800.0) / 4.0;

INSTANTIATE_TEST_SUITE_P(
    Pieces, PiecePlaces,
    ::testing::Values(
        // A quarter of its 4 s cycle: 32 up.
        PieceCase{"Bobbing", "\"classname\" \"func_bobbing\"\n", 1.0, {0, 332, 0}, {16, -100, 16}},
        // Along the file's x (spawnflag 1), 48 at a quarter of its 2 s cycle.
        PieceCase{"BobbingAlongX", "\"classname\" \"func_bobbing\"\n\"spawnflags\" \"1\"\n\"height\" \"48\"\n\"speed\" \"2\"\n",
                  0.5, {48, 300, 0}, {16, -100, 16}},
        // 90 degrees a second about the up axis: after 1 s, x turns to -z.
        PieceCase{"Rotating", "\"classname\" \"func_rotating\"\n\"speed\" \"90\"\n", 1.0, {0, 300, 0}, {16, -100, -16}},
        // A quarter swing: 30 degrees about the file's x axis.
        PieceCase{"Pendulum", "\"classname\" \"func_pendulum\"\n", pendulumQuarter, {0, 300, 0},
                  glm::vec3(glm::rotate(glm::mat4(1.0f), glm::radians(30.0f), glm::vec3(1, 0, 0)) *
                            glm::vec4(16, -100, 16, 1))}),
    [](const ::testing::TestParamInfo<PieceCase>& info) { return std::string(info.param.name); });

// Rings of fires, corners that lead nowhere or round in no distance,
// speeds that are no speeds and sizes beyond any map: made and stepped, it
// all stays finite and ends.
TEST_F(Movement, AHostileEntityTextEndsInADefinedState) {
    Scene scene = ground();
    const int a = scene.addMovingBox({0, 300, 0}, {10, 310, 10});
    const int b = scene.addMovingBox({100, 300, 0}, {110, 310, 10});
    const int c = scene.addMovingBox({200, 300, 0}, {210, 310, 10});
    const int d = scene.addMovingBox({300, 300, 0}, {310, 310, 10});
    const int e = scene.addMovingBox({400, 300, 0}, {410, 310, 10});
    scene.entities =
        worldspawn +
        entity({{"classname", "target_relay"}, {"targetname", "ring"}, {"target", "ring2"}}) +
        entity({{"classname", "target_relay"}, {"targetname", "ring2"}, {"target", "ring"}}) +
        entity({{"classname", "target_delay"}, {"targetname", "ring"}, {"target", "ring"}, {"delay", "-1"}}) +
        entity({{"classname", "func_door"}, {"model", model(a)}, {"targetname", "ring"}, {"target", "ring"},
                {"speed", "-5"}, {"lip", "-1e30"}, {"wait", "nan"}}) +
        entity({{"classname", "func_train"}, {"model", model(b)}, {"target", "loop"}, {"speed", "0"}}) +
        entity({{"classname", "path_corner"}, {"targetname", "loop"}, {"target", "loop"}}) +
        entity({{"classname", "func_train"}, {"model", model(c)}, {"target", "nowhere"}}) +
        entity({{"classname", "func_bobbing"}, {"model", model(d)}, {"speed", "0"}, {"height", "1e38"}}) +
        entity({{"classname", "func_pendulum"}, {"model", model(e)}, {"speed", "-30"}}) +
        entity({{"classname", "func_door"}, {"model", "*99"}}) +
        entity({{"classname", "func_plat"}, {"model", model(a)}});
    scene.models[size_t(b)].maxs = glm::vec3(1e30f);
    enter(scene);
    ASSERT_EQ(world.movers.movers.size(), 5u);
    fireMovers(world.movers, "ring");
    for (int i = 0; i < 500; ++i) stepMovers(world, 0.02);
    for (const Mover& m : world.movers.movers) {
        for (int q = 0; q < 3; ++q) {
            EXPECT_TRUE(std::isfinite(m.place.offset[q]));
            EXPECT_TRUE(std::isfinite(m.placedBounds.mins[q]) && std::isfinite(m.placedBounds.maxs[q]));
        }
        EXPECT_TRUE(std::isfinite(m.progress));
    }
    EXPECT_LE(world.movers.pending.size(), 256u);
}

}  // namespace
