#pragma once
// A game without a window: a set clock the test advances, no sleeping, no
// level triangles unless a test builds some, records at their start values
// and a recorded stand-in for the win picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/options.h"
#include "app/game_reports.h"
#include "app/input_rules.h"
#include "app/win_screen.h"
#include "assets/level.h"
#include "game/character_models.h"
#include "game/collision.h"
#include "game/game_state.h"
#include "game/items.h"
#include "game/update.h"
#include "game/world.h"
#include "gfx/clock.h"
#include "gfx/matrices.h"
#include "hud/messages.h"
#include "support/log_text.h"

namespace gamefixture {

inline double now = 0.0;
inline std::vector<int> picturesShown;
inline std::vector<double> sleeps;

inline double setClock() { return now; }
inline void recordSleep(double seconds) { sleeps.push_back(seconds); }
inline int recordPicture(PictureKind kind) {
    picturesShown.push_back(static_cast<int>(kind));
    return 0;
}

}  // namespace gamefixture

// A fresh world with every record at its start value, the player far from
// the item and the enemies, and the level with the start (-64, 128, 24) and
// no triangles.
class GameFixture : public ::testing::Test {
public:
    Level level;
    World world;
    // The character models, as the game's owner holds them for world assembly.
    CharacterModels models;
    // The frame loop's side of the rules: the update clock and the reports.
    TickClock tickClock;
    FrameReports reports;
    // The M key's switch, as the sound system holds it in the game.
    bool soundEnabled = true;
    // The world's records under their own names, as the rules read them.
    Player& player = world.player;
    Enemy (&enemies)[enemyTotal] = world.enemies;
    Bomb (&bombs)[bombSlotTotal] = world.bombs;
    GameState& game = world.game;
    StartPlaces& activeStartPlaces = world.rules.activeStartPlaces;
    bool& levelIntroPending = reports.levelIntroPending;
    double& lastFrameTime = tickClock.last;
    bool& gameWon = world.gameWon;
    Model (&characterFrames)[characterFrameTotal] = models.characterFrames;
    Model (&enemyModels)[enemyTotal] = models.enemyModels;
    // The boxes the rules collide with: the player's, and the one box every
    // enemy names (model enemyBoxModel) unless a test gives it another.
    ModelBox& playerCollisionModel = world.rules.playerBox;
    static constexpr int32_t enemyBoxModel = 0;
    ModelBox& enemyBox = world.rules.enemyBoxes[enemyBoxModel];

    void SetUp() override {
        gamefixture::now = 0.0;
        gamefixture::picturesShown.clear();
        gamefixture::sleeps.clear();
        setClockSource(gamefixture::setClock);
        setSleepSource(gamefixture::recordSleep);
        level.playerStart[0] = -64;
        level.playerStart[1] = 128;
        level.playerStart[2] = 24;
        level.failed = false;
        world = World{};
        tickClock = TickClock{};
        reports = FrameReports{};
        soundEnabled = true;
        useLevel(world, level);
        for (int i = 0; i < enemyTotal; ++i) enemies[i].model = enemyBoxModel;
        for (MessageSlot& slot : messageSlots) slot = MessageSlot{};
        options = Options{};
        levelIntroPending = false;
        player.x = 5000.0f;
        player.y = 48.0f;
        player.z = 5000.0f;
    }

    void TearDown() override {
        setClockSource(nullptr);
        setSleepSource(nullptr);
    }

    // One game update at clock reading t.
    void updateAt(double t) {
        gamefixture::now = t;
        updateGame(world);
    }

    // The rules as the frame loop runs them: the tick from the set clock and
    // the movement switch, the events shown and printed as the game does.
    void updateGame(World& w) {
        GameEvents events;
        ::updateGame(w, nextTick(tickClock, gamefixture::now, options.enemyMovement), events);
        reportGameEvents(events, reports);
    }
    void killEnemy(World& w, int enemyIndex) {
        GameEvents events;
        ::killEnemy(w, events, enemyIndex);
        reportGameEvents(events, reports);
    }
    void hitPlayer(World& w, HitCause cause) {
        GameEvents events;
        ::hitPlayer(w, GameTick{gamefixture::now}, events, cause);
        reportGameEvents(events, reports);
    }
    void restartLevel(World& w) {
        GameEvents events;
        ::restartLevel(w, events);
        reportGameEvents(events, reports);
    }
    void checkItemPickUp(World& w) {
        GameEvents events;
        ::checkItemPickUp(w, GameTick{gamefixture::now}, events);
        reportGameEvents(events, reports);
    }
    void runRamboEffect(World& w, double now) {
        GameEvents events;
        ::runRamboEffect(w, GameTick{now}, events);
        reportGameEvents(events, reports);
    }
    void runFreezeEffect(World& w, double now) {
        GameEvents events;
        ::runFreezeEffect(w, GameTick{now}, events);
        reportGameEvents(events, reports);
    }
    // The input step at the set clock's reading.
    InputEffects applyInput(World& w, InputMemory& memory, const InputDevices& devices, bool updateRan) {
        return ::applyInput(w, memory, devices, updateRan, gamefixture::now, soundEnabled);
    }

    // Moves every enemy far from the player and from each other, standing still.
    void parkEnemies() {
        for (int i = 0; i < enemyTotal; ++i) {
            enemies[i].x = -20000.0f - 1000.0f * static_cast<float>(i);
            enemies[i].z = -20000.0f;
        }
    }
};

// Everything a set leaves in a message slot that the caller chose: the text,
// the lower-left corner, the character size, the text colour and the life.
struct SlotExpectation {
    int slot;
    std::string text;
    float x;
    float y;
    float size;
    glm::vec3 colour;
    double duration;
};

// Checks the slot against `expected`, with the black background every caller uses.
inline void expectSlot(const SlotExpectation& expected, const std::string& context) {
    const MessageSlot& slot = messageSlots[expected.slot];
    EXPECT_EQ(slot.text, expected.text) << context;
    ASSERT_GE(slot.positions.size(), 16u) << context;
    ASSERT_GE(slot.colours.size(), 3u) << context;
    EXPECT_EQ(slot.positions[0], expected.x) << context;
    EXPECT_EQ(slot.positions[1], expected.y) << context;
    EXPECT_EQ(slot.positions[5], expected.y + expected.size) << context;
    EXPECT_EQ(slot.positions[8], static_cast<float>(expected.x + static_cast<double>(expected.size) - 0.001))
        << context;
    EXPECT_EQ(glm::vec3(slot.colours[0], slot.colours[1], slot.colours[2]), expected.colour) << context;
    EXPECT_EQ(slot.backColour, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) << context;
    EXPECT_EQ(slot.duration, expected.duration) << context;
}
