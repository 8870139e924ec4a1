#version 130
// Depth of field at reduced resolution, in three passes (PASS and the
// passes' names are defined by render/depth_of_field.cpp when it builds the
// three programs):
//   PASS_REDUCE:  the sharp picture to half size, each 2 x 2 block averaged
//                 with each texel weighted by its own blur amount (the
//                 weights in alpha), so what is in focus does not bleed into
//                 the blur;
//   PASS_BLUR:    the half-size picture blurred by a 3 x 3 binomial kernel
//                 (four bilinear reads between texels);
//   PASS_COMPOSE: each window pixel mixes its sharp texel and the blurred
//                 picture (read bilinearly, so no blocks show) by its own
//                 blur amount. Where the amount is 0 the sharp texel is
//                 written as it is: what the player looks at stays exactly
//                 as sharp.
// Every pass reads texels by their integer place (texelFetch) wherever it
// can: a software renderer pays for filtering on every read.

flat in float focusDepth;

uniform sampler2D colorTexture;  // the sharp scene (reduce, compose)
uniform sampler2D depthTexture;  // the scene's stored distances (reduce, compose)
uniform sampler2D blurTexture;   // the reduced picture (blur), the blurred one (compose)

out vec4 fragColor;

// Pixels nearer than this belong to the player's figure, which stays sharp.
const float figureDepth = 0.03;

// Stored distance / far plane; the background counts as the far plane.
float storedDepth(ivec2 at) {
    vec4 stored = texelFetch(depthTexture, at, 0);
    return stored.b > 0.5 ? stored.r + stored.g / 255.0 : 1.0;
}

// How far out of focus a distance is, 0 sharp .. 1 fully blurred: the
// relative distance from the focus, measured against the farther of the two
// (1 - nearer / farther), so twice or half the focus distance are equally
// soft. A band around the focus stays sharp, and the ramp is smooth
// (smoothstep from 0.12 to 0.8, written out) so nothing shows as a step.
float blurAmount(float depth) {
    float off = 1.0 - min(depth, focusDepth) / max(depth, focusDepth);
    float t = clamp((off - 0.12) * (1.0 / 0.68), 0.0, 1.0);
    return depth < figureDepth ? 0.0 : t * t * (3.0 - 2.0 * t);
}

#if PASS == PASS_REDUCE
// One texel of the sharp picture, weighted by its blur amount.
vec4 weighted(ivec2 at) {
    float weight = blurAmount(storedDepth(at));
    return vec4(texelFetch(colorTexture, at, 0).rgb * weight, weight);
}

void main() {
    ivec2 at = 2 * ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(colorTexture, 0) - 1;
    fragColor = 0.25 * (weighted(at) + weighted(min(at + ivec2(1, 0), last)) + weighted(min(at + ivec2(0, 1), last)) +
                        weighted(min(at + ivec2(1, 1), last)));
}
#elif PASS == PASS_BLUR
void main() {
    vec2 texel = 1.0 / vec2(textureSize(blurTexture, 0));
    vec2 at = gl_FragCoord.xy * texel;
    vec2 half_ = 0.5 * texel;
    fragColor = 0.25 * (texture(blurTexture, at - half_) + texture(blurTexture, at + half_) +
                        texture(blurTexture, at + vec2(half_.x, -half_.y)) +
                        texture(blurTexture, at + vec2(-half_.x, half_.y)));
}
#else
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec3 sharp = texelFetch(colorTexture, at, 0).rgb;
    float amount = blurAmount(storedDepth(at));
    vec4 soft = texture(blurTexture, gl_FragCoord.xy / vec2(textureSize(colorTexture, 0)));
    // The weights' sum divides out; near the focus it is small, and so is the amount.
    vec3 blurred = soft.rgb / max(soft.a, 1.0 / 1024.0);
    fragColor = vec4(amount > 0.0 ? mix(sharp, blurred, amount) : sharp, 1.0);
}
#endif
