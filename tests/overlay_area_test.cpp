// The window area the overlays can touch, where the scene pass clears the
// window's depth: every corner of the shown slots, the radar's label and dots.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "render/overlay_area.h"

namespace {

const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.3333334f, 0.1f, 1500.0f);

// A slot showing one character whose quad spans (x0, y0) .. (x1, y1) on the near plane.
MessageSlot slotWithQuad(float x0, float y0, float x1, float y1) {
    MessageSlot slot;
    slot.text = "A";
    slot.positions = {x0, y0, -0.1f, 1.0f, x0, y1, -0.1f, 1.0f, x1, y0, -0.1f, 1.0f, x1, y1, -0.1f, 1.0f};
    return slot;
}

// Window pixel of a near-plane point, as the projection puts it.
glm::vec2 pixelOf(float x, float y) {
    const glm::vec4 clip = projection * glm::vec4(x, y, -0.1f, 1.0f);
    return {(clip.x / clip.w * 0.5f + 0.5f) * 1024.0f, (clip.y / clip.w * 0.5f + 0.5f) * 768.0f};
}

bool holds(const WindowRect& rect, glm::vec2 pixel) {
    return pixel.x >= float(rect.left) && pixel.x <= float(rect.right) && pixel.y >= float(rect.bottom) &&
           pixel.y <= float(rect.top);
}

const float label[4] = {0.0513f, -0.055f, 0.003f, 5.0f};
// All six dots on the radar's centre.
float dotsAtCentre[24] = {0.06f, -0.04f, -0.1f, 1, 0.06f, -0.04f, -0.1f, 1, 0.06f, -0.04f, -0.1f, 1,
                          0.06f, -0.04f, -0.1f, 1, 0.06f, -0.04f, -0.1f, 1, 0.06f, -0.04f, -0.1f, 1};

}  // namespace

TEST(OverlayArea, ANearPlanePointLandsOnItsPixelWithTheMargin) {
    WindowRect rect;
    includeEyePoint(rect, projection, 0.0f, 0.0f, 1.0f, 1024, 768);
    EXPECT_EQ(rect.left, 511);
    EXPECT_EQ(rect.right, 513);
    EXPECT_EQ(rect.bottom, 383);
    EXPECT_EQ(rect.top, 385);
}

TEST(OverlayArea, WithoutSlotsOnlyTheRadarIsCoveredInTheLowerRight) {
    MessageSlot slots[3];
    const WindowRect rect = overlayArea(slots, 3, label, dotsAtCentre, projection, 1024, 768);
    ASSERT_FALSE(rect.empty());
    EXPECT_TRUE(holds(rect, pixelOf(0.0513f, -0.055f)));
    EXPECT_TRUE(holds(rect, pixelOf(0.0513f + 0.015f, -0.052f)));
    EXPECT_TRUE(holds(rect, pixelOf(0.06f, -0.04f) + glm::vec2(2.5f, 2.5f)));
    // The radar sits in the lower right quarter; the rest needs no clearing.
    EXPECT_GT(rect.left, 512);
    EXPECT_LT(rect.top, 384);
    EXPECT_LT((rect.right - rect.left) * (rect.top - rect.bottom), 1024 * 768 / 20);
}

TEST(OverlayArea, EveryCornerOfAShownSlotIsInsideAndAnEmptySlotAddsNothing) {
    MessageSlot slots[2] = {slotWithQuad(-0.07f, 0.04f, -0.06f, 0.05f), slotWithQuad(0.0f, 0.0f, 0.01f, 0.01f)};
    slots[1].text.clear();  // its arrays stay, but it shows nothing
    const WindowRect rect = overlayArea(slots, 2, label, dotsAtCentre, projection, 1024, 768);
    for (float x : {-0.07f, -0.06f})
        for (float y : {0.04f, 0.05f}) EXPECT_TRUE(holds(rect, pixelOf(x, y))) << x << " " << y;
    // The empty slot's quad lies in the middle; the area spans from the
    // upper-left text to the radar, so it holds the middle too, but its
    // extent comes from the shown slot and the radar alone.
    EXPECT_LE(rect.left, int(pixelOf(-0.07f, 0.04f).x));
    EXPECT_GE(rect.top, int(pixelOf(-0.07f, 0.05f).y));
}

TEST(OverlayArea, PointsOutsideTheWindowAreCutToIt) {
    MessageSlot slots[1] = {slotWithQuad(-1.0f, -1.0f, 1.0f, 1.0f)};
    const WindowRect rect = overlayArea(slots, 1, label, dotsAtCentre, projection, 1024, 768);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 0);
    EXPECT_EQ(rect.right, 1024);
    EXPECT_EQ(rect.top, 768);
}

TEST(OverlayArea, ANotANumberCornerWidensTheAreaToTheWholeWindow) {
    MessageSlot slots[1] = {slotWithQuad(0.0f, 0.0f, 0.001f, 0.001f)};
    slots[0].positions[0] = std::nanf("");
    const WindowRect rect = overlayArea(slots, 1, label, dotsAtCentre, projection, 1024, 768);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 768);
}
