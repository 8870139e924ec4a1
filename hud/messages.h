#pragma once
// The ten timed message slots through which every on-screen text passes.
// Setting a slot replaces what it showed; the frame loop expires them and the
// scene pass fades and draws them. The geometry lies in the eye-space plane
// z = -0.1, built once per set from the glyph table.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

constexpr int messageSlotCount = 10;

struct MessageSlot {
    std::vector<float> positions;   // x, y, z, w per corner, 4 corners per character
    std::vector<uint32_t> indices;  // two triangles per character
    int32_t indexCount = 0;
    std::vector<float> texCoords;   // u, v per corner
    std::vector<float> colours;     // red, green, blue per corner
    std::string text;               // empty: the slot shows nothing
    glm::vec4 backColour = glm::vec4(0.0f);
    glm::vec4 transp = glm::vec4(0.0f);  // (1, 1, 1, alpha) once set
    double start = 0.0;
    double duration = 0.0;
};

inline MessageSlot messageSlots[messageSlotCount];

// How a text shows: the lower-left corner of its first character (x, y) on
// the near plane, the side of its character squares, its colour, how long it
// stays, the slot it takes (a newer text in the slot replaces it) and the
// colour behind it. The game's own are in hud/message_styles.h.
struct MessageStyle {
    float x = 0.0f;
    float y = 0.0f;
    float size = 0.0f;
    glm::vec3 colour = glm::vec3(0.0f);
    double duration = 0.0;
    int slot = 0;
    glm::vec3 backColour = glm::vec3(0.0f);
};

// Puts `text` into the style's slot, shown as the style says from now on.
// A slot index outside 0..9 is ignored.
void setMessage(std::string text, const MessageStyle& style);

// Empties every slot whose time is over.
void expireMessages();

// Lowers the alpha of slots in their last half second (when transparency is on).
void fadeMessages();
