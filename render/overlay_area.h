#pragma once
// The part of the window the overlays (message texts and the radar's dots,
// drawn after the composition) can touch in a frame. They are the only
// drawing on the window that reads its depth (all of them lie at the same
// depth, so the depth test lets the first one drawn at a pixel keep it), so
// the window's depth needs clearing only there. No GL.

#include <glm/glm.hpp>

#include "hud/messages.h"

// Window pixels [left, right) x [bottom, top), row 0 at the bottom as GL counts.
struct WindowRect {
    int left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return right <= left || top <= bottom; }
};

// Widens `rect` to hold the eye-space point (x, y) of the near plane as
// `projection` puts it on a window of `width` x `height`, with `margin`
// pixels around it (rounded outwards); it may reach outside the window.
void includeEyePoint(WindowRect& rect, const glm::mat4& projection, float x, float y, float margin, int width,
                     int height);

// Everything the overlays of this frame can touch: every corner of the
// slots that show text, the label the radar sets (`radarLabel`: x, y of its
// lower-left corner, the square size and the character count) and the six
// radar dots (`radarPoints`, x, y, z, w each, drawn 5 pixels wide), cut to
// the window. Empty when none of it lies on the window.
WindowRect overlayArea(const MessageSlot* slots, int slotCount, const float radarLabel[4], const float radarPoints[24],
                       const glm::mat4& projection, int width, int height);
