// A whole game on the default level played by a fixed script, without a
// window: walks, turns, mouse turns, looks and bombs drawn from a seeded
// generator, the frame loop's update rule and a set clock. What it printed
// and where the player and the enemies stood every few frames must match
// the record kept in tests/golden, so a change to the movement rules that
// moves anyone on the default level (its one flat floor) shows at once.
//
// To renew the record after a change that is meant to move someone, run
// the test with QX_RENEW_GOLDEN=1 and look at the difference before keeping it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>

#include "app/frame_pacing.h"
#include "app/game_reports.h"
#include "assets/level.h"
#include "game/camera.h"
#include "game/player_floor.h"
#include "game/player_moves.h"
#include "game/start_places.h"
#include "game/update.h"
#include "game/world.h"
#include "gfx/clock.h"
#include "gfx/options.h"
#include "hud/messages.h"
#include "support/files.h"
#include "support/log_text.h"

namespace {

const std::string sourceDir = QX_SOURCE_DIR;
const std::string goldenPath = sourceDir + "/tests/golden/default_level_game.txt";

double now = 0.0;
double setClock() { return now; }
void noSleep(double) {}

Model characterModel() {
    std::string obj, mtl;
    Model model;
    readGameFile(sourceDir + "/data/models/char1.obj", obj);
    readGameFile(sourceDir + "/data/models/char1.mtl", mtl);
    captureOutput([&] { parseModel(&mtl, "models\\char1.mtl", &obj, "models\\char1.obj", model); });
    return model;
}

// The world as world assembly leaves it, without the window's models.
void assemble(World& world, const Level& level, const Model& character) {
    useLevel(world, level);
    placePlayerAtStart(world);
    world.rules.playerBox = boxOf(character);
    measureStartFloor(world);
    for (int i = 0; i < enemyTotal; ++i) {
        world.rules.enemyBoxes[i] = boxOf(character);
        world.enemies[i].model = i;
    }
    StartPlaces places = literalStartPlaces();
    readStartPlaces(level.entities, places);
    useStartPlaces(world, places);
    placeEnemiesAtStart(world);
    world.game.itemShown = ItemPose{world.game.itemPos, startItemScale, 0.0f};
}

std::string numberText(float value) {
    std::ostringstream text;
    text << std::setprecision(9) << value;
    return text.str();
}

// One line per sample: frame, the player's place, heading, pitch and state,
// the kills, and every enemy's place.
std::string sampleLine(int frame, const World& world) {
    const Player& p = world.player;
    std::string line = std::to_string(frame) + " " + numberText(p.x) + " " + numberText(p.y) + " " +
                       numberText(p.z) + " " + numberText(p.heading) + " " + numberText(p.pitch) + " " +
                       std::to_string(p.dead) + " " + std::to_string(world.game.kills);
    for (const Enemy& e : world.enemies)
        line += " | " + numberText(e.x) + " " + numberText(e.y) + " " + numberText(e.z);
    return line + "\n";
}

// The script: runs of one action each, their kind and length drawn from
// mt19937 (whose sequence the standard fixes) by plain modulo.
std::string playScript(World& world, TickClock& tickClock, int frames) {
    FrameReports reports;
    std::mt19937 draw(20261217u);
    std::string samples;
    double lastUpdateTime = now;
    int action = 0, left = 0;
    for (int frame = 0; frame < frames && !world.gameWon; ++frame) {
        now += 0.02;
        bool updateRan = false;
        if (gameUpdateDue(now, lastUpdateTime)) {
            GameEvents events;
            updateGame(world, nextTick(tickClock, now, options.enemyMovement), events);
            reportGameEvents(events, reports);
            if (world.gameWon) break;
            lastUpdateTime = now;
            updateRan = true;
        }
        if (left == 0) {
            action = int(draw() % 8);
            left = 1 + int(draw() % 120);
        }
        --left;
        PlayerCommand command;
        command.updateRan = updateRan;
        command.now = now;
        switch (action) {
            case 0: case 1: case 2: command.forward = true; break;
            case 3: command.backward = true; break;
            case 4: command.turnLeft = true; break;
            case 5: command.turnRight = true; break;
            case 6:
                command.mouseTurnRight = true;
                command.mouseTurn = -float(draw() % 30) * 0.5f;
                command.tilt = left % 40 == 0;
                command.tiltBy = command.tilt ? (left % 80 == 0 ? 3.0f : -3.0f) : 0.0f;
                break;
            default:
                command.layBomb = left % 30 == 0;
                command.forward = true;
                break;
        }
        movePlayer(world, command);
        if (frame % 25 == 0) samples += sampleLine(frame, world);
    }
    samples += sampleLine(-1, world);
    return samples;
}

}  // namespace

TEST(ScriptedGame, OnTheDefaultLevelPlaysAsRecorded) {
    setClockSource(setClock);
    setSleepSource(noSleep);
    options = Options{};
    for (MessageSlot& slot : messageSlots) slot = MessageSlot{};
    const std::vector<uint8_t> bytes = readFileBytes(sourceDir + "/data/maps/q3dm1.bsp");
    Level level;
    captureOutput([&] { parseLevel(bytes.data(), bytes.size(), "maps\\q3dm1.bsp", level); });
    ASSERT_FALSE(level.failed);
    const Model character = characterModel();
    now = 100.0;
    World world;
    assemble(world, level, character);
    TickClock tickClock{now};
    std::string samples;
    const std::string printed = captureOutput([&] { samples = playScript(world, tickClock, 30000); });
    const std::string record = "printed:\n" + printed + "samples:\n" + samples;

    if (std::getenv("QX_RENEW_GOLDEN")) {
        std::ofstream(goldenPath, std::ios::binary) << record;
        GTEST_SKIP() << "renewed " << goldenPath;
    }
    const std::string golden = readFileText(goldenPath);
    ASSERT_FALSE(golden.empty()) << goldenPath;
    // Compared line by line, so a failure names the first sample that moved.
    std::istringstream got(record), want(golden);
    std::string gotLine, wantLine;
    for (int line = 1; std::getline(want, wantLine); ++line) {
        ASSERT_TRUE(bool(std::getline(got, gotLine))) << "the game ended early, at line " << line;
        ASSERT_EQ(gotLine, wantLine) << "line " << line;
    }
    EXPECT_FALSE(bool(std::getline(got, gotLine))) << "the game went on longer than recorded";
}
