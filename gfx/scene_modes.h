#pragma once
// The numbers that tell the scene program (shader/simple_shader.vert and
// .frag) what it draws and how. The program's sources compare with names
// only; sceneShaderDefines (render/scene_programs.h) puts these tables' #define lines
// before every build of it, so the code and the shaders cannot disagree.
// They live here, below the renderer, because the window builds the first
// scene program.

#include <cstdint>

#include "gfx/shader.h"

// What the scene program draws (its uniform render_level): the characters'
// models, the level's faces, the item cube, the sky.
#define QX_SCENE_MODES(row)            \
    row(model, SCENE_MODEL, 0)         \
    row(level, SCENE_LEVEL, 1)         \
    row(itemCube, SCENE_ITEM_CUBE, 3)  \
    row(sky, SCENE_SKY, 4)
enum class SceneMode : int32_t { QX_SCENE_MODES(QX_ENUM_MEMBER) };
inline constexpr ShaderConstant sceneModeConstants[] = {QX_SCENE_MODES(QX_SHADER_CONSTANT)};

// How a level face covers what lies behind it (the uniform surface_mode):
// opaque; cut out where its picture's alpha is below half (by the alpha
// test); mixed by that alpha; added; multiplied; brightening what lies
// behind by the picture; multiplying it by the brightened picture in the
// surface's light (water); a second picture added over a face in its own
// light (a glow); on solid faces, a second picture added to the picture,
// or under it where the picture's alpha lets it through, both in the face's
// light; the fog over a face inside a fog volume.
#define QX_SURFACE_MODES(row)                      \
    row(opaque, SURFACE_OPAQUE, 0)                 \
    row(cutOut, SURFACE_CUT_OUT, 1)                \
    row(blend, SURFACE_BLEND, 2)                   \
    row(add, SURFACE_ADD, 3)                       \
    row(multiply, SURFACE_MULTIPLY, 4)             \
    row(brighten, SURFACE_BRIGHTEN, 5)             \
    row(liquid, SURFACE_LIQUID, 6)                 \
    row(glow, SURFACE_GLOW, 7)                     \
    row(addedInLight, SURFACE_ADDED_IN_LIGHT, 8)   \
    row(underPicture, SURFACE_UNDER_PICTURE, 9)    \
    row(fogged, SURFACE_FOGGED, 10)
enum class SurfaceMode : int32_t { QX_SURFACE_MODES(QX_ENUM_MEMBER) };
inline constexpr ShaderConstant surfaceModeConstants[] = {QX_SURFACE_MODES(QX_SHADER_CONSTANT)};

// How the sky is drawn (the uniform sky_kind, and SKY_KIND in the sky's own
// program): the game's own night sky, the sky faces' picture as a layer
// arched over the eye, or the map's sky box.
#define QX_SKY_KINDS(row)        \
    row(night, SKY_NIGHT, 0)     \
    row(layer, SKY_LAYER, 1)     \
    row(box, SKY_BOX, 2)
enum class SkyKind : int32_t { QX_SKY_KINDS(QX_ENUM_MEMBER) };
inline constexpr ShaderConstant skyKindConstants[] = {QX_SKY_KINDS(QX_SHADER_CONSTANT)};

// What one build of the program draws (its PART define; render/
// scene_programs.h builds one per part). `all` is the build without PART,
// which draws a part whose own program failed to build. `seenThrough` draws
// the level's faces that go over the scene (see-through surfaces and glows):
// every surface mode, without the sky's and the models' code.
// `secondPicture` draws the level's solid faces that show a second picture
// in their light, under their picture or added to it: the one more picture
// is sampled only for those.
#define QX_SCENE_PARTS(row)                         \
    row(all, PART_ALL, 0)                           \
    row(levelFaces, PART_LEVEL_FACES, 1)            \
    row(sky, PART_SKY, 2)                           \
    row(models, PART_MODELS, 3)                     \
    row(seenThrough, PART_SEEN_THROUGH, 4)          \
    row(secondPicture, PART_SECOND_PICTURE, 5)
enum class ScenePart : int32_t { QX_SCENE_PARTS(QX_ENUM_MEMBER) };
inline constexpr ShaderConstant scenePartConstants[] = {QX_SCENE_PARTS(QX_SHADER_CONSTANT)};

// Every table above as #define lines, for each build of the scene program.
std::string sceneModeDefines();
