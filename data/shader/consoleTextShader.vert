#version 130
// Console text program: text (use_dof 0), depth-of-field composition (1),
// full-screen pictures (2) and radar dots (99). Vertices come in eye space on
// the near plane.

in vec4 vertex;
in vec3 color;
in vec2 texture;

uniform mat4 perspective;
uniform int use_dof;
uniform sampler2D depthTexture;

out vec3 vertexColor;
out vec2 textureCoord;
// The depth-of-field focus (distance / far plane), the same for the whole quad.
flat out float focusDepth;

// Nearer than this (45 units) is the player's own figure in front of the eye:
// it never decides the focus.
const float figureDepth = 0.03;

// The scene's stored distance at a point: red the coarse part, green the
// fine part; where nothing was drawn (blue 0) the distance is the far plane.
float storedDepth(vec2 at) {
    vec4 stored = textureLod(depthTexture, at, 0.0);
    return stored.b > 0.5 ? stored.r + stored.g / 255.0 : 1.0;
}

// Focus on what lies around the crosshair: five taps, the figure left out,
// averaged as inverse distances so the nearer things weigh more and a small
// object crossing the taps shifts the focus gradually rather than at once.
float autofocus() {
    const vec2 spots[5] = vec2[5](vec2(0.5, 0.5), vec2(0.46, 0.45), vec2(0.54, 0.45),
                                  vec2(0.46, 0.55), vec2(0.54, 0.55));
    float inverseSum = 0.0;
    float count = 0.0;
    for (int i = 0; i < 5; ++i) {
        float depth = storedDepth(spots[i]);
        if (depth >= figureDepth) {
            inverseSum += 1.0 / depth;
            count += 1.0;
        }
    }
    if (count == 0.0) return figureDepth;
    return clamp(count / inverseSum, figureDepth, 0.6);
}

void main() {
    vertexColor = color;
    textureCoord = texture;
    focusDepth = use_dof == 1 ? autofocus() : 0.0;
    if (use_dof == 1 || use_dof == 2) {
        // The screen quad's corners lie just outside the window sideways and
        // just inside it at the top and bottom; put them on the window's
        // corners instead, so the quad fills it exactly and each texel of the
        // off-screen picture lands on its own pixel.
        gl_Position = vec4(sign(vertex.xy), -0.9999, 1.0);
        return;
    }
    // Everything lies exactly on the near plane; moving the point a hair
    // along its own eye ray keeps it from being clipped there without
    // moving it on screen.
    vec4 eye = vertex;
    eye.xyz *= 1.0001;
    gl_Position = perspective * eye;
    // The radar's dots are 5 pixels wide even where the point size is left
    // to the program.
    gl_PointSize = 5.0;
}
