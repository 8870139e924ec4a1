#include "render/overlay_area.h"

#include <algorithm>
#include <cmath>

namespace {

// A quad edge may touch a pixel it does not cover by much, and a sample
// position may lie anywhere inside a pixel: one more pixel all round.
constexpr float quadMargin = 1.0f;
// The radar's dots are 5 pixels wide around their centre.
constexpr float dotMargin = 3.5f;

// Grows `rect` to hold [x0, x1) x [y0, y1).
void grow(WindowRect& rect, int x0, int y0, int x1, int y1) {
    if (rect.empty()) {
        rect = WindowRect{x0, y0, x1, y1};
        return;
    }
    rect.left = std::min(rect.left, x0);
    rect.bottom = std::min(rect.bottom, y0);
    rect.right = std::max(rect.right, x1);
    rect.top = std::max(rect.top, y1);
}

}  // namespace

// A point that is not finite, or not in front of the eye, widens the area to
// the whole window: nothing is left out that the drawing might reach.
void includeEyePoint(WindowRect& rect, const glm::mat4& projection, float x, float y, float margin, int width,
                     int height) {
    const glm::vec4 clip = projection * glm::vec4(x, y, -0.1f, 1.0f);
    const float px = (clip.x / clip.w * 0.5f + 0.5f) * float(width);
    const float py = (clip.y / clip.w * 0.5f + 0.5f) * float(height);
    if (!(clip.w > 0.0f) || !std::isfinite(px) || !std::isfinite(py)) {
        grow(rect, 0, 0, width, height);
        return;
    }
    const float reach = float(width + height);  // far enough outside, yet no overflow
    const auto pixel = [reach](float v) { return int(std::clamp(v, -reach, 2.0f * reach)); };
    // At least one pixel wide and high, so a far point still counts.
    const int x0 = pixel(std::floor(px - margin)), y0 = pixel(std::floor(py - margin));
    grow(rect, x0, y0, std::max(x0 + 1, pixel(std::ceil(px + margin))), std::max(y0 + 1, pixel(std::ceil(py + margin))));
}

WindowRect overlayArea(const MessageSlot* slots, int slotCount, const float radarLabel[4], const float radarPoints[24],
                       const glm::mat4& projection, int width, int height) {
    WindowRect rect;
    for (int s = 0; s < slotCount; ++s) {
        const MessageSlot& slot = slots[s];
        if (slot.text.empty()) continue;
        for (size_t at = 0; at + 1 < slot.positions.size(); at += 4)
            includeEyePoint(rect, projection, slot.positions[at], slot.positions[at + 1], quadMargin, width, height);
    }
    const float labelRight = radarLabel[0] + radarLabel[2] * radarLabel[3];
    const float labelTop = radarLabel[1] + radarLabel[2];
    includeEyePoint(rect, projection, radarLabel[0], radarLabel[1], quadMargin, width, height);
    includeEyePoint(rect, projection, labelRight, labelTop, quadMargin, width, height);
    for (int p = 0; p < 6; ++p)
        includeEyePoint(rect, projection, radarPoints[4 * p], radarPoints[4 * p + 1], dotMargin, width, height);
    // Only now is the area cut to the window: a quad whose corners all lie
    // outside may still cross it.
    rect.left = std::clamp(rect.left, 0, width);
    rect.right = std::clamp(rect.right, 0, width);
    rect.bottom = std::clamp(rect.bottom, 0, height);
    rect.top = std::clamp(rect.top, 0, height);
    return rect;
}
