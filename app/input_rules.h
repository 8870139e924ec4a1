#pragma once
// What one frame's keys, button and cursor ask of the player (as a
// PlayerCommand for the game's rules, game/player_moves.h) and do to the
// options. No window library here: the caller reads the devices into an
// InputDevices record, runs the step, and puts into effect what the step
// cannot (the texture sampling lives in GL textures).

#include <cstdint>

#include <glm/glm.hpp>

struct World;

// The option keys in the order the step tests them. F7 has no function and no entry.
enum OptionKey : int {
    KeyLightmaps,        // 1
    KeyVsync,            // 2
    KeyEnemyMovement,    // 3
    KeyEngineBanner,     // F1
    KeyFrameRate,        // F2
    KeyWireframe,        // F3
    KeyFiltering,        // F4
    KeyMipmapping,       // F5
    KeyVertexBuffers,    // F6
    KeyFrustumCulling,   // F8
    KeyTransparency,     // F9
    KeySound,            // M
    optionKeyCount,
};

// The devices as one frame sees them: held or not, and the cursor in window pixels.
struct InputDevices {
    bool forward = false;   // W
    bool backward = false;  // S
    bool turnLeft = false;  // A
    bool turnRight = false; // D
    bool layBomb = false;   // left mouse button
    bool jump = false;      // Space (installed maps)
    bool optionKeys[optionKeyCount] = {};
    int32_t cursorX = 0;
    int32_t cursorY = 0;
};

// Edge detection: one latch per option key and one for the bomb button.
struct InputLatches {
    bool bombButton = false;
    bool optionKeys[optionKeyCount] = {};
};

// What the step leaves to the caller because it needs the graphics library.
struct InputEffects {
    bool resampleTextures = false;  // F4 or F5 switched the sampling options
    bool bombRefused = false;       // a press of the button laid no bomb (blocked, or no free slot)
    bool frustumDue = false;        // a move happened: take the frustum from frustumView
    glm::mat4 frustumView = glm::mat4(1.0f);
};

// What the input step remembers from one frame to the next.
struct InputMemory {
    // The cursor position of the previous input step, in window pixels.
    int32_t lastCursorX = 0;
    int32_t lastCursorY = 0;
    InputLatches inputLatches;
    // Whether the window had the keyboard in the previous input step, and how
    // many steps after gaining it still take a cursor move as the capture's jump.
    bool hadFocus = false;
    int settlingLeft = 0;
};

// Horizontal cursor moves up to this many pixels per frame turn nothing.
constexpr int32_t mouseTurnDeadZone = 10;
// Degrees of turn or pitch per cursor pixel.
constexpr float degreesPerPixel = 0.125f;

// The whole input step: walking, turning, looking and the bomb click by the
// game's rules on `world`, the frustum taken as the moves left it due, the
// option keys (M switches `sound`), then the cursor stored as the last one in
// `memory`. `now` is the frame's clock reading, `updateInterval` the seconds
// the frame's game update stepped.
InputEffects applyInput(World& world, InputMemory& memory, const InputDevices& devices, bool updateRan,
                        double now, bool& sound, double updateInterval = 0.0);
