// The movers heard as the game runs them, without a window: the player walks
// into a button that opens a door far off by its name; the frames' sounds,
// found by comparing snapshots as the game does, are one click at the button,
// no hum of the button's own, and the door's clunk and hum as it opens, its
// thud as it comes to rest, and again as it closes after its wait.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/sound_events.h"
#include "support/map_walk_fixture.h"

namespace {

// A button ahead at x 200..216 pressed by walking into it, naming a door at
// x 1000 that rises by 128 - 8 and closes after 2 s.
Scene buttonNamingADoor() {
    Scene scene = ground();
    scene.addBox({216, 0, -600}, {240, 200, 200});
    const int button = scene.addMovingBox({200, 20, -230}, {216, 60, -170});
    const int door = scene.addMovingBox({1000, 0, -300}, {1020, 128, -100});
    scene.entities = "{\n\"classname\" \"worldspawn\"\n}\n"
                     "{\n\"classname\" \"func_button\"\n\"model\" \"*" + std::to_string(button) +
                     "\"\n\"angle\" \"0\"\n\"target\" \"gate\"\n}\n"
                     "{\n\"classname\" \"func_door\"\n\"model\" \"*" + std::to_string(door) +
                     "\"\n\"angle\" \"-1\"\n\"targetname\" \"gate\"\n\"wait\" \"2\"\n}\n";
    return scene;
}

class MoverSounds : public MapMovement {
protected:
    std::vector<SoundEvent> heard;

    // Frames of 20 ms as the game runs them, each frame's sounds kept.
    void playFor(double seconds, bool forward) {
        for (int i = 0; i < int(std::lround(seconds / 0.02)); ++i) {
            const SoundSnapshot before = takeSoundSnapshot(world, options.enemyMovement);
            frame(0.02, forward);
            const SoundEvents events = soundEvents(before, takeSoundSnapshot(world, options.enemyMovement), {});
            for (int e = 0; e < events.count; ++e) heard.push_back(events.items[e]);
        }
    }

    std::vector<SoundEvent> only(SoundEffect effect) const {
        std::vector<SoundEvent> found;
        for (const SoundEvent& event : heard)
            if (event.effect == effect) found.push_back(event);
        return found;
    }
};

TEST_F(MoverSounds, AButtonClicksOnceAndTheDoorItOpensHumsWhileItMoves) {
    enter(buttonNamingADoor());
    ASSERT_EQ(world.movers.movers.size(), 2u);
    const glm::vec3 buttonMiddle = boxCentre(world.movers.movers[0].placedBounds);
    playFor(1.0, true);
    playFor(8.0, false);
    ASSERT_EQ(world.movers.movers[1].state, MoverState::atFirst) << "the door opened and closed again";

    const std::vector<SoundEvent> clicks = only(SoundEffect::ButtonClick);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].place, SoundPlace::World);
    EXPECT_LT(glm::length(clicks[0].position - buttonMiddle), 20.0f);

    // The door's hum starts and stops twice, never twice on, each start with
    // its clunk and each stop with its thud; the button never hums.
    const std::vector<SoundEvent> hums = only(SoundEffect::MoverRun);
    ASSERT_EQ(hums.size(), 4u);
    bool on = false;
    for (const SoundEvent& hum : hums) {
        EXPECT_EQ(hum.mover, 1);
        EXPECT_EQ(hum.action, on ? SoundAction::StopLoop : SoundAction::StartLoop);
        on = !on;
        EXPECT_GT(hum.position.x, 990.0f);
    }
    EXPECT_EQ(only(SoundEffect::MoverStart).size(), 2u);
    EXPECT_EQ(only(SoundEffect::MoverStop).size(), 2u);
}

// Standing still by a level with movers that nothing fires: not a sound of theirs.
TEST_F(MoverSounds, UntouchedMoversAreSilent) {
    enter(buttonNamingADoor());
    playFor(3.0, false);
    for (SoundEffect effect :
         {SoundEffect::MoverStart, SoundEffect::MoverRun, SoundEffect::MoverStop, SoundEffect::ButtonClick})
        EXPECT_TRUE(only(effect).empty()) << soundFileName(effect);
}

}  // namespace
