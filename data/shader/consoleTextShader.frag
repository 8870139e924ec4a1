#version 130

in vec3 vertexColor;
in vec2 textureCoord;
flat in float focusDepth;

uniform vec4 backcolor;
uniform vec4 transp;
uniform int use_dof;
uniform sampler2D colorTexture;
uniform sampler2D depthTexture;

out vec4 fragColor;

// Pixels nearer than this belong to the player's figure, which stays sharp.
const float figureDepth = 0.03;

// The off-screen picture maps texel for texel onto the window, so the
// composition reads whole texels with texelFetch: no level of detail and no
// filtering, which a software renderer pays for on every read. Taps outside
// the picture repeat its edge.
ivec2 lastTexel;
ivec2 texelAt;

// The colour texel `dx`, `dy` away from this pixel's own.
vec3 tap(int dx, int dy) {
    return texelFetch(colorTexture, clamp(texelAt + ivec2(dx, dy), ivec2(0), lastTexel), 0).rgb;
}

// Stored distance / far plane; the background counts as the far plane.
float storedDepth() {
    vec4 stored = texelFetch(depthTexture, texelAt, 0);
    return stored.b > 0.5 ? stored.r + stored.g / 255.0 : 1.0;
}

// How far out of focus a distance is, 0 sharp .. 1 fully blurred: the
// relative distance from the focus, measured against the nearer of the two,
// so twice or half the focus distance are equally soft. A band around the
// focus stays sharp, and the ramp is smooth so nothing shows as a step.
float blurAmount(float depth) {
    if (depth < figureDepth) return 0.0;
    float off = depth > focusDepth ? (depth - focusDepth) / depth : (focusDepth - depth) / focusDepth;
    return smoothstep(0.12, 0.8, off);
}

// Depth of field: the sharp picture, a small blur (radius 1) and a wider one
// (radius 3) blended by the blur amount, so the softness grows continuously
// with it. The wide ring weighs least, which keeps thin lines from echoing.
// `sharp` is this pixel's texel, read once for every mode.
vec3 depthOfField(vec3 sharp) {
    ivec2 size = textureSize(colorTexture, 0);
    lastTexel = size - 1;
    texelAt = clamp(ivec2(textureCoord * vec2(size)), ivec2(0), lastTexel);
    float amount = blurAmount(storedDepth());
    if (amount <= 0.0) return sharp;
    vec3 inner = tap(1, 0) + tap(-1, 0) + tap(0, 1) + tap(0, -1);
    vec3 small = (2.0 * sharp + inner) / 6.0;
    vec3 outer = tap(3, 0) + tap(-3, 0) + tap(0, 3) + tap(0, -3) + tap(2, 2) + tap(-2, 2) + tap(2, -2) +
                 tap(-2, -2);
    vec3 wide = (2.0 * sharp + 1.5 * inner + outer) / 16.0;
    return amount < 0.5 ? mix(sharp, small, amount * 2.0) : mix(small, wide, amount * 2.0 - 1.0);
}

// The font is white on black, so any channel's brightness is the glyph's
// coverage. The filtered edge is steepened: large text keeps clean edges
// and small text keeps its strokes.
float glyphCoverage(vec3 texel) {
    return smoothstep(0.2, 0.7, max(max(texel.r, texel.g), texel.b));
}

// Text in its colour over a one-texel drop shadow in the background colour,
// which keeps it readable on a bright scene; the rest of the quad stays
// clear. The fade lowers the alpha of both. `here` is the font texel under
// this pixel.
vec4 text(vec3 here) {
    vec2 texel = 1.0 / vec2(textureSize(colorTexture, 0));
    float glyph = glyphCoverage(here);
    float shadow = 0.8 * glyphCoverage(texture(colorTexture, textureCoord - texel).rgb) * (1.0 - glyph);
    float alpha = glyph + shadow;
    if (alpha <= 0.0) discard;
    vec3 rgb = (vertexColor * glyph + backcolor.rgb * shadow) / alpha;
    return vec4(rgb * transp.rgb, alpha * transp.a);
}

// A software renderer runs every branch for every pixel, so the modes share
// the one read of the texel under the pixel (in the composition the picture
// maps texel for texel, so this is the sharp scene itself).
void main() {
    vec3 here = texture(colorTexture, textureCoord).rgb;
    if (use_dof == 1) {
        // Slot 0's colours are never set, so they do not touch the picture.
        fragColor = vec4(depthOfField(here) * vertexColor, 1.0);
    } else if (use_dof == 2) {
        fragColor = vec4(here * vertexColor, 1.0);
    } else if (use_dof == 99) {
        fragColor = vec4(vertexColor, 1.0);
    } else {
        fragColor = text(here);
    }
}
