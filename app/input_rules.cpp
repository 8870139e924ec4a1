#include "app/input_rules.h"

#include "culling/frustum.h"
#include "game/camera.h"
#include "game/collision.h"
#include "game/game_state.h"
#include "game/sound_effects.h"
#include "gfx/clock.h"
#include "gfx/options.h"
#include "hud/hud_texts.h"

namespace {

// One row of the key table: the option it flips and what it says afterwards.
struct OptionSwitch {
    bool* field;  // nullptr: the key only shows its text
    const char* offText;
    const char* onText;
    bool resamples;
};

// The engine banner F1 shows at every press.
constexpr const char* engineBanner = "Quendorax Engine, V1.00";

// Rows in the order of OptionKey; the texts are Latin-1 ("\xE4" is the a-umlaut).
const OptionSwitch optionSwitches[optionKeyCount] = {
    {&options.lightmaps, "Light-Maps deaktiviert.", "Light-Maps aktiviert.", false},
    {&options.vsync, "Vsync deaktiviert.", "Vsync aktiviert.", false},
    {&options.enemyMovement, "Gegnerbewegung deaktiviert.", "Gegnerbewegung aktiviert.", false},
    {nullptr, engineBanner, engineBanner, false},
    {&options.showFrameRate, "Frame-Raten Ausgabe deaktiviert.", "Frame-Raten Ausgabe aktiviert.", false},
    {&options.wireframe, "Wire-Frame Anzeige deaktiviert.", "Wire-Frame Anzeige aktiviert.", false},
    {&options.bilinearFiltering, "Textur Qualit\xE4t: Nearest Neighbor.", "Textur Qualit\xE4t: Bilinear Filtering.",
     true},
    {&options.mipmapping, "Mip Mapping deaktiviert.", "Mip Mapping aktiviert.", true},
    {&options.useVertexBufferObjects, "Verwende Vertex Arrays.", "Verwende Vertex Buffer Objects.", false},
    {&options.frustumCulling, "Viewfrustrum-Culling deaktiviert.", "Viewfrustrum-Culling aktiviert.", false},
    {&options.transparency, "Transparenz deaktiviert.", "Transparenz aktiviert.", false},
    {&soundEnabled, "Ton deaktiviert.", "Ton aktiviert.", false},
};

// Units walked per step, forward or backward.
constexpr float walkStep = 5.0f;
// Walking forward looks this many steps of 19 units ahead; laying a bomb this many.
constexpr float walkLookAhead = 6.0f;
constexpr float bombLookAhead = 80.0f;
// Where a bomb is laid: ahead of the eye and below eye height.
constexpr float bombDistance = 80.0f;
constexpr float bombDrop = 20.0f;

// Turns by d degrees and slides the eye by -d along the old right vector, so
// turning circles around a point 57.3 units ahead. The rightward mouse turn
// takes the opposite angle and sign, which slides the eye the same way. A
// slide that would put the player's box into a wall is left out (the turn
// itself still happens), so that turning beside a wall never puts the eye
// inside it; a wall stops a slide as it stops a step.
void turnBy(float d, bool mouseToTheRight, bool moved) {
    updateFrustum();
    const float x = player.x, z = player.z;
    if (mouseToTheRight) {
        const float a = player.heading + 90.0f;
        player.z = player.z + cosDegrees(a) * d;
        player.x = player.x - sinDegrees(a) * d;
    } else {
        const float a = player.heading - 90.0f;
        player.z = player.z - cosDegrees(a) * d;
        player.x = player.x + sinDegrees(a) * d;
    }
    if (playerBlocked(0.0f, 0.0f)) {
        player.x = x;
        player.z = z;
    }
    player.heading = player.heading + d;
    buildViewMatrix();
    if (!moved) player.movement = mouseToTheRight ? TurningRight : Turning;
}

// Tilts the view; there is no limit, so the camera can pitch over.
void pitchBy(float d) {
    updateFrustum();
    player.pitch = player.pitch + d;
    buildViewMatrix();
    buildFigureViewMatrix();
}

// One bomb per click, into the first free slot the limit allows, as long as
// the far look-ahead box is clear. The laid position is truncated toward zero.
// True when a press laid nothing, so the player hears that it was refused.
bool layBomb(bool held) {
    if (player.dead || !held) {
        inputLatches.bombButton = false;
        return false;
    }
    if (inputLatches.bombButton) return false;
    inputLatches.bombButton = true;
    const float c = cosDegrees(player.heading);
    const float s = sinDegrees(player.heading);
    if (playerBlocked(bombLookAhead * c, bombLookAhead * s)) return true;
    for (int slot = 0; slot < game.bombLimit && slot < bombSlotTotal; ++slot) {
        Bomb& bomb = bombs[slot];
        if (bomb.active) continue;
        bomb.active = true;
        bomb.x = static_cast<int32_t>(player.x + bombDistance * s);
        bomb.y = static_cast<int32_t>(player.y - bombDrop);
        bomb.z = static_cast<int32_t>(player.z - bombDistance * c);
        bomb.timer = 0.0;
        bomb.exploded = false;
        bomb.laidAt = static_cast<float>(clockNow());
        return false;
    }
    return true;
}

// Every option key acts once per press, also while the player is dead.
void switchOptions(const InputDevices& devices, InputEffects& effects) {
    for (int key = 0; key < optionKeyCount; ++key) {
        bool& latch = inputLatches.optionKeys[key];
        if (!devices.optionKeys[key]) {
            latch = false;
            continue;
        }
        if (latch) continue;
        latch = true;
        const OptionSwitch& row = optionSwitches[key];
        if (!row.field) {
            showStatus(row.onText);
            continue;
        }
        bool& value = *row.field;
        value = !value;
        showStatus(value ? row.onText : row.offText);
        if (row.resamples) effects.resampleTextures = true;
    }
}

}  // namespace

// Order matters: walking reads the heading before this frame's turns, and the
// bomb is laid along the heading after them.
InputEffects applyInput(const InputDevices& devices, bool updateRan) {
    InputEffects effects;
    const int32_t mx = devices.cursorX;
    const int32_t my = devices.cursorY;
    player.movement = Standing;
    const float dx = static_cast<float>(mx - lastCursorX) * degreesPerPixel;
    const float dy = static_cast<float>(my - lastCursorY) * degreesPerPixel;
    bool moved = false;
    const bool alive = !player.dead;

    // Forward only in frames with a game update, so its speed follows the update rate.
    if (devices.forward && alive && updateRan) {
        updateFrustum();
        const float c = cosDegrees(player.heading);
        const float s = sinDegrees(player.heading);
        if (!playerBlocked(walkLookAhead * c, walkLookAhead * s)) {
            player.z = player.z - walkStep * c;
            player.x = player.x + walkStep * s;
            buildViewMatrix();
            player.movement = Forward;
            moved = true;
        }
    }
    // Backward in every frame; only a player already standing in a wall is held.
    if (devices.backward && alive) {
        updateFrustum();
        const float c = cosDegrees(player.heading);
        const float s = sinDegrees(player.heading);
        if (!playerBlocked(0.0f, 0.0f)) {
            player.z = player.z + walkStep * c;
            player.x = player.x - walkStep * s;
            buildViewMatrix();
            player.movement = Backward;
            moved = true;
        }
    }
    if (devices.turnLeft && alive) turnBy(-2.0f, false, moved);
    if (devices.turnRight && alive) turnBy(2.0f, false, moved);
    if (mx + mouseTurnDeadZone < lastCursorX && alive) turnBy(dx, false, moved);
    if (mx - mouseTurnDeadZone > lastCursorX && alive) turnBy(dx, true, moved);
    if (my != lastCursorY && alive) pitchBy(dy);

    effects.bombRefused = layBomb(devices.layBomb);
    switchOptions(devices, effects);

    // Small horizontal moves are dropped here, not saved up for a later frame.
    lastCursorX = mx;
    lastCursorY = my;
    return effects;
}
