#pragma once
// One complete frame, drawn for the caller to present. What a frame draws is planned
// first into a fixed-size record (no GL, no allocation), then drawn.

#include <cstdint>

#include <glm/glm.hpp>

#include "assets/loaded_level.h"
#include "game/game_state.h"
#include "gfx/window.h"
#include "render/buffers.h"
#include "render/level_gpu.h"
#include "render/renderer.h"
#include "render/scene_state.h"

// The scene's light, constant for the whole run.
inline const glm::vec3 lightPosition(600.0f, 64.0f, -1350.0f);
inline const glm::vec4 lightColor(0.5f, 0.5f, 0.5f, 1.0f);
inline const glm::vec4 ambientColor(0.1f, 0.1f, 0.1f, 1.0f);
// Light and ambient colour while the enemies are frozen.
inline const glm::vec4 freezeColor(0.0f, 0.0f, 0.5f, 1.0f);

// Culling radius of enemies and bombs.
constexpr float cullRadius = 30.0f;

// The figure's model matrix: scaled by 0.2, then 200 along z in the scaled frame.
glm::mat4 figureModelMatrix();

struct CharacterModels;
struct World;

// Fills `plan` from the world's records, the options and the frustum; `now`
// is the clock reading the bombs' times count from. With buffer objects off
// the characters are drawn from `models` in client memory.
void planFrame(FramePlan& plan, const World& world, const CharacterModels& models, const Frustum& frustum,
               double now);

// The item cube: 24 corners (x, y, z, 1), their normals and colours, 36 indices.
extern const float cubePositions[24 * 4];
extern const float cubeNormals[24 * 3];
extern const float cubeColors[24 * 4];
extern const uint32_t cubeIndices[36];

// Draws the frame of `world` seen through `camera` with the renderer's
// records, the character models, the loaded level, its GPU record and the
// characters' buffers into the window's back buffer; the caller presents it.
void renderScene(Renderer& renderer, const SceneCamera& camera, const World& world, const CharacterModels& models,
                 const LoadedLevel& level, LevelGpu& levelGpu, const CharacterBuffers& characters);

// The camera of the player's pose: the eye's view and the figure's.
SceneCamera cameraOf(const Player& player);
// The camera the game draws the world's player with: the eye's on the
// default level, behind the figure on an installed map (game/camera.h).
SceneCamera cameraOf(const World& world);
