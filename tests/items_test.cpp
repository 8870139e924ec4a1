// The item: its tick, the ring of effects it gives, the countdowns and the
// item parked at the origin while its effect runs, which nothing touches.

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "game/camera.h"
#include "game/items.h"
#include "support/game_fixture.h"

namespace {

class Items : public GameFixture {
public:
    // Puts the player on the item and runs the pick-up check; returns the status line it set.
    std::string touchItem(World& world) {
        world.player.x = world.game.itemPos.x;
        world.player.y = world.game.itemPos.y;
        world.player.z = world.game.itemPos.z;
        messageSlots[9].text.clear();
        checkItemPickUp(world);
        return messageSlots[9].text;
    }
};

}  // namespace

TEST_F(Items, FirstPickUpGivesTheBombOfEntryOne) {
    EXPECT_EQ(game.itemPos, glm::vec3(600.0f, 64.0f, -1600.0f));
    gamefixture::now = 4.0;
    EXPECT_EQ(touchItem(world), "Bomb Item eingesammelt.");
    EXPECT_EQ(messageSlots[3].text, "Du kannst jetzt 2 Bomben gleichzeitig legen.");
    EXPECT_EQ(messageSlots[3].positions[0], -0.075f);
    EXPECT_EQ(messageSlots[3].positions[1], 0.045f);
    EXPECT_EQ(messageSlots[3].duration, 2.0);
    EXPECT_EQ(game.itemPos, glm::vec3(1000.0f, 64.0f, -1600.0f));
    EXPECT_EQ(game.bombLimit, 2);
    EXPECT_EQ(game.itemIndex, 1);
}

TEST_F(Items, EffectRingFromAFreshStart) {
    const std::vector<std::string> expected = {
        "Bomb Item eingesammelt.",          // entry 1
        "Rambo Item eingesammelt.",         // entry 2
        "Bomb Item eingesammelt.",          // entry 3, limit 3
        "Enemy-Freeze Item eingesammelt.",  // entry 4
        "Enemy-Freeze Item eingesammelt.",  // entry 0
        "Enemy-Freeze Item eingesammelt.",  // entry 1 changed from a bomb
        "Rambo Item eingesammelt.",         // entry 2
        "Enemy-Freeze Item eingesammelt.",  // entry 3 changed likewise
        "Enemy-Freeze Item eingesammelt.",  // entry 4
        "Enemy-Freeze Item eingesammelt.",  // entry 0
        "Enemy-Freeze Item eingesammelt.",  // entry 1
    };
    double now = 0.0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(touchItem(world), expected[i]) << "pick-up " << i + 1;
        EXPECT_LE(game.bombLimit, 3);
        if (!game.itemHidden) continue;
        // Away while its effect runs: parked at the origin, and the player
        // standing there touches nothing.
        EXPECT_EQ(game.itemPos, glm::vec3(0.0f)) << "pick-up " << i + 1;
        EXPECT_EQ(touchItem(world), "") << "pick-up " << i + 1;
        now += 6.0;
        runFreezeEffect(world, now);
        runRamboEffect(world, now);
        EXPECT_FALSE(game.itemHidden) << "pick-up " << i + 1;
        const Item& entry = game.items[game.itemIndex];
        EXPECT_EQ(game.itemPos, glm::vec3(entry.x, entry.y, entry.z)) << "pick-up " << i + 1;
    }
    EXPECT_EQ(game.bombLimit, 3);
    EXPECT_EQ(game.items[1].kind, FreezeItem);
    EXPECT_EQ(game.items[3].kind, FreezeItem);
}

// The origin may lie in open space on an installed map: the player standing
// there while the item is away neither picks it up nor sees it.
TEST_F(Items, TheItemAwayIsNotTouchedAtTheOriginAndComesBackWithTheEffectsEnd) {
    struct Case { const char* what; int32_t index; bool freeze; };
    for (const Case& c : {Case{"freeze", 3, true}, Case{"rambo", 1, false}}) {
        SetUp();
        game.itemIndex = c.index;
        gamefixture::now = 10.0;
        touchItem(world);
        ASSERT_TRUE(game.itemHidden) << c.what;
        const int32_t index = game.itemIndex;
        player.x = player.y = player.z = 0.0f;
        checkItemPickUp(world);
        EXPECT_EQ(game.itemIndex, index) << c.what;
        EXPECT_TRUE(c.freeze ? game.freezeActive : game.ramboActive) << c.what;
        c.freeze ? runFreezeEffect(world, 15.01) : runRamboEffect(world, 15.01);
        EXPECT_FALSE(game.itemHidden) << c.what;
        // A restart shows it again at once, even while an effect still runs.
        touchItem(world);
        restartLevel(world);
        EXPECT_FALSE(game.itemHidden) << c.what;
    }
}

TEST_F(Items, NotTouchedBeyondReach) {
    player.x = 600.0f;
    player.y = 64.0f;
    player.z = -1499.0f;  // 101 away
    checkItemPickUp(world);
    EXPECT_EQ(game.itemIndex, 0);
    player.z = -1500.0f;
    checkItemPickUp(world);
    EXPECT_EQ(game.itemIndex, 1);
}

TEST_F(Items, CountdownDigitsAndEnd) {
    game.itemIndex = 2;
    game.itemPos = glm::vec3(0.0f);
    game.ramboActive = true;
    game.ramboStart = 20.0;
    struct Step { double elapsed; const char* digit; bool active; };
    const Step steps[] = {
        {0.0, "5", true}, {0.99, "5", true}, {1.0, "4", true}, {2.5, "3", true},
        {3.5, "2", true}, {4.99, "1", true}, {5.0, "0", true}, {5.01, "0", false},
    };
    for (const Step& s : steps) {
        messageSlots[9].text.clear();
        runRamboEffect(world, 20.0 + s.elapsed);
        EXPECT_EQ(messageSlots[3].text, s.digit) << s.elapsed;
        EXPECT_EQ(game.ramboActive, s.active) << s.elapsed;
    }
    EXPECT_EQ(messageSlots[3].positions[1], 0.04f);
    EXPECT_EQ(messageSlots[3].positions[5], 0.04f + 0.01f);
    EXPECT_EQ(messageSlots[9].text, "Rambo-Item Effekt vorbei.");
    EXPECT_EQ(game.itemPos, glm::vec3(600.0f, 64.0f, -1600.0f));
    // Once over, the effect writes nothing more.
    messageSlots[3].text = "keep";
    runRamboEffect(world, 30.0);
    EXPECT_EQ(messageSlots[3].text, "keep");
}

TEST_F(Items, FreezeEndsLikeRambo) {
    game.itemIndex = 1;
    game.freezeActive = true;
    game.freezeStart = 1.0;
    runFreezeEffect(world, 6.5);
    EXPECT_FALSE(game.freezeActive);
    EXPECT_EQ(messageSlots[9].text, "Enemy-Freeze Effekt vorbei.");
    EXPECT_EQ(messageSlots[3].text, "0");
    EXPECT_EQ(game.itemPos, glm::vec3(1000.0f, 64.0f, -1600.0f));
}

TEST_F(Items, SecondFreezeRestartsItsFiveSeconds) {
    parkEnemies();
    game.itemIndex = 3;  // the next entry, 4, is a freeze
    game.itemPos = glm::vec3(0.0f);
    player.x = 0.0f;
    player.y = 0.0f;
    player.z = 0.0f;
    updateAt(10.0);
    ASSERT_TRUE(game.freezeActive);
    EXPECT_EQ(game.freezeStart, 10.0);
    // Standing on the parked item touches nothing.
    updateAt(12.0);
    EXPECT_EQ(game.itemIndex, 4);
    EXPECT_EQ(game.freezeStart, 10.0);
    // A restart shows the item while the freeze runs; entry 0 is a freeze as well.
    game.itemHidden = false;
    updateAt(13.0);
    EXPECT_EQ(game.itemIndex, 0);
    EXPECT_EQ(game.freezeStart, 13.0);
    player.x = 5000.0f;
    updateAt(15.5);
    EXPECT_TRUE(game.freezeActive);
    EXPECT_EQ(messageSlots[3].text, "3");
    updateAt(18.01);
    EXPECT_FALSE(game.freezeActive);
}

TEST_F(Items, BothEffectsWriteTheDigitAndTheFreezeWins) {
    parkEnemies();
    game.ramboActive = true;
    game.ramboStart = 10.0;
    game.freezeActive = true;
    game.freezeStart = 12.0;
    updateAt(12.5);
    EXPECT_EQ(messageSlots[3].text, "5");  // rambo would show 3
}

TEST_F(Items, TickPulseSpinColourAndMatrix) {
    std::vector<float> scales;
    for (int i = 0; i < 8; ++i) {
        animateItem(world);
        scales.push_back(game.itemScale);
    }
    EXPECT_EQ(scales[0], 11.0f);
    EXPECT_FLOAT_EQ(scales[1], 12.1f);
    EXPECT_FLOAT_EQ(scales[2], 13.31f);
    EXPECT_FLOAT_EQ(scales[3], 14.641f);
    EXPECT_FLOAT_EQ(scales[4], 16.1051f);
    EXPECT_EQ(scales[5], scales[4]);  // turns: the scale stays in that tick
    EXPECT_FALSE(game.itemGrowing);
    EXPECT_FLOAT_EQ(scales[6], 16.1051f * 0.9f);
    EXPECT_EQ(game.itemSpin, 24.0f);
    // Exactly: each product is taken with the decimal factor and rounded to a float.
    float expectedScale = 10.0f;
    for (int i = 0; i < 5; ++i) {
        expectedScale = static_cast<float>(expectedScale * 1.1);
        EXPECT_EQ(scales[i], expectedScale) << i;
    }
    for (int i = 6; i < 8; ++i) {
        expectedScale = static_cast<float>(expectedScale * 0.9);
        EXPECT_EQ(scales[i], expectedScale) << i;
    }

    // The turning points: 15 still grows, 10 still shrinks. At 11.50698 the
    // decimal factor and the float 1.1f give different floats.
    const float grown = static_cast<float>(11.50698f * 1.1);
    ASSERT_NE(grown, 11.50698f * 1.1f);
    struct Pulse { bool growing; float scale; bool growingAfter; float scaleAfter; };
    const Pulse pulses[] = {
        {true, 11.50698f, true, grown},
        {true, 15.0f, true, static_cast<float>(15.0f * 1.1)},
        {true, std::nextafter(15.0f, 16.0f), false, std::nextafter(15.0f, 16.0f)},
        {false, 10.0f, false, 9.0f},
        {false, 9.5f, true, 9.5f},
    };
    for (const Pulse& p : pulses) {
        game.itemGrowing = p.growing;
        game.itemScale = p.scale;
        animateItem(world);
        EXPECT_EQ(game.itemGrowing, p.growingAfter) << p.scale;
        EXPECT_EQ(game.itemScale, p.scaleAfter) << p.scale;
    }

    game.itemSpin = 357.0f;
    animateItem(world);
    EXPECT_EQ(game.itemSpin, 0.0f);

    // The phase adds the float 0.005f; reaching exactly 2 resets it.
    const float justBelowTwo = 2.0f - 0.005f;
    ASSERT_EQ(justBelowTwo + 0.005f, 2.0f);
    struct Phase { float before; float after; glm::vec4 colour; };
    const Phase phases[] = {
        {0.0f, 0.005f, {0.005f, 1.0f - 0.005f, 0, 1}},
        {0.5f, 0.5f + 0.005f, {0.5f + 0.005f, 1.0f - (0.5f + 0.005f), 0, 1}},
        {1.5f, 1.5f + 0.005f, {1.0f - (1.5f + 0.005f - 1.0f), 1.5f + 0.005f - 1.0f, 0, 1}},
        {justBelowTwo, 0.0f, {0.125f, 0.875f, 0, 1}},  // reset; colour left as it was
        {1.998f, 0.0f, {0.125f, 0.875f, 0, 1}},
    };
    for (const Phase& p : phases) {
        game.itemColour = glm::vec4(0.125f, 0.875f, 0, 1);
        game.itemPhase = p.before;
        animateItem(world);
        EXPECT_EQ(game.itemPhase, p.after) << p.before;
        EXPECT_EQ(game.itemColour, p.colour) << p.before;
    }

    game.itemPos = glm::vec3(600.0f, 64.0f, -1600.0f);
    game.itemScale = 12.0f;
    game.itemGrowing = true;
    game.itemSpin = 87.0f;
    animateItem(world);
    glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(600.0f, 64.0f, -1600.0f));
    expected = glm::scale(expected, glm::vec3(static_cast<float>(12.0f * 1.1)));
    expected = glm::rotate(expected, 90.0f * degreeFactor, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(itemMatrixOf(game.itemShown), expected);
}

TEST_F(Items, MessagesOfPickUpsAndEffects) {
    struct Case { const char* what; std::function<void()> step; SlotExpectation slot; };
    const Case cases[] = {
        {"bomb limit", [&] { touchItem(world); },
         {3, "Du kannst jetzt 2 Bomben gleichzeitig legen.", -0.075f, 0.045f, 0.003f, {0.5f, 0, 0}, 2.0}},
        {"pick-up status", [&] { touchItem(world); },
         {9, "Bomb Item eingesammelt.", -0.075f, 0.05f, 0.003f, {0.75f, 0.75f, 0}, 3.0}},
        {"countdown", [&] { runRamboEffect(world, game.ramboStart + 1.5); },
         {3, "4", -0.075f, 0.04f, 0.01f, {0.5f, 0, 0}, 2.0}},
        {"effect end", [&] { runFreezeEffect(world, game.freezeStart + 5.5); },
         {9, "Enemy-Freeze Effekt vorbei.", -0.075f, 0.05f, 0.003f, {0.75f, 0.75f, 0}, 3.0}},
    };
    for (const Case& c : cases) {
        SetUp();
        game.ramboActive = true;
        game.ramboStart = 3.0;
        game.freezeActive = true;
        game.freezeStart = 3.0;
        c.step();
        expectSlot(c.slot, c.what);
    }
}
