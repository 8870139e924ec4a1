#include "render/radar.h"

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

#include "game/camera.h"
#include "gfx/matrices.h"
#include "gfx/shader.h"
#include "hud/console.h"
#include "hud/messages.h"
#include "render/client_arrays.h"
#include "render/message_drawing.h"

namespace {

// Where the player's dot sits on the near plane.
constexpr float centreX = 0.06f;
constexpr float centreY = -0.04f;

// Green for the player, red for the enemies.
const float pointColours[18] = {0.0f, 0.75f, 0.0f,  0.75f, 0.0f, 0.0f, 0.75f, 0.0f, 0.0f,
                                0.75f, 0.0f, 0.0f, 0.75f, 0.0f, 0.0f, 0.75f, 0.0f, 0.0f};
const uint32_t pointIndices[6] = {0, 1, 2, 3, 4, 5};

}  // namespace

// The offset is scaled before it is taken, each coordinate on its own, as
// the radar always has; the turn is by minus the heading.
void buildRadarPoints(const Player& viewer, const Enemy* walkers, float positions[24]) {
    const float c = cosDegrees(-viewer.heading);
    const float s = sinDegrees(-viewer.heading);
    const float first[4] = {centreX, centreY, -0.1f, 1.0f};
    for (int k = 0; k < 4; ++k) positions[k] = first[k];
    for (int e = 0; e < enemyTotal; ++e) {
        const float dx = static_cast<float>(walkers[e].x / radarScale - viewer.x / radarScale);
        const float dz = static_cast<float>(walkers[e].z / radarScale - viewer.z / radarScale);
        const float rx = c * dx - s * dz;
        const float ry = s * dx + c * dz;
        float* point = positions + 4 * (e + 1);
        point[0] = rx + centreX;
        point[1] = -ry + centreY;
        point[2] = -0.1f;
        point[3] = 1.0f;
    }
}

// The label is set every frame, so it never expires while the game runs.
void drawRadar(const float points[24], const Console& console) {
    const MessageStyle labelStyle{radarLabel[0], radarLabel[1], radarLabel[2], glm::vec3(0.75f), 2.0, 7};
    setMessage("RADAR", labelStyle);
    drawMessages(console);

    const GLuint program = console.textProgram.program;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "use_dof"), static_cast<GLint>(TextMode::plainColour));
    glUniformMatrix4fv(glGetUniformLocation(program, "perspective"), 1, GL_FALSE,
                       glm::value_ptr(projectionMatrix));
    const glm::vec4 white(1.0f);
    glUniform4fv(glGetUniformLocation(program, "backcolor"), 1, glm::value_ptr(white));
    glUniform4fv(glGetUniformLocation(program, "transp"), 1, glm::value_ptr(white));

    const GLint vertex = glGetAttribLocation(program, "vertex");
    const GLint color = glGetAttribLocation(program, "color");
    pointAttribute(vertex, 4, points);
    pointAttribute(color, 3, pointColours);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, console.fontTexture);
    glUniform1i(glGetUniformLocation(program, "colorTexture"), 0);

    // Multisampling would soften the dots' edges into the picture behind;
    // without it each dot is exactly 5 x 5 pixels.
    const GLboolean multisample = glIsEnabled(GL_MULTISAMPLE);
    glDisable(GL_MULTISAMPLE);
    glPointSize(5.0f);
    glDrawElements(GL_POINTS, 6, GL_UNSIGNED_INT, pointIndices);
    if (multisample) glEnable(GL_MULTISAMPLE);
    glUseProgram(0);
}
