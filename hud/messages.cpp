#include "hud/messages.h"

#include <utility>

#include "gfx/options.h"
#include "gfx/clock.h"
#include "hud/glyphs.h"

// Rebuilds the slot's arrays from scratch, one quad per byte of the text.
void setMessage(std::string text, const MessageStyle& style) {
    if (style.slot < 0 || style.slot >= messageSlotCount) return;
    const float x = style.x;
    const float y = style.y;
    const float size = style.size;
    MessageSlot& target = messageSlots[style.slot];
    target.start = clockNow();
    target.duration = style.duration;
    target.backColour = glm::vec4(style.backColour, 1.0f);
    target.transp = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);

    const size_t count = text.size();
    target.positions.assign(count * 16, 0.0f);
    target.indices.assign(count * 6, 0u);
    target.texCoords.assign(count * 8, 0.0f);
    target.colours.assign(count * 12, 0.0f);
    target.indexCount = static_cast<int32_t>(count * 6);

    for (size_t i = 0; i < count; ++i) {
        const Glyph& glyph = glyphs[static_cast<unsigned char>(text[i])];
        // The advance is formed in double once; each quad is 0.001 narrower
        // than the advance, leaving a thin gap between characters.
        const double offset = static_cast<double>(i) * static_cast<double>(size);
        const float x0 = static_cast<float>(x + offset);
        const float x1 = static_cast<float>(x + offset + size - 0.001);
        const float y0 = y;
        const float y1 = y + size;
        const float cornerX[4] = {x0, x0, x1, x1};
        const float cornerY[4] = {y0, y1, y0, y1};
        const float cornerU[4] = {glyph.left, glyph.left, glyph.right, glyph.right};
        const float cornerV[4] = {glyph.lower, glyph.upper, glyph.lower, glyph.upper};
        for (size_t c = 0; c < 4; ++c) {
            const size_t corner = 4 * i + c;
            float* position = &target.positions[corner * 4];
            position[0] = cornerX[c];
            position[1] = cornerY[c];
            position[2] = -0.1f;
            position[3] = 1.0f;
            target.texCoords[corner * 2] = cornerU[c];
            target.texCoords[corner * 2 + 1] = cornerV[c];
            float* colour = &target.colours[corner * 3];
            colour[0] = style.colour.r;
            colour[1] = style.colour.g;
            colour[2] = style.colour.b;
        }
        const uint32_t first = static_cast<uint32_t>(4 * i);
        const uint32_t quad[6] = {first, first + 1, first + 2, first + 2, first + 1, first + 3};
        for (size_t k = 0; k < 6; ++k) target.indices[6 * i + k] = quad[k];
    }
    target.text = std::move(text);
}

// The arrays stay until the next set; only the text decides what is drawn.
void expireMessages() {
    const double now = clockNow();
    for (MessageSlot& slot : messageSlots) {
        if (slot.text.empty()) continue;
        if (slot.start + slot.duration < now) slot.text.clear();
    }
}

// The alpha is not clamped: a fade that runs just after the end goes slightly below 0.
void fadeMessages() {
    const double now = clockNow();
    for (MessageSlot& slot : messageSlots) {
        if (slot.text.empty()) continue;
        const double end = slot.start + slot.duration;
        const double fadeFrom = end - 0.5;
        if (now > fadeFrom && options.transparency) {
            const double alpha = 1.0 - (now - fadeFrom) / (end - fadeFrom);
            slot.transp = glm::vec4(1.0f, 1.0f, 1.0f, static_cast<float>(alpha));
        }
    }
}
