#include "render/scene.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "assets/frame_turn.h"
#include "assets/level.h"
#include "culling/frustum.h"
#include "game/camera.h"
#include "game/start_places.h"
#include "game/character_models.h"
#include "game/world.h"
#include "gfx/clock.h"
#include "gfx/matrices.h"
#include "gfx/options.h"
#include "gfx/scene_modes.h"
#include "gfx/shader.h"
#include "gfx/window.h"
#include "hud/hud_texts.h"
#include "hud/messages.h"
#include "render/buffers.h"
#include "render/client_arrays.h"
#include "render/depth_of_field.h"
#include "render/frame_stages.h"
#include "render/message_drawing.h"
#include "render/overlay_area.h"
#include "render/particles.h"
#include "render/radar.h"
#include "render/scene_programs.h"

const float cubePositions[24 * 4] = {
    -1, -1, -1, 1, 1,  -1, -1, 1, 1,  1,  -1, 1, -1, 1,  -1, 1,   // z = -1
    -1, -1, -1, 1, 1,  -1, -1, 1, 1,  -1, 1,  1, -1, -1, 1,  1,   // y = -1
    1,  -1, -1, 1, 1,  1,  -1, 1, 1,  1,  1,  1, 1,  -1, 1,  1,   // x = +1
    1,  1,  -1, 1, -1, 1,  -1, 1, -1, 1,  1,  1, 1,  1,  1,  1,   // y = +1
    -1, 1,  -1, 1, -1, -1, -1, 1, -1, -1, 1,  1, -1, 1,  1,  1,   // x = -1
    -1, -1, 1,  1, 1,  -1, 1,  1, 1,  1,  1,  1, -1, 1,  1,  1,   // z = +1
};

const float cubeNormals[24 * 3] = {
    0,  0,  -1, 0,  0,  -1, 0,  0,  -1, 0,  0,  -1,  //
    0,  -1, 0,  0,  -1, 0,  0,  -1, 0,  0,  -1, 0,   //
    1,  0,  0,  1,  0,  0,  1,  0,  0,  1,  0,  0,   //
    0,  1,  0,  0,  1,  0,  0,  1,  0,  0,  1,  0,   //
    -1, 0,  0,  -1, 0,  0,  -1, 0,  0,  -1, 0,  0,   //
    0,  0,  1,  0,  0,  1,  0,  0,  1,  0,  0,  1,   //
};

// Even corners white, odd corners grey.
const float cubeColors[24 * 4] = {
    1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1,  //
    1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1,  //
    1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1,  //
    1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1,  //
    1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1,  //
    1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1,  //
};

// The first side winds 0 2 1, 0 3 2; the other five a a+1 a+2, a a+2 a+3.
const uint32_t cubeIndices[36] = {
    0,  2,  1,  0,  3,  2,                          //
    4,  5,  6,  4,  6,  7,  8,  9,  10, 8,  10, 11,  //
    12, 13, 14, 12, 14, 15, 16, 17, 18, 16, 18, 19,  //
    20, 21, 22, 20, 22, 23,                          //
};

// Only enemies and bombs are culled; killed enemies far away are still tested.
void planFrame(FramePlan& plan, const World& world, const CharacterModels& models, const Frustum& frustum,
               double now) {
    const Player& player = world.player;
    const GameState& game = world.game;
    plan.figure = PlannedCharacter{};
    plan.figure.slot = player.animFrame;
    // With buffer objects off the figure's frame comes from client memory, as the enemies' models do.
    const bool figureSlotValid = player.animFrame >= 0 && player.animFrame < characterFrameTotal;
    if (!options.useVertexBufferObjects && figureSlotValid)
        plan.figure.model = &models.characterFrames[player.animFrame];
    plan.figure.modelMatrix = figureModelMatrix();
    plan.frozen = game.freezeActive;
    plan.itemShown = !game.itemHidden;
    plan.enemyCount = 0;
    const int32_t enemyLimit = game.enemyCount < enemyTotal ? game.enemyCount : enemyTotal;
    for (int32_t e = 0; e < enemyLimit; ++e) {
        const Enemy& enemy = world.enemies[e];
        if (!isVisible(frustum, glm::vec3(enemy.x, enemy.y, enemy.z), cullRadius, options.frustumCulling)) continue;
        PlannedCharacter& drawn = plan.enemies[plan.enemyCount++];
        drawn.enemy = e;
        drawn.slot = options.useVertexBufferObjects ? game.enemyFrame : -1;
        const bool modelValid = enemy.model >= 0 && enemy.model < enemyTotal;
        drawn.model = options.useVertexBufferObjects || !modelValid ? nullptr : &models.enemyModels[enemy.model];
        drawn.modelMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(enemy.x, enemy.y, enemy.z));
    }
    plan.bombCount = 0;
    const int32_t bombLimit = game.bombSlots < bombSlotTotal ? game.bombSlots : bombSlotTotal;
    for (int32_t b = 0; b < bombLimit; ++b) {
        const Bomb& bomb = world.bombs[b];
        const glm::vec3 at(float(bomb.x), float(bomb.y), float(bomb.z));
        if (!isVisible(frustum, at, cullRadius, options.frustumCulling) || !bomb.active) continue;
        PlannedBomb& drawn = plan.bombs[plan.bombCount++];
        drawn.slot = b;
        drawn.modelMatrix = glm::translate(glm::mat4(1.0f), at);
        drawn.time = float(now - double(bomb.laidAt));
    }
}

namespace {

// The uniforms of `p`; the attributes of the scene program `general`.
SceneLocations locationsOf(GLuint p, GLuint general) {
    SceneLocations found;
    found.program = p;
    found.vertex = glGetAttribLocation(general, "vertex");
    found.normal = glGetAttribLocation(general, "normal");
    found.color = glGetAttribLocation(general, "color");
    found.texture = glGetAttribLocation(general, "texture");
    found.lightmap = glGetAttribLocation(general, "lightmap");
    found.perspective = glGetUniformLocation(p, "perspective");
    found.view = glGetUniformLocation(p, "view");
    found.model = glGetUniformLocation(p, "model");
    found.lightPosition = glGetUniformLocation(p, "light_position");
    found.lightColor = glGetUniformLocation(p, "light_color");
    found.ambientColor = glGetUniformLocation(p, "ambient_color");
    found.lightmapsEnabled = glGetUniformLocation(p, "lightmaps_enabled");
    found.renderLevel = glGetUniformLocation(p, "render_level");
    found.colorTexture = glGetUniformLocation(p, "colorTexture");
    found.lightmapTexture = glGetUniformLocation(p, "lightmapTexture");
    found.itemColor = glGetUniformLocation(p, "item_color");
    found.surfaceMode = glGetUniformLocation(p, "surface_mode");
    found.hazeScale = glGetUniformLocation(p, "haze_scale");
    found.skyKind = glGetUniformLocation(p, "sky_kind");
    found.skyLayer = glGetUniformLocation(p, "sky_layer");
    found.skyBoxTexture = glGetUniformLocation(p, "skyBoxTexture");
    found.skyGlowLayer = glGetUniformLocation(p, "sky_glow_layer");
    found.skyGlowTexture = glGetUniformLocation(p, "skyGlowTexture");
    found.surfaceMoveS = glGetUniformLocation(p, "surface_move_s");
    found.surfaceMoveT = glGetUniformLocation(p, "surface_move_t");
    found.surfaceTurb = glGetUniformLocation(p, "surface_turb");
    found.secondMoveS = glGetUniformLocation(p, "second_move_s");
    found.secondMoveT = glGetUniformLocation(p, "second_move_t");
    found.secondReflects = glGetUniformLocation(p, "second_reflects");
    found.secondTexture = glGetUniformLocation(p, "secondTexture");
    found.secondBrightness = glGetUniformLocation(p, "second_brightness");
    found.fogColor = glGetUniformLocation(p, "fog_color");
    found.fogReach = glGetUniformLocation(p, "fog_reach");
    found.fogSurface = glGetUniformLocation(p, "fog_surface");
    found.fogEyeDepth = glGetUniformLocation(p, "fog_eye_depth");
    return found;
}

// The level's sky: its box when it has one uploaded, else its layer, else
// the night sky.
SkyKind skyKindOf(const LoadedLevel& level, const LevelGpu& gpu) {
    if (gpu.textures.skyBoxTexture != 0) return SkyKind::box;
    return level.look.skyLayer ? SkyKind::layer : SkyKind::night;
}

// Builds the sky's program anew for the level's kind of sky and refreshes
// the cached locations when a program object is new.
void cacheLocations(Renderer& renderer, SkyKind skyKind) {
    SceneState& s = renderer.sceneState;
    ScenePartPrograms& parts = renderer.parts;
    const GLuint general = renderer.sceneProgram.program;
    if (parts.skyKind != skyKind) {
        buildSkyProgramFor(parts, skyKind);
        s.partLocations[static_cast<int>(ScenePart::sky)].program = ~0u;
    }
    for (int part = 0; part <= scenePartCount; ++part) {
        SceneLocations& known = s.partLocations[part];
        const GLuint program = programForPart(parts, static_cast<ScenePart>(part));
        if (known.program != program) known = locationsOf(program, general);
    }
    if (s.particles.program != renderer.particles.program.program) {
        const GLuint p = renderer.particles.program.program;
        s.particles.program = p;
        s.particles.vertex = glGetAttribLocation(p, "vertex");
        s.particles.velocity = glGetAttribLocation(p, "velocity");
        s.particles.perspective = glGetUniformLocation(p, "perspective");
        s.particles.view = glGetUniformLocation(p, "view");
        s.particles.model = glGetUniformLocation(p, "model");
        s.particles.zeit = glGetUniformLocation(p, "zeit");
        s.particles.zeitV = glGetUniformLocation(p, "zeit_v");
    }
}

// A program that failed to link has no locations; its draws are skipped quietly.
void enableArray(GLint location) {
    if (location >= 0) glEnableVertexAttribArray(GLuint(location));
}
// Floats, not normalised, tightly packed; `at` is a client pointer or a buffer offset.
void pointAt(GLint location, int size, const void* at) {
    if (location >= 0) glVertexAttribPointer(GLuint(location), size, GL_FLOAT, GL_FALSE, 0, at);
}
const void* byteOffset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

void setMatrix(GLint location, const glm::mat4& m) { glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m)); }
void setVec4(GLint location, const glm::vec4& v) { glUniform4fv(location, 1, glm::value_ptr(v)); }

// A character frame slot from its buffer objects, or a model from client memory.
void drawCharacter(SceneState& s, const CharacterBuffers& buffers, const PlannedCharacter& character) {
    if (character.model == nullptr) {
        if (character.slot < 0 || character.slot >= characterFrameTotal) return;
        const FrameBufferLayout& layout = buffers.layouts[character.slot];
        glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffers[character.slot]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffers[character.slot]);
        pointAt(s.scene.vertex, 4, byteOffset(0));
        pointAt(s.scene.normal, 4, byteOffset(layout.normalsOffset));
        pointAt(s.scene.color, 3, byteOffset(layout.colorsOffset));
        glDrawElements(GL_TRIANGLES, buffers.indexCounts[character.slot], GL_UNSIGNED_INT, byteOffset(0));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return;
    }
    const Model& model = *character.model;
    if (model.indexCount == 0) return;
    pointAt(s.scene.vertex, 4, model.vertexArray.data());
    pointAt(s.scene.normal, 4, model.normalArray.data());
    pointAt(s.scene.color, 3, model.colorArray.data());
    glDrawElements(GL_TRIANGLES, model.indexCount, GL_UNSIGNED_INT, model.indexArray.data());
}

void bindOn(SceneState& s, GLenum unit, GLuint texture, GLuint& bound) {
    if (bound == texture) return;
    if (s.activeUnit != unit) {
        glActiveTexture(unit);
        s.activeUnit = unit;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    bound = texture;
}

// Both texture units with GL_TEXTURE_2D on; the samplers' units never change
// (every program is given them with the frame's uniforms).
void beginLevelTextures(SceneState& s) {
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    s.activeUnit = GL_TEXTURE0;
    s.boundColor = s.boundLightmap = s.boundSecond = ~0u;
}

const GLenum sceneTargets[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};

// What is drawn over the scene and hides nothing (see-through faces, the
// bombs' clouds): blended, without writing depth, and into the colour target
// only, so the depth the composition reads stays that of the solid scene.
void beginOverTheScene(SceneState& s) {
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (s.sceneFramebuffer != 0) glDrawBuffer(GL_COLOR_ATTACHMENT0);
}

void endOverTheScene(SceneState& s) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    if (s.sceneFramebuffer != 0) glDrawBuffers(2, sceneTargets);
}

void useSceneMode(SceneState& s, SceneMode mode) { glUniform1i(s.scene.renderLevel, static_cast<GLint>(mode)); }

SurfaceMode surfaceModeOf(SurfaceDraw draw) {
    switch (draw) {
    case SurfaceDraw::cutOut: return SurfaceMode::cutOut;
    case SurfaceDraw::blend: return SurfaceMode::blend;
    case SurfaceDraw::add: return SurfaceMode::add;
    case SurfaceDraw::multiply: return SurfaceMode::multiply;
    case SurfaceDraw::brighten: return SurfaceMode::brighten;
    case SurfaceDraw::liquid: return SurfaceMode::liquid;
    default: return SurfaceMode::opaque;
    }
}

// The layer's scale, and how far it has scrolled at `seconds` (the fraction
// of a picture only, so the sum stays exact however long the game runs).
glm::vec4 skyLayerOf(const float scroll[2], const float scale[2], double seconds) {
    const double s = double(scroll[0]) * seconds, t = double(scroll[1]) * seconds;
    return {scale[0], scale[1], float(s - std::floor(s)), float(t - std::floor(t))};
}

void uploadFrameUniforms(SceneState& s) {
    setMatrix(s.scene.perspective, s.frameUniforms.projection);
    glUniform1f(s.scene.hazeScale, s.frameUniforms.hazeScale);
    glUniform1i(s.scene.skyKind, static_cast<GLint>(s.frameUniforms.skyKind));
    setVec4(s.scene.skyLayer, s.frameUniforms.skyLayer);
    setVec4(s.scene.skyGlowLayer, s.frameUniforms.skyGlowLayer);
    glUniform1i(s.scene.skyGlowTexture, 3);
    // Its own unit: a cube sampler may not share one with the 2D samplers.
    glUniform1i(s.scene.skyBoxTexture, 2);
    glUniform3f(s.scene.surfaceMoveS, 1.0f, 0.0f, 0.0f);
    glUniform3f(s.scene.surfaceMoveT, 0.0f, 1.0f, 0.0f);
    glUniform3f(s.scene.surfaceTurb, 0.0f, 0.0f, 0.0f);
    s.surfaceMoved = false;
    setMatrix(s.scene.view, s.frameUniforms.view);
    setMatrix(s.scene.model, identityMatrix);
    s.placedModel = 0;
    glUniform3fv(s.scene.lightPosition, 1, glm::value_ptr(lightPosition));
    setVec4(s.scene.lightColor, s.frameUniforms.light);
    setVec4(s.scene.ambientColor, s.frameUniforms.ambient);
    glUniform1i(s.scene.lightmapsEnabled, options.lightmaps ? 1 : 0);
    glUniform1i(s.scene.colorTexture, 0);
    glUniform1i(s.scene.lightmapTexture, 1);
    glUniform1i(s.scene.secondTexture, 4);
    glUniform1i(s.scene.surfaceMode, static_cast<GLint>(s.currentSurface));
}

// The program that draws `part`, with this frame's uniforms, in `mode`.
// `fresh` gives them even when that program is in use already (a new frame).
void useScenePart(SceneState& s, ScenePart part, SceneMode mode, bool fresh = false) {
    const SceneLocations& wanted = s.partLocations[static_cast<int>(part)];
    if (fresh || wanted.program != s.scene.program) {
        s.scene = wanted;
        glUseProgram(s.scene.program);
        uploadFrameUniforms(s);
    }
    useSceneMode(s, mode);
}

// The surface mode and, for what is seen through, how it goes onto the picture.
void useSurfaceMode(SceneState& s, SurfaceMode mode) {
    if (mode == s.currentSurface) return;
    s.currentSurface = mode;
    glUniform1i(s.scene.surfaceMode, static_cast<GLint>(mode));
    if (mode == SurfaceMode::cutOut) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, 0.5f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    if (mode == SurfaceMode::blend || mode == SurfaceMode::fogged) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (mode == SurfaceMode::add) glBlendFunc(GL_ONE, GL_ONE);
    if (mode == SurfaceMode::multiply) glBlendFunc(GL_DST_COLOR, GL_ZERO);
    // What lies behind, plus itself times the picture: dark water stays dark.
    if (mode == SurfaceMode::brighten) glBlendFunc(GL_DST_COLOR, GL_ONE);
    // What lies below, times the brightened picture in the surface's light.
    if (mode == SurfaceMode::liquid) glBlendFunc(GL_DST_COLOR, GL_ZERO);
    if (mode == SurfaceMode::glow) glBlendFunc(GL_ONE, GL_ONE);
}

void useSurface(SceneState& s, SurfaceDraw draw) { useSurfaceMode(s, surfaceModeOf(draw)); }

// The picture's move for the faces drawn next; the identity is set only
// when a move was.
void useSurfaceMove(SceneState& s, const SurfaceMove* move) {
    if (move == nullptr) {
        if (!s.surfaceMoved) return;
        static const SurfaceMove still;
        move = &still;
    }
    glUniform3f(s.scene.surfaceMoveS, move->m[0], move->m[1], move->m[2]);
    glUniform3f(s.scene.surfaceMoveT, move->m[3], move->m[4], move->m[5]);
    glUniform3f(s.scene.surfaceTurb, move->turb[0], move->turb[1], move->turb[2]);
    s.surfaceMoved = true;
}

// The stage of a run's texture (an index into the look's stages), or -1.
int32_t stageOfRun(const LoadedLevel& level, const LevelRun& run) {
    if (run.texture < 0 || size_t(run.texture) >= level.textureStage.size()) return -1;
    return level.textureStage[size_t(run.texture)];
}

// The eye's place in the world: the translation of the inverse view matrix.
glm::vec3 eyePosition(const glm::mat4& view) { return glm::vec3(glm::inverse(view)[3]); }

// The stage of a solid run that shows a second picture in its light (under
// its picture or added to it), or -1. Only opaque faces do: a cut-out or
// see-through face is drawn with its picture alone.
int32_t secondInLight(const LoadedLevel& level, const LevelTextures& textures, const LevelRun& run) {
    const int32_t stage = stageOfRun(level, run);
    if (stage < 0 || run.draw != SurfaceDraw::opaque || textures.stageTextures[size_t(stage)].glow == 0) return -1;
    return level.look.stages[size_t(stage)].glowKind == GlowKind::own ? -1 : stage;
}

// The second picture on unit 4 with its moves, for modes 8 and 9.
void useSecondPicture(SceneState& s, const SurfaceStage& surface, GLuint texture) {
    const SurfaceMove move = stageMoveAt(surface.glowMoves, s.frameSeconds);
    glUniform3f(s.scene.secondMoveS, move.m[0], move.m[1], move.m[2]);
    glUniform3f(s.scene.secondMoveT, move.m[3], move.m[4], move.m[5]);
    glUniform1i(s.scene.secondReflects, surface.glowReflects ? 1 : 0);
    glUniform1f(s.scene.secondBrightness, surface.glowBrightness);
    bindOn(s, GL_TEXTURE4, texture, s.boundSecond);
}

// What a run is drawn with in `pass`: its moves set, and the picture it
// shows now (its frame, its glow, or its own).
GLuint prepareRunPicture(SceneState& s, const LoadedLevel& level, const LevelTextures& levelTextures,
                         const LevelRun& run, LevelPass pass) {
    const int32_t stage = stageOfRun(level, run);
    if (stage < 0) {
        useSurfaceMove(s, nullptr);
        return run.colorTexture;
    }
    const SurfaceStage& surface = level.look.stages[size_t(stage)];
    const StageTextures& textures = levelTextures.stageTextures[size_t(stage)];
    const StageMoves& moves = pass == LevelPass::glow ? surface.glowMoves : surface.moves;
    const SurfaceMove move = stageMoveAt(moves, s.frameSeconds);
    useSurfaceMove(s, &move);
    if (pass == LevelPass::glow) return textures.glow;
    const size_t frame = stageFrameAt(surface, s.frameSeconds);
    return frame < textures.frames.size() && textures.frames[frame] != 0 ? textures.frames[frame] : run.colorTexture;
}

// The fog volume a run's faces lie in, or null.
const LevelFog* fogOfRun(const LoadedLevel& level, const LevelRun& run) {
    if (run.effect < 0) return nullptr;
    for (const LevelFog& fog : level.look.fogs)
        if (fog.effect == run.effect) return &fog;
    return nullptr;
}

// Whether a run is drawn in `pass`: by its way of drawing, in the glow pass
// only with a glow in its own light uploaded, in the fog pass only inside a
// fog volume the level's look gives.
bool runInPass(const LoadedLevel& level, const LevelTextures& textures, const LevelRun& run, LevelPass pass) {
    if (!drawnInPass(run.draw, pass)) return false;
    if (pass == LevelPass::fog) return fogOfRun(level, run) != nullptr;
    if (pass != LevelPass::glow) return true;
    const int32_t stage = stageOfRun(level, run);
    return stage >= 0 && textures.stageTextures[size_t(stage)].glow != 0 &&
           level.look.stages[size_t(stage)].glowKind == GlowKind::own;
}

// The fog's uniforms for a run's faces: its plane in the game's frame, and
// how deep inside it the eye stands (a fog without a surface always holds
// the eye).
void useFog(SceneState& s, const LevelFog& fog) {
    glm::vec4 surface(0.0f, 0.0f, 0.0f, 1.0f);
    if (fog.hasSurface) surface = glm::vec4(gamePointOf(glm::vec3(fog.surface)), fog.surface.w);
    const float eyeDepth = glm::dot(glm::vec3(surface), eyePosition(s.frameUniforms.view)) + surface.w;
    glUniform3fv(s.scene.fogColor, 1, glm::value_ptr(fog.colour));
    glUniform1f(s.scene.fogReach, 1.0f / fog.distance);
    glUniform4fv(s.scene.fogSurface, 1, glm::value_ptr(surface));
    glUniform1f(s.scene.fogEyeDepth, eyeDepth);
}

// A solid run's program and surface mode: the level faces' own, or, with a
// second picture in its light, the program that samples it, with that
// picture (unit 4) and its moves.
void useSolidRun(SceneState& s, const LoadedLevel& level, const LevelTextures& textures, const LevelRun& run) {
    const int32_t stage = secondInLight(level, textures, run);
    const ScenePart part = stage >= 0 ? ScenePart::secondPicture : ScenePart::levelFaces;
    if (s.partLocations[static_cast<int>(part)].program != s.scene.program) useScenePart(s, part, SceneMode::level);
    if (stage < 0) {
        useSurface(s, run.draw);
        return;
    }
    const SurfaceStage& second = level.look.stages[size_t(stage)];
    useSurfaceMode(s, second.glowKind == GlowKind::lit ? SurfaceMode::addedInLight : SurfaceMode::underPicture);
    useSecondPicture(s, second, textures.stageTextures[size_t(stage)].glow);
}

bool depthClampAvailable() { return GLEW_ARB_depth_clamp || GLEW_VERSION_3_2; }

// The sky lies beyond everything: with depth clamping its faces are not cut
// off by the far plane but drawn at the last depth below the clear, where
// only the clear is. There the first sky face to reach a pixel is shaded
// and the sky faces behind it are not: a map's sky brushes overlap many
// times over in the picture.
void beginLevelPass(SceneState& s, LevelPass pass) {
    if (pass == LevelPass::sky) {
        useScenePart(s, ScenePart::sky, SceneMode::sky);
        if (depthClampAvailable()) glEnable(GL_DEPTH_CLAMP);
        if (s.skyDepthFor != s.sceneFramebuffer) {
            GLint bits = 0;
            glGetIntegerv(GL_DEPTH_BITS, &bits);
            s.skyDepth = skyDepthLimit(bits);
            s.skyDepthFor = s.sceneFramebuffer;
        }
        glDepthRange(0.0, s.skyDepth);
    } else if (pass == LevelPass::seeThrough) {
        beginOverTheScene(s);
        useScenePart(s, ScenePart::seenThrough, SceneMode::level);
    } else if (pass == LevelPass::glow || pass == LevelPass::fog) {
        // Over the faces drawn already, at their own depth.
        beginOverTheScene(s);
        useScenePart(s, ScenePart::seenThrough, SceneMode::level);
        glDepthFunc(GL_LEQUAL);
    }
}

void endLevelPass(SceneState& s, LevelPass pass) {
    useSurface(s, SurfaceDraw::opaque);
    if (pass == LevelPass::sky) {
        useScenePart(s, ScenePart::levelFaces, SceneMode::level);
        if (depthClampAvailable()) glDisable(GL_DEPTH_CLAMP);
        glDepthRange(0.0, 1.0);
    } else if (pass == LevelPass::seeThrough) {
        endOverTheScene(s);
    } else if (pass == LevelPass::glow || pass == LevelPass::fog) {
        endOverTheScene(s);
        glDepthFunc(GL_LESS);
    }
    useSurfaceMove(s, nullptr);
}

// The bench's name for a pass of the level.
const char* levelPassStage(LevelPass pass) {
    switch (pass) {
    case LevelPass::solid: return "level: solid";
    case LevelPass::sky: return "level: sky";
    case LevelPass::glow: return "level: glow";
    case LevelPass::fog: return "level: fog";
    case LevelPass::seeThrough: return "level: see-through";
    }
    return "level";
}

// A moving model's batch is drawn where its mover is: its matrix as the
// model matrix, set only when the batch's model differs from the last one's.
void placeRun(SceneState& s, const LevelRun& run) {
    if (run.brushModel == s.placedModel) return;
    const std::vector<glm::mat4>& places = s.levelCulling.modelMatrices;
    const bool known = run.brushModel > 0 && size_t(run.brushModel) < places.size();
    setMatrix(s.scene.model, known ? places[size_t(run.brushModel)] : identityMatrix);
    s.placedModel = known ? run.brushModel : 0;
}

// Calls `draw` for each of the frame's planned batches, pass by pass, in
// the pass's order, with the pass's state and the batch's surface mode set.
template <typename Draw>
void drawPlannedRunsByPass(SceneState& s, const LoadedLevel& level, const LevelGpu& gpu, int32_t batchCount,
                           Draw draw) {
    for (const LevelPass pass :
         {LevelPass::solid, LevelPass::sky, LevelPass::glow, LevelPass::fog, LevelPass::seeThrough}) {
        bool begun = false;
        for (int32_t k = 0; k < batchCount; ++k) {
            const int32_t at = plannedBatchAt(pass, k, batchCount);
            const LevelRun& run = gpu.runs[size_t(s.levelCulling.runOrder[size_t(at)])];
            if (!runInPass(level, gpu.textures, run, pass)) continue;
            if (!begun) beginLevelPass(s, pass);
            begun = true;
            if (pass == LevelPass::glow) {
                useSurfaceMode(s, SurfaceMode::glow);
            } else if (pass == LevelPass::fog) {
                useSurfaceMode(s, SurfaceMode::fogged);
                useFog(s, *fogOfRun(level, run));
            } else if (pass == LevelPass::solid) {
                useSolidRun(s, level, gpu.textures, run);
            } else {
                useSurface(s, run.draw);
            }
            const GLuint picture = prepareRunPicture(s, level, gpu.textures, run, pass);
            placeRun(s, run);
            draw(run, picture);
        }
        if (begun) endLevelPass(s, pass);
        markFrameStage(levelPassStage(pass));
    }
}

// This frame's batches into the culling's runOrder; returns their count. With culling
// on, only those whose bounds reach into the view (its planes taken from the
// matrices as they stand, so a camera that moved without a frustum update is
// still right) and that the level's own visibility data does not rule out
// from the eye's cluster; with it off, all of them. A moving model's batches
// are judged where its mover is now. Either way nearest first, so that
// what lies behind is mostly rejected by the depth test before it is shaded,
// and in the same order, so culling changes no pixel. Both paths draw by it.
int32_t planLevelBatches(LevelCulling& culling, const glm::mat4& viewMatrix, const glm::mat4& projection,
                         const LoadedLevel& loaded, LevelGpu& gpu, const Movers& movers) {
    fitLevelCulling(culling, gpu);
    placeMovingBatches(culling, gpu, movers);
    const int32_t total = int32_t(std::min({gpu.runs.size(), culling.runOrder.size(), culling.runSeen.size()}));
    int32_t count = 0;
    const glm::vec3 eye = eyePosition(viewMatrix);
    if (options.frustumCulling) {
        // The level's own visibility: the clusters the eye's cluster may see.
        const int32_t leaf = leafAt(loaded.visibility, filePointOf(eye));
        const int32_t cluster = leaf >= 0 ? loaded.visibility.leafs[size_t(leaf)].cluster : -1;
        if (cluster != culling.seenCluster) markBatchesSeenFrom(culling, gpu, loaded, cluster);
    }
    const Frustum view = frustumOf(projection * viewMatrix);
    // The sky is drawn at the far plane's depth however far its faces lie,
    // so the view's box does not decide for it.
    for (int32_t i = 0; i < total; ++i)
        if (!options.frustumCulling ||
            (culling.runSeen[size_t(i)] && (gpu.runs[size_t(i)].draw == SurfaceDraw::sky ||
                                            boxMayBeVisible(view, culling.runBounds[size_t(i)]))))
            culling.runOrder[size_t(count++)] = i;
    orderFrontToBack(culling.runBounds.data(), eye, culling.runOrder.data(), count);
    culling.plannedRuns = count;
    return count;
}

// The planned batches face by face from the client arrays, pass by pass.
void drawLevelFromMemory(SceneState& s, const LoadedLevel& loaded, const LevelGpu& gpu, int32_t batchCount) {
    const Level& level = loaded.level;
    drawPlannedRunsByPass(s, loaded, gpu, batchCount, [&](const LevelRun& run, GLuint picture) {
        for (int32_t f = run.firstFace; f < run.firstFace + run.faceCount; ++f) {
            const int32_t entry = gpu.runFaces[size_t(f)];
            const BspFace& face = level.faces[size_t(level.firstFace + entry)];
            const FaceArrays& arrays = gpu.faceArrays[size_t(entry)];
            // A run's faces share their picture; a stage may show another.
            bindOn(s, GL_TEXTURE0,
                   picture == run.colorTexture ? gpu.textures.textureIds[size_t(face.texture)] : picture,
                   s.boundColor);
            bindOn(s, GL_TEXTURE1, lightmapTextureFor(gpu.textures, face), s.boundLightmap);
            pointAt(s.scene.vertex, 4, arrays.positions.data());
            pointAt(s.scene.normal, 4, arrays.normals.data());
            pointAt(s.scene.color, 3, arrays.colors.data());
            pointAt(s.scene.texture, 2, arrays.texCoords.data());
            pointAt(s.scene.lightmap, 2, arrays.lightmapCoords.data());
            glDrawElements(GL_TRIANGLES, arrays.indexCount, GL_UNSIGNED_INT, arrays.indices.data());
        }
    });
}

// The planned batches from the static buffers, one call each, pass by pass.
void drawLevelRuns(SceneState& s, const LoadedLevel& loaded, const LevelGpu& gpu, int32_t batchCount) {
    const LevelBufferLayout& layout = gpu.layout;
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    pointAt(s.scene.vertex, 4, byteOffset(layout.positions));
    pointAt(s.scene.normal, 4, byteOffset(layout.normals));
    pointAt(s.scene.color, 3, byteOffset(layout.colors));
    pointAt(s.scene.texture, 2, byteOffset(layout.texCoords));
    pointAt(s.scene.lightmap, 2, byteOffset(layout.lightmapCoords));
    drawPlannedRunsByPass(s, loaded, gpu, batchCount, [&](const LevelRun& run, GLuint picture) {
        bindOn(s, GL_TEXTURE0, picture, s.boundColor);
        bindOn(s, GL_TEXTURE1, run.lightmapTexture, s.boundLightmap);
        glDrawElements(GL_TRIANGLES, run.indexCount, GL_UNSIGNED_INT, byteOffset(size_t(run.firstIndex) * 4));
    });
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The level's faces: from the buffers by batches (culled and ordered as
// above), or face by face from client memory.
void drawLevel(SceneState& s, const LoadedLevel& loaded, LevelGpu& gpu, const Movers& movers) {
    if (loaded.level.failed || gpu.faceArrays.empty()) return;
    enableArray(s.scene.texture);
    enableArray(s.scene.lightmap);
    s.currentSurface = SurfaceMode::opaque;
    useScenePart(s, ScenePart::levelFaces, SceneMode::level);
    glUniform1i(s.scene.surfaceMode, static_cast<GLint>(s.currentSurface));
    setMatrix(s.scene.model, identityMatrix);
    s.placedModel = 0;
    beginLevelTextures(s);
    const int32_t batches =
        planLevelBatches(s.levelCulling, s.camera.view, s.frameUniforms.projection, loaded, gpu, movers);
    if (gpu.drawFromBuffer && gpu.vertexBuffer != 0) drawLevelRuns(s, loaded, gpu, batches);
    else drawLevelFromMemory(s, loaded, gpu, batches);
    if (s.placedModel != 0) setMatrix(s.scene.model, identityMatrix);
    s.placedModel = 0;
    if (s.activeUnit != GL_TEXTURE0) glActiveTexture(GL_TEXTURE0);
    s.activeUnit = GL_TEXTURE0;
}

// The item cube from its constant client arrays.
void drawItemCube(SceneState& s, const GameState& game) {
    pointAt(s.scene.vertex, 4, cubePositions);
    pointAt(s.scene.color, 4, cubeColors);
    pointAt(s.scene.normal, 3, cubeNormals);
    setMatrix(s.scene.model, itemMatrixOf(game.itemShown));
    setVec4(s.scene.itemColor, game.itemColour);
    useSceneMode(s, SceneMode::itemCube);
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, cubeIndices);
}

// The bombs' clouds glow: added onto the scene without writing depth, and
// only into the colour target (the particle program writes no second output).
void drawBombs(SceneState& s, const ParticleSystem& cloud) {
    if (s.plan.bombCount == 0 || s.particles.program == 0 || cloud.vertexBuffer == 0) return;
    glUseProgram(s.particles.program);
    setMatrix(s.particles.perspective, s.frameUniforms.projection);
    setMatrix(s.particles.view, s.camera.view);
    setMatrix(s.particles.model, identityMatrix);
    // Only the particle program's own arrays are on while the cloud is drawn.
    releaseAttribute(s.scene.vertex);
    releaseAttribute(s.scene.normal);
    releaseAttribute(s.scene.color);
    releaseAttribute(s.scene.texture);
    releaseAttribute(s.scene.lightmap);
    enableArray(s.particles.vertex);
    enableArray(s.particles.velocity);
    glBindBuffer(GL_ARRAY_BUFFER, cloud.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cloud.indexBuffer);
    pointAt(s.particles.vertex, 4, byteOffset(0));
    pointAt(s.particles.velocity, 4, byteOffset(size_t(cloud.positionFloatCount) * 4));
    beginOverTheScene(s);
    glBlendFunc(GL_ONE, GL_ONE);
    glPointSize(1.0f);
    // The program sizes the points by distance, so near clouds stay dense.
    glEnable(GL_PROGRAM_POINT_SIZE);
    for (int32_t b = 0; b < s.plan.bombCount; ++b) {
        const PlannedBomb& bomb = s.plan.bombs[b];
        setMatrix(s.particles.model, bomb.modelMatrix);
        glUniform1f(s.particles.zeit, bomb.time);
        glUniform1f(s.particles.zeitV, bomb.time);
        glDrawElements(GL_POINTS, cloud.indexCount, GL_UNSIGNED_INT, byteOffset(0));
    }
    glDisable(GL_PROGRAM_POINT_SIZE);
    endOverTheScene(s);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    releaseAttribute(s.particles.vertex);
    releaseAttribute(s.particles.velocity);
}

// The off-screen target, cleared, with both colour outputs; the window itself
// when the composition has no framebuffer.
void bindSceneTarget(SceneState& s) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFramebuffer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (s.sceneFramebuffer != 0) glDrawBuffers(2, sceneTargets);
}

// After the figure: the camera's view, and the freeze colour in both light
// colours while the enemies are frozen (the figure keeps the normal ones).
void useWorldViewAndLight(SceneState& s) {
    s.frameUniforms.view = s.camera.view;
    s.frameUniforms.light = s.plan.frozen ? freezeColor : lightColor;
    s.frameUniforms.ambient = s.plan.frozen ? freezeColor : ambientColor;
    uploadFrameUniforms(s);
}

// The figure, the enemies and the item cube with the scene program.
void drawCharacters(SceneState& s, const World& world, const CharacterBuffers& buffers) {
    // The characters are closed and wound one way, so their back faces are
    // always hidden behind their front faces: leaving them out halves the
    // triangles to set up. Not in wireframe, where the back shows through.
    if (!options.wireframe) glEnable(GL_CULL_FACE);
    setMatrix(s.scene.model, s.plan.figure.modelMatrix);
    drawCharacter(s, buffers, s.plan.figure);
    markFrameStage("figure");
    useWorldViewAndLight(s);
    for (int32_t e = 0; e < s.plan.enemyCount; ++e) {
        setMatrix(s.scene.model, s.plan.enemies[e].modelMatrix);
        drawCharacter(s, buffers, s.plan.enemies[e]);
    }
    markFrameStage("enemies");
    glDisable(GL_CULL_FACE);
    if (s.plan.itemShown) drawItemCube(s, world.game);
}

// The window's depth where this frame's overlays lie: all of them share one
// depth, so there the test lets the first one drawn at a pixel keep it, as
// with the whole depth cleared; nowhere else is the window's depth read.
void clearOverlayDepth(const SceneState& s) {
    const WindowRect area = overlayArea(messageSlots, messageSlotCount, radarLabel, s.radarPoints,
                                        projectionMatrix, windowWidth, windowHeight);
    if (area.empty()) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.left, area.bottom, area.right - area.left, area.top - area.bottom);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

// The 3D scene into the composition's framebuffer, then the composition, the
// radar and the texts onto the window's back buffer.
void renderScene(Renderer& renderer, const SceneCamera& camera, const World& world, const CharacterModels& models,
                 const LoadedLevel& level, LevelGpu& levelGpu, const CharacterBuffers& characters) {
    SceneState& s = renderer.sceneState;
    s.camera = camera;
    cacheLocations(renderer, skyKindOf(level, levelGpu));
    // One instant for the frame's plan and its moving pictures.
    const double now = clockNow();
    planFrame(s.plan, world, models, renderer.frustum, now);
    s.plan.figure.modelMatrix = camera.figureModel;
    if (!camera.figureShown) {
        s.plan.figure.model = nullptr;
        s.plan.figure.slot = -1;
    }
    const bool full = renderer.content == SceneContent::full;
    s.sceneFramebuffer = renderer.depthOfField.framebuffer;

    glClearColor(hazeColor.r, hazeColor.g, hazeColor.b, hazeColor.a);
    // The composition covers every pixel of the window, so its colour (four
    // samples a pixel) would be overwritten at once, and only the overlays
    // read its depth: that is cleared where they lie, right before them.
    const bool composed = full && s.sceneFramebuffer != 0;
    if (!composed) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (options.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_MULTISAMPLE);
    s.frameUniforms = FrameUniforms{s.camera.figureView, lightColor, ambientColor, projectionOf(level.look),
                                    hazeScaleOf(level.look), skyKindOf(level, levelGpu),
                                    skyLayerOf(level.look.skyScroll, level.look.skyScale, now),
                                    skyLayerOf(level.look.skyGlowScroll, level.look.skyGlowScale, now)};
    s.frameSeconds = now;
    if (levelGpu.textures.skyBoxTexture != 0) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_CUBE_MAP, levelGpu.textures.skyBoxTexture);
    }
    // Unit 3 holds the layer's glow, or nothing (which adds black).
    if (s.frameUniforms.skyKind == SkyKind::layer) {
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, levelGpu.textures.skyGlowTexture);
    }
    useScenePart(s, ScenePart::models, SceneMode::model, true);
    enableArray(s.scene.vertex);
    enableArray(s.scene.normal);
    enableArray(s.scene.color);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    bindSceneTarget(s);
    markFrameStage("scene target cleared");

    if (full) drawCharacters(s, world, characters);
    else useWorldViewAndLight(s);
    markFrameStage("item");
    drawLevel(s, level, levelGpu, world.movers);
    markFrameStage("level");
    if (full) drawBombs(s, renderer.particles);
    markFrameStage("bombs");

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    releaseAttribute(s.scene.vertex);
    releaseAttribute(s.scene.normal);
    releaseAttribute(s.scene.color);
    releaseAttribute(s.scene.texture);
    releaseAttribute(s.scene.lightmap);
    glUseProgram(0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    if (full) {
        drawDepthOfField(renderer.depthOfField, renderer.console);
        buildRadarPoints(world.player, world.enemies, s.radarPoints);
        if (composed) clearOverlayDepth(s);
        drawRadar(s.radarPoints, renderer.console);
        fadeMessages();
        drawMessages(renderer.console);
        updateFrameRate(renderer.frameRate);
        markFrameStage("radar and texts");
    }
}

SceneCamera cameraOf(const Player& player) {
    return SceneCamera{viewOf(player), figureViewOf(player), figureModelMatrix(), true};
}

SceneCamera cameraOf(const World& world) {
    const PlayerView seen = playerViewOf(world);
    return SceneCamera{seen.view, seen.figureView, seen.figureModel, seen.figureShown};
}
