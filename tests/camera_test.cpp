// The camera built from the player's eye, heading and pitch, the figure's own
// view, and the float degree factor every sine and cosine goes through.

#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>

#include "game/camera.h"

namespace {

// The eye-space direction a world direction is seen along.
glm::vec3 seenAlong(const glm::mat4& view, const glm::vec3& worldDirection) {
    return glm::vec3(view * glm::vec4(worldDirection, 0.0f));
}

}  // namespace

TEST(Camera, DegreesGoThroughTheFloatFactor) {
    // pi/180 as a float, times 90, is a little more than pi/2: its cosine is not 0.
    EXPECT_EQ(radiansOf(90.0f), 1.57079637f);
    EXPECT_EQ(cosDegrees(90.0f), -4.37113883e-08f);
    EXPECT_EQ(sinDegrees(90.0f), 1.0f);
    EXPECT_EQ(cosDegrees(0.0f), 1.0f);
    EXPECT_EQ(sinDegrees(180.0f), static_cast<float>(std::sin(static_cast<double>(3.14159274f))));
}

TEST(Camera, EyeAtTheOriginLookingAlongHeadingTiltedByPitch) {
    // Positive pitch tilts the view downward, about the heading's right vector.
    struct Case { float heading; float pitch; };
    const Case cases[] = {{90.0f, 0.0f}, {0.0f, 30.0f}, {90.0f, 30.0f}, {225.0f, -45.0f}, {-30.0f, 200.0f}};
    const glm::vec3 eye(-54.0f, 24.0f, -158.0f);
    for (const Case& c : cases) {
        const glm::mat4 view = cameraMatrix(eye, c.heading, c.pitch);
        const double h = c.heading * 3.14159265358979 / 180.0;
        const double p = c.pitch * 3.14159265358979 / 180.0;
        const glm::vec3 forward(static_cast<float>(std::sin(h) * std::cos(p)), static_cast<float>(-std::sin(p)),
                                static_cast<float>(-std::cos(h) * std::cos(p)));
        const glm::vec3 right(static_cast<float>(std::cos(h)), 0.0f, static_cast<float>(std::sin(h)));
        const glm::vec3 seenEye(view * glm::vec4(eye, 1.0f));
        EXPECT_LT(glm::length(seenEye), 1e-3f) << c.heading << " " << c.pitch;
        EXPECT_LT(glm::length(seenAlong(view, forward) - glm::vec3(0, 0, -1)), 1e-5f) << c.heading << " " << c.pitch;
        EXPECT_LT(glm::length(seenAlong(view, right) - glm::vec3(1, 0, 0)), 1e-5f) << c.heading << " " << c.pitch;
    }
}

TEST(Camera, WithoutPitchTheLevelCameraIsTheSame) {
    const glm::vec3 eye(10.0f, 20.0f, 30.0f);
    for (float heading : {0.0f, 90.0f, 137.5f, 400.0f}) {
        const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), radiansOf(heading), glm::vec3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(glm::translate(turn, -eye), cameraMatrix(eye, heading, 0.0f)) << heading;
    }
}

TEST(Camera, FigureStands75AheadAndFollowsOnlyThePitch) {
    struct Case { float pitch; glm::vec3 origin; };
    const Case cases[] = {
        {0.0f, {0.0f, 0.0f, -75.0f}},
        {90.0f, {0.0f, 75.0f, 0.0f}},
        {-30.0f, {0.0f, -37.5f, -64.951905f}},
    };
    for (const Case& c : cases) {
        const glm::vec3 seen(figureCameraMatrix(c.pitch) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_LT(glm::length(seen - c.origin), 1e-4f) << c.pitch;
    }
}
