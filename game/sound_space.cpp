#include "game/sound_space.h"

#include <algorithm>

#include "game/camera.h"

// The level is about 2500 units across; an enemy's reach is 100 units, so
// its steps warn only within a few hundred. A mover is heard from the rooms
// around it, its hum and a button's click less far than its clunks.
SoundReach soundReach(SoundEffect effect) {
    switch (effect) {
        case SoundEffect::Blast: return {250.0f, 4000.0f};
        case SoundEffect::Fuse: return {60.0f, 900.0f};
        case SoundEffect::EnemyStep: return {60.0f, 400.0f};
        case SoundEffect::EnemyKilled: return {150.0f, 2500.0f};
        case SoundEffect::MoverStart:
        case SoundEffect::MoverStop: return {100.0f, 1500.0f};
        case SoundEffect::MoverRun: return {80.0f, 1200.0f};
        case SoundEffect::ButtonClick: return {60.0f, 900.0f};
        default: return {150.0f, 2000.0f};
    }
}

// 1/distance beyond the full range, times a linear fade so that it reaches
// zero at the edge instead of trailing on across the whole level.
float distanceGain(const SoundReach& reach, float distance) {
    if (!(distance > reach.fullUntil)) return 1.0f;
    if (distance >= reach.silentBeyond) return 0.0f;
    const float fade = (reach.silentBeyond - distance) / (reach.silentBeyond - reach.fullUntil);
    return std::clamp(reach.fullUntil / distance * fade, 0.0f, 1.0f);
}

// The camera's own construction, so what is heard lines up with what is seen.
glm::mat4 listenerMatrix(const Player& eye) {
    return cameraMatrix(glm::vec3(eye.x, eye.y, eye.z), eye.heading, eye.pitch);
}

glm::vec3 listenerSpace(const glm::mat4& listener, const glm::vec3& world) {
    return glm::vec3(listener * glm::vec4(world, 1.0f));
}
