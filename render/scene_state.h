#pragma once
// What the scene pass keeps for itself, held by the renderer: the locations
// asked of each program once, this frame's plan, and the GL state the pass
// tracks so it sets nothing twice. Only render/scene.cpp reads or writes it.

#include <cstdint>

#include <glm/glm.hpp>

#include "assets/model.h"
#include "game/camera.h"
#include "game/game_state.h"
#include "gfx/scene_modes.h"
#include "render/level_gpu.h"
#include "render/scene_programs.h"

// A character drawn this frame: a slot of characterFrames (buffer objects on,
// or the figure) or, with buffer objects off, an enemy's own model.
struct PlannedCharacter {
    int32_t enemy = -1;            // index into enemies, -1 for the figure
    int32_t slot = 0;              // characterFrames slot
    const Model* model = nullptr;  // drawn from client memory when set (buffer objects off)
    glm::mat4 modelMatrix;
};

// A bomb drawn this frame: its placement and the seconds since it was laid.
struct PlannedBomb {
    int32_t slot = 0;
    glm::mat4 modelMatrix;
    float time = 0.0f;
};

// Everything the 3D part of a frame draws, in drawing order.
struct FramePlan {
    PlannedCharacter figure;
    bool frozen = false;
    bool itemShown = true;  // the item cube, unless the item is away
    int32_t enemyCount = 0;
    PlannedCharacter enemies[enemyTotal];
    int32_t bombCount = 0;
    PlannedBomb bombs[bombSlotTotal];
};

// The locations of one scene program: the attributes always those of the
// scene program itself, whose locations the part programs are linked with, so
// that arrays are pointed at, switched on and off the same way whichever draws.
struct SceneLocations {
    uint32_t program = 0;
    int32_t vertex = -1, normal = -1, color = -1, texture = -1, lightmap = -1;
    int32_t perspective = -1, view = -1, model = -1, lightPosition = -1, lightColor = -1, ambientColor = -1;
    int32_t lightmapsEnabled = -1, renderLevel = -1, colorTexture = -1, lightmapTexture = -1, itemColor = -1;
    int32_t surfaceMode = -1, hazeScale = -1, skyKind = -1, skyLayer = -1, skyBoxTexture = -1;
    int32_t skyGlowLayer = -1, skyGlowTexture = -1;
    int32_t surfaceMoveS = -1, surfaceMoveT = -1, surfaceTurb = -1;
    int32_t secondMoveS = -1, secondMoveT = -1, secondReflects = -1, secondTexture = -1, secondBrightness = -1;
    int32_t fogColor = -1, fogReach = -1, fogSurface = -1, fogEyeDepth = -1;
};

// The locations of the particle program.
struct ParticleLocations {
    uint32_t program = 0;
    int32_t vertex = -1, velocity = -1, perspective = -1, view = -1, model = -1, zeit = -1, zeitV = -1;
};

// This frame's values of the uniforms every scene program shares, as they
// stand: a program switched to mid-frame is given them all.
struct FrameUniforms {
    glm::mat4 view{1.0f};
    glm::vec4 light{0.0f};
    glm::vec4 ambient{0.0f};
    // The level's lens, haze and sky (assets/level_look.h): the sky's kind,
    // its layer's scale and scroll.
    glm::mat4 projection{1.0f};
    float hazeScale = 1.0f;
    SkyKind skyKind = SkyKind::night;
    glm::vec4 skyLayer{1.0f, 1.0f, 0.0f, 0.0f};
    glm::vec4 skyGlowLayer{1.0f, 1.0f, 0.0f, 0.0f};
};

// The two views a frame is drawn with, the eye's and the player figure's,
// and where the figure stands in its view. The caller derives them from the
// player's pose (cameraOf, render/scene.h).
struct SceneCamera {
    glm::mat4 view = glm::mat4(1.0f);
    glm::mat4 figureView = figureCameraMatrix(0.0f);
    glm::mat4 figureModel = figureModelMatrix();
    bool figureShown = true;
};

struct SceneState {
    // The frame's camera, as renderScene was given it.
    SceneCamera camera;
    // Those of the program in use, and of the program for each part (by
    // ScenePart), asked again only when a program object is new.
    SceneLocations scene;
    SceneLocations partLocations[scenePartCount + 1];
    ParticleLocations particles;

    FramePlan plan;
    // The level's batches this frame: those seen from the eye's cluster and
    // the order they are drawn in.
    LevelCulling levelCulling;
    FrameUniforms frameUniforms;
    SurfaceMode currentSurface = SurfaceMode::opaque;
    // The clock's seconds this frame, which moving pictures follow, and
    // whether the program in use has a picture's move set (else the identity).
    double frameSeconds = 0.0;
    bool surfaceMoved = false;
    // The brush model whose place the program in use has as its model
    // matrix while the level is drawn (0: the identity, the static world's).
    int32_t placedModel = 0;
    // The texture names bound on units 0 and 1 by the level loop; other
    // passes bind their own, so the loop starts from "unknown" every frame.
    uint32_t boundColor = 0, boundLightmap = 0;
    // The second picture's texture on unit 4 (SurfaceMode::addedInLight and underPicture).
    uint32_t boundSecond = 0;
    uint32_t activeUnit = 0;  // a GL texture unit enum, GL_TEXTURE0 once a frame began
    // This frame's target: the composition's framebuffer, or 0 for the window.
    uint32_t sceneFramebuffer = 0;
    // skyDepthLimit for the target's depth buffer, asked once per target.
    uint32_t skyDepthFor = ~0u;
    double skyDepth = 1.0;
    // The radar's dots of this frame, built once for the overlays' area and
    // the radar; the radar's arrays stay enabled after its draw, so they
    // outlive it here.
    float radarPoints[24] = {};
};
