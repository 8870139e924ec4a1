#include "app/input_rules.h"

#include "game/player_moves.h"
#include "game/sound_effects.h"
#include "game/world.h"
#include "gfx/options.h"
#include "hud/hud_texts.h"

namespace {

// One row of the key table: the option it flips and what it says afterwards.
struct OptionSwitch {
    bool Options::*field;  // nullptr: the sound's switch, or (with `sound` false) only the text
    bool sound;
    const char* offText;
    const char* onText;
    bool resamples;
};

// The engine banner F1 shows at every press.
constexpr const char* engineBanner = "Quendorax Engine, V1.00";

// Rows in the order of OptionKey; the texts are Latin-1 ("\xE4" is the a-umlaut).
const OptionSwitch optionSwitches[optionKeyCount] = {
    {&Options::lightmaps, false, "Light-Maps deaktiviert.", "Light-Maps aktiviert.", false},
    {&Options::vsync, false, "Vsync deaktiviert.", "Vsync aktiviert.", false},
    {&Options::enemyMovement, false, "Gegnerbewegung deaktiviert.", "Gegnerbewegung aktiviert.", false},
    {nullptr, false, engineBanner, engineBanner, false},
    {&Options::showFrameRate, false, "Frame-Raten Ausgabe deaktiviert.", "Frame-Raten Ausgabe aktiviert.", false},
    {&Options::wireframe, false, "Wire-Frame Anzeige deaktiviert.", "Wire-Frame Anzeige aktiviert.", false},
    {&Options::bilinearFiltering, false, "Textur Qualit\xE4t: Nearest Neighbor.",
     "Textur Qualit\xE4t: Bilinear Filtering.", true},
    {&Options::mipmapping, false, "Mip Mapping deaktiviert.", "Mip Mapping aktiviert.", true},
    {&Options::useVertexBufferObjects, false, "Verwende Vertex Arrays.", "Verwende Vertex Buffer Objects.", false},
    {&Options::frustumCulling, false, "Viewfrustrum-Culling deaktiviert.", "Viewfrustrum-Culling aktiviert.", false},
    {&Options::transparency, false, "Transparenz deaktiviert.", "Transparenz aktiviert.", false},
    {nullptr, true, "Ton deaktiviert.", "Ton aktiviert.", false},
};

// Every option key acts once per press, also while the player is dead.
void switchOptions(InputLatches& latches, const InputDevices& devices, bool& sound, InputEffects& effects) {
    for (int key = 0; key < optionKeyCount; ++key) {
        bool& latch = latches.optionKeys[key];
        if (!devices.optionKeys[key]) {
            latch = false;
            continue;
        }
        if (latch) continue;
        latch = true;
        const OptionSwitch& row = optionSwitches[key];
        if (!row.field && !row.sound) {
            showStatus(row.onText);
            continue;
        }
        bool& value = row.sound ? sound : options.*row.field;
        value = !value;
        showStatus(value ? row.onText : row.offText);
        if (row.resamples) effects.resampleTextures = true;
    }
}

}  // namespace

// The moves' order is the rules' own (game/player_moves.h); the cursor
// memory and the bomb button's latch stay here, with the devices.
InputEffects applyInput(World& world, InputMemory& memory, const InputDevices& devices, bool updateRan,
                        double now, bool& sound, double updateInterval) {
    InputEffects effects;
    const int32_t mx = devices.cursorX;
    const int32_t my = devices.cursorY;
    PlayerCommand command;
    command.forward = devices.forward;
    command.backward = devices.backward;
    command.turnLeft = devices.turnLeft;
    command.turnRight = devices.turnRight;
    command.mouseTurn = static_cast<float>(mx - memory.lastCursorX) * degreesPerPixel;
    command.mouseTurnLeft = mx + mouseTurnDeadZone < memory.lastCursorX;
    command.mouseTurnRight = mx - mouseTurnDeadZone > memory.lastCursorX;
    command.tilt = my != memory.lastCursorY;
    command.tiltBy = static_cast<float>(my - memory.lastCursorY) * degreesPerPixel;
    command.jump = devices.jump;
    command.updateRan = updateRan;
    command.now = now;
    command.interval = updateInterval;
    // One bomb per click: the button counts again once released, or once the player died.
    const bool bombHeld = devices.layBomb && !world.player.dead;
    command.layBomb = bombHeld && !memory.inputLatches.bombButton;
    memory.inputLatches.bombButton = bombHeld;

    const PlayerMoves moves = movePlayer(world, command);
    effects.frustumDue = moves.frustumDue;
    effects.frustumView = moves.frustumView;
    effects.bombRefused = moves.bombRefused;
    switchOptions(memory.inputLatches, devices, sound, effects);

    // Small horizontal moves are dropped here, not saved up for a later frame.
    memory.lastCursorX = mx;
    memory.lastCursorY = my;
    return effects;
}
