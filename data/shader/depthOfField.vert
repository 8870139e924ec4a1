#version 130
// Depth-of-field passes (render/depth_of_field.cpp), one program per pass,
// built from this file and depthOfField.frag with PASS defined as PASS_REDUCE,
// PASS_BLUR or PASS_COMPOSE (the code's DepthOfFieldPass, defined before the
// build): a quad that fills the pass's target, and the focus, the same for
// every pixel of the frame.

in vec4 vertex;

uniform sampler2D depthTexture;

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
#if PASS == PASS_BLUR
    focusDepth = 0.0;
#else
    focusDepth = autofocus();
#endif
    // The screen quad's corners lie just outside the window sideways and just
    // inside it at the top and bottom; put them on the target's corners, so
    // the quad fills it exactly.
    gl_Position = vec4(sign(vertex.xy), 0.0, 1.0);
}
