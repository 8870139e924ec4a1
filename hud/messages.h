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

// Puts `text` into `slot` with its lower-left corner at (x, y), squares of
// side `size`, the text and background colours and a life of `duration` s.
// A slot index outside 0..9 is ignored.
void setMessage(float x, float y, std::string text, float size, float red, float green, float blue,
                float backRed, float backGreen, float backBlue, double duration, int slot);

// Empties every slot whose time is over.
void expireMessages();

// Lowers the alpha of slots in their last half second (when transparency is on).
void fadeMessages();
