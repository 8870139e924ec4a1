#pragma once
// How an installed map asks to be seen beyond what the game does for every
// level, in an entity its installer writes (the map's engine draws a large
// arena to its far walls, under the map's own sky):
//
//   { "classname" "quendorax_view" "distance" "6128" "sky" "env/NAME" }
//   { "classname" "quendorax_view" "distance" "6128" "sky_layer" "0 0 3 3"
//     "sky_glow" "textures/skies/clouds" "sky_glow_layer" "0.02 0.07 1 1" }
//
// "sky" names a sky box, six pictures NAME_rt ... NAME_dn (skyBoxSides);
// "sky_layer" draws the sky faces' own picture as a layer arched over the
// eye, scrolled (picture widths a second) and scaled as the numbers say;
// "sky_glow" adds a second picture over that layer, moved by its own.
// Read silently from the entity text at load. A level without the entity
// (the default level) keeps the game's own far plane and haze exactly.
// GL-free.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "gfx/window.h"

// How a surface's picture moves (its script's tcMod lines, written by the
// installer): turned into a texture-coordinate transform each frame by
// stageMoveAt.
struct StageMoves {
    float scroll[2] = {0.0f, 0.0f};        // picture widths a second
    float scale[2] = {1.0f, 1.0f};
    float rotate = 0.0f;                   // degrees a second, about the picture's middle
    float turb[3] = {0.0f, 0.0f, 0.0f};    // amplitude, phase, cycles a second
    float stretch[4] = {1.0f, 0.0f, 0.0f, 0.0f};  // a sine: base, amplitude, phase, cycles a second
};

// How a surface's second picture goes with its first.
enum class GlowKind : int32_t {
    own,    // added over the face in its own light: a glow
    lit,    // added over the face in the face's light
    under,  // under the picture, where the picture's alpha lets it through, in the face's light
};

// A texture's stages beyond its picture: how the picture moves, the frames
// it cycles through instead (animMap), and a second picture (called the
// glow, whatever its kind) with its own moves or, reflecting, looked up by
// the direction the eye's ray leaves the face, and its colour's scale.
struct SurfaceStage {
    std::string texture;  // the level texture's name
    StageMoves moves;
    float frameRate = 0.0f;
    std::vector<std::string> frames;  // picture names without extension
    std::string glow;
    StageMoves glowMoves;
    GlowKind glowKind = GlowKind::own;
    bool glowReflects = false;
    float glowBrightness = 1.0f;
};

// A fog volume (the installer's "quendorax_fog" entities): the faces whose
// effect index is `effect` are fogged toward `colour`, fully at `distance`
// of fog between them and the eye. `surface` is the plane one looks into
// the fog through, in the file's frame: dot(surface.xyz, point) + surface.w
// is the point's depth inside the fog; without one the eye is always inside.
struct LevelFog {
    int32_t effect = -1;
    glm::vec3 colour{0.0f};
    float distance = 1.0f;
    bool hasSurface = false;
    glm::vec4 surface{0.0f};
};

// At most this many fog volumes are read.
constexpr size_t mostLevelFogs = 256;

// At most this many stages and frames a stage are read.
constexpr size_t mostSurfaceStages = 1024;
constexpr size_t mostStageFrames = 8;

// The farthest any map may ask to be seen: a 24-bit depth buffer with a near
// plane of 0.1 keeps its precision out there, and no real map is larger.
constexpr float longestViewDistance = 65536.0f;

struct LevelLook {
    // The far plane; the haze starts and ends at the same fractions of it as
    // at the game's own (600 and viewHazeEnd of viewFarPlane).
    float viewDistance = viewFarPlane;
    // The sky box's pictures, NAME_SIDE for each of skyBoxSides; empty for
    // none.
    std::string skyBox;
    // The sky faces' own picture over the eye, with its moves; with neither
    // a box nor a layer the sky is the game's own night sky.
    bool skyLayer = false;
    float skyScroll[2] = {0.0f, 0.0f};
    float skyScale[2] = {1.0f, 1.0f};
    // A second picture added over the layer (the sky script's glow stage:
    // clouds over stars), moved the same way by its own numbers; empty for none.
    std::string skyGlow;
    float skyGlowScroll[2] = {0.0f, 0.0f};
    float skyGlowScale[2] = {1.0f, 1.0f};
    // One entry per "quendorax_stage" entity:
    //   { "classname" "quendorax_stage" "texture" "textures/a/lava" "scroll" "0.1 0"
    //     "scale" "2 2" "rotate" "10" "turb" "0.1 0 0.5" "stretch" "1 0.2 0 0.5"
    //     "frames" "10 textures/a/f1 textures/a/f2" "glow" "textures/a/glow" "glow_scroll" "0 0.5"
    //     "glow_kind" "under" "glow_reflects" "1" "glow_brightness" "0.5" }
    // each field there only when it differs from no move (glow_kind "lit"
    // or "under", else own; glow_brightness within 0..4).
    std::vector<SurfaceStage> stages;
    // One entry per "quendorax_fog" entity (see LevelFog), each effect once.
    std::vector<LevelFog> fogs;
};

// A texture-coordinate transform: s' = m[0] s + m[1] t + m[2],
// t' = m[3] s + m[4] t + m[5], then the turbulence adds
// turb[0] * sin(turb[1] + (x + z) * turb[2]) to both, x and z the vertex's
// place in the renderer's frame.
struct SurfaceMove {
    float m[6] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    float turb[3] = {0.0f, 0.0f, 0.0f};
};

// The transform of `moves` at `seconds`: scaled, turned and stretched about
// the picture's middle, then scrolled (only the fraction of a picture, so
// the numbers stay exact however long the game runs).
SurfaceMove stageMoveAt(const StageMoves& moves, double seconds);

// The frame an animated stage shows at `seconds`; 0 without frames.
size_t stageFrameAt(const SurfaceStage& stage, double seconds);

// True when the moves change nothing at any time.
bool stageStandsStill(const StageMoves& moves);

// The sides of a sky box as its pictures' names end: the box's right, back,
// left and front walls and its top and bottom.
constexpr const char* skyBoxSides[6] = {"rt", "bk", "lf", "ft", "up", "dn"};

// The look the level's entity text asks for. A distance that is not a number
// or lies below viewFarPlane keeps viewFarPlane, one above
// longestViewDistance is cut to it; a sky name the game would not open
// (see skyBoxNameAllowed) is left out, as is a layer whose four numbers are
// not all there; moves are kept within +-100.
LevelLook readLevelLook(const std::string& entityText);

// A sky box's base name the game opens: letters, digits and "_-/" only, no
// empty, "." or ".." part, not starting with "/".
bool skyBoxNameAllowed(const std::string& name);

// The projection of the game's lens (projectionMatrix's angle and aspect)
// out to the look's view distance.
glm::mat4 projectionOf(const LevelLook& look);

// What the scene program scales its eye distances by before the haze: 1 for
// the game's own view distance, so the default level is shaded exactly as
// before.
float hazeScaleOf(const LevelLook& look);
