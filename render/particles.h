#pragma once
// The bomb particle cloud and the program that moves it. The cloud is built
// into plain arrays first (tests read them without a context), then uploaded.

#include <cstdint>
#include <vector>

#include "gfx/shader.h"

constexpr int32_t particleCount = 14544;
constexpr int32_t particleFloatCount = 4 * particleCount;

// The one cloud every bomb draws: start positions and velocities, their
// buffers and the program that moves them.
struct ParticleSystem {
    std::vector<int32_t> indices;
    int32_t indexCount = 0;
    std::vector<float> positions;   // x, y, z, 1 per point, relative to the bomb
    std::vector<float> velocities;  // vx, vy, vz, 1 per point, each in [0, 1]
    int32_t positionFloatCount = 0;
    uint32_t vertexBuffer = 0;  // positions, then velocities
    uint32_t indexBuffer = 0;
    ShaderProgram program;
};

// The 15-bit generator of the cloud: uniform integers 0..32767, the same
// sequence from the same state.
struct CloudRandom {
    uint32_t state = 1;
};
int32_t nextCloudRandom(CloudRandom& random);

// Fills the arrays: six layers from y = 10 down by 1.5, six circles of radius
// 6 down to 1 each, 101 steps of a quarter circle mirrored into four points.
void buildParticleCloud(ParticleSystem& cloud);

// Builds the cloud's program, then the cloud and its two buffers. Returns
// 0, or the exit code 2 when the program cannot be built.
int initParticles(ParticleSystem& cloud);

// Deletes the program and the buffers and leaves the record empty.
void releaseParticles(ParticleSystem& cloud);
