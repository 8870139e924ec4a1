// Where a sound is heard from and how loud: world points in the listener's
// space for the camera's headings and pitches, and the fall-off with distance.

#include <gtest/gtest.h>

#include <string>

#include "game/sound_space.h"

namespace {

struct PlaceCase {
    const char* name;
    float heading;
    float pitch;
    glm::vec3 offset;  // from the eye, in the world
    glm::vec3 heard;   // in listener space: +x right, +y up, -z ahead
};

// Heading 90 looks along +x (the start); heading 180 is the start turned 90 degrees right.
const PlaceCase placeCases[] = {
    {"AheadAtTheStart", 90.0f, 0.0f, {100, 0, 0}, {0, 0, -100}},
    {"RightAtTheStart", 90.0f, 0.0f, {0, 0, 100}, {100, 0, 0}},
    {"BehindAtTheStart", 90.0f, 0.0f, {-100, 0, 0}, {0, 0, 100}},
    {"AheadBecomesLeftAfterTurningRight", 180.0f, 0.0f, {100, 0, 0}, {-100, 0, 0}},
    {"HeadingZeroLooksAlongMinusZ", 0.0f, 0.0f, {0, 0, -100}, {0, 0, -100}},
    {"AboveWhileLevel", 90.0f, 0.0f, {0, 100, 0}, {0, 100, 0}},
    // Looking down 90 degrees (the mouse moved down) puts the floor ahead.
    {"BelowIsAheadLookingDown", 90.0f, 90.0f, {0, -100, 0}, {0, 0, -100}},
};

// gtest shows a row by its name.
void PrintTo(const PlaceCase& row, std::ostream* out) { *out << row.name; }

class HeardFrom : public testing::TestWithParam<PlaceCase> {};

TEST_P(HeardFrom, TheCamerasDirections) {
    const PlaceCase& row = GetParam();
    Player eye;
    eye.x = 300.0f;
    eye.y = 48.0f;
    eye.z = -700.0f;
    eye.heading = row.heading;
    eye.pitch = row.pitch;
    const glm::vec3 heard = listenerSpace(listenerMatrix(eye), glm::vec3(eye.x, eye.y, eye.z) + row.offset);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(heard[axis], row.heard[axis], 1e-3f) << "axis " << axis;
}

INSTANTIATE_TEST_SUITE_P(Rows, HeardFrom, testing::ValuesIn(placeCases),
                         [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

struct GainCase {
    const char* name;
    SoundEffect effect;
    float distance;
    float least;
    float most;
};

// The level is about 2500 units across; the enemies' reach is 100.
const GainCase gainCases[] = {
    {"BlastAtHand", SoundEffect::Blast, 50.0f, 1.0f, 1.0f},
    {"BlastAcrossTheLevel", SoundEffect::Blast, 2500.0f, 0.02f, 0.1f},
    {"BlastBeyondTheLevel", SoundEffect::Blast, 4000.0f, 0.0f, 0.0f},
    {"EnemyStepAtReach", SoundEffect::EnemyStep, 100.0f, 0.4f, 0.7f},
    {"EnemyStepAFewHundredAway", SoundEffect::EnemyStep, 300.0f, 0.02f, 0.1f},
    {"EnemyStepOutOfEarshot", SoundEffect::EnemyStep, 400.0f, 0.0f, 0.0f},
    {"KilledEnemyFarBelowTheLevel", SoundEffect::EnemyStep, 100000.0f, 0.0f, 0.0f},
    {"FuseNextToIt", SoundEffect::Fuse, 60.0f, 1.0f, 1.0f},
    {"FuseInTheNextRoom", SoundEffect::Fuse, 600.0f, 0.02f, 0.1f},
};

void PrintTo(const GainCase& row, std::ostream* out) { *out << row.name; }

class Loudness : public testing::TestWithParam<GainCase> {};

TEST_P(Loudness, FallsOffWithDistance) {
    const GainCase& row = GetParam();
    const float gain = distanceGain(soundReach(row.effect), row.distance);
    EXPECT_GE(gain, row.least);
    EXPECT_LE(gain, row.most);
}

INSTANTIATE_TEST_SUITE_P(Rows, Loudness, testing::ValuesIn(gainCases),
                         [](const testing::TestParamInfo<GainCase>& info) { return std::string(info.param.name); });

TEST(Loudness, NeverRisesWithDistance) {
    for (int i = 0; i < soundEffectCount; ++i) {
        const SoundReach reach = soundReach(static_cast<SoundEffect>(i));
        float last = 1.0f;
        for (float d = 0.0f; d < 5000.0f; d += 5.0f) {
            const float gain = distanceGain(reach, d);
            EXPECT_LE(gain, last) << i << " at " << d;
            EXPECT_GE(gain, 0.0f);
            last = gain;
        }
    }
}

}  // namespace
