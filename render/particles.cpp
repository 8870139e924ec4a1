/*
 * Builds a cloud of points in plain arrays and copies it into two static GL buffers, one for
 * positions and velocities, one for indices. The generator starts from the same state at each
 * build, so the cloud comes out the same every time. The arrays have to be filled before the
 * upload, which takes its sizes from their counts.
 */
#include "render/particles.h"

#include <cmath>

#include <GL/glew.h>

#include "gfx/shader.h"

// The multiplier and increment of the C standard's sample generator; bits
// 16..30 of the state are the result.
int32_t nextCloudRandom(CloudRandom& random) {
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. From state 1 the new
    // state is 1103527590 and the result 16838.
    random.state = random.state * 1103515245u + 12345u;
    return int32_t((random.state >> 16) & 0x7FFFu);
}

// Every counter is a float as the cloud was designed, so h takes exactly 101
// values (0 up to just below 1) on every machine.
void buildParticleCloud(ParticleSystem& cloud) {
    cloud.indexCount = particleCount;
    cloud.positionFloatCount = particleFloatCount;
    cloud.indices.assign(size_t(particleCount), 0);
    cloud.positions.assign(size_t(particleFloatCount), 0.0f);
    cloud.velocities.assign(size_t(particleFloatCount), 0.0f);
    CloudRandom random;
    int32_t p = 0;
    for (float c = 0.0f; c < 6.0f; c = c + 1.0f) {
        const float y = 10.0f - 1.5f * c;
        for (float d = 6.0f; d >= 1.0f; d = d - 1.0f) {
            for (float h = 0.0f; h < 1.0f; h = h + 0.01f) {
                // 6 layers x 6 circles x 101 steps x 4 corners make 14544 points, exactly
                // particleCount. With more steps this guard would end the build before a write
                // past the arrays.
                if (p + 4 > particleCount) return;
                const float l = std::sqrt(1.0f - h * h);
                // Each corner lies at distance d from the axis: h = 0.6 and d = 5 give l = 0.8 and
                // the points (±3, ±4). At h = 0 the corners coincide in pairs.
                const float corners[4][2] = {{h * d, d * l}, {-h * d, d * l}, {h * d, -d * l}, {-h * d, -d * l}};
                // 32767 is the largest result, so the component runs from 1 down to 0. The four
                // mirrored points share one velocity.
                const float vx = 1.0f - float(nextCloudRandom(random)) / 32767.0f;
                const float vy = 1.0f - float(nextCloudRandom(random)) / 32767.0f;
                const float vz = 1.0f - float(nextCloudRandom(random)) / 32767.0f;
                for (int k = 0; k < 4; ++k) {
                    float* position = &cloud.positions[size_t(p) * 4];
                    position[0] = corners[k][0];
                    position[1] = y;
                    position[2] = corners[k][1];
                    position[3] = 1.0f;
                    float* velocity = &cloud.velocities[size_t(p) * 4];
                    velocity[0] = vx;
                    velocity[1] = vy;
                    velocity[2] = vz;
                    velocity[3] = 1.0f;
                    cloud.indices[size_t(p)] = p;
                    ++p;
                }
            }
        }
    }
}

// The program comes first, so a broken shader stops start-up before any upload.
int initParticles(ParticleSystem& cloud) {
    const int code = buildShaderProgram(cloud.program, "shader/particleShader.vert", "shader/particleShader.frag",
                                        {{"fragColor", 0}}, ShaderPolicy::strict,
                                        "Fehler beim Linken der Partikel Shader.");
    if (code != 0) return code;
    buildParticleCloud(cloud);
    // In bytes, four per float: 58176 floats give 232704, which is also the offset where the
    // velocities start.
    const GLsizeiptr half = GLsizeiptr(cloud.positionFloatCount) * 4;
    glGenBuffers(1, &cloud.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, cloud.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, 2 * half, nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, half, cloud.positions.data());
    glBufferSubData(GL_ARRAY_BUFFER, half, half, cloud.velocities.data());
    checkGlError();
    glGenBuffers(1, &cloud.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cloud.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(cloud.indexCount) * 4, cloud.indices.data(), GL_STATIC_DRAW);
    checkGlError();
    // Left bound, this buffer would turn the index addresses of client-memory draws into offsets.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return 0;
}

// Buffers never made are still 0 and are skipped; the final reset keeps a second call from
// deleting the same names again.
void releaseParticles(ParticleSystem& cloud) {
    releaseShaderProgram(cloud.program);
    if (cloud.vertexBuffer != 0) glDeleteBuffers(1, &cloud.vertexBuffer);
    if (cloud.indexBuffer != 0) glDeleteBuffers(1, &cloud.indexBuffer);
    cloud = ParticleSystem{};
}
