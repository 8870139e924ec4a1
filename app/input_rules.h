#pragma once
// What one frame's keys, button and cursor do to the player, the camera, the
// bombs and the options. No window library here: the caller reads the devices
// into an InputDevices record, runs the step, and puts into effect what the
// step cannot (the texture sampling lives in GL textures).

#include <cstdint>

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
};

// The cursor position of the previous input step, in window pixels.
inline int32_t lastCursorX = 0;
inline int32_t lastCursorY = 0;

inline InputLatches inputLatches;

// Horizontal cursor moves up to this many pixels per frame turn nothing.
constexpr int32_t mouseTurnDeadZone = 10;
// Degrees of turn or pitch per cursor pixel.
constexpr float degreesPerPixel = 0.125f;

// The whole input step on the process-wide records: walking, turning, looking,
// the bomb click and the option keys, then the cursor stored as the last one.
InputEffects applyInput(const InputDevices& devices, bool updateRan);
