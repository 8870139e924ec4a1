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

// Stored distance / far plane; the background counts as the far plane.
float storedDepth(vec2 at) {
    vec4 stored = texture(depthTexture, at);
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
// with it. Taps lie on whole texels; the wide ring weighs least, which keeps
// thin lines from echoing.
vec3 depthOfField() {
    vec3 sharp = texture(colorTexture, textureCoord).rgb;
    float amount = blurAmount(storedDepth(textureCoord));
    if (amount <= 0.0) return sharp;
    vec2 texel = 1.0 / vec2(textureSize(colorTexture, 0));
    vec3 inner = texture(colorTexture, textureCoord + vec2(texel.x, 0.0)).rgb +
                 texture(colorTexture, textureCoord - vec2(texel.x, 0.0)).rgb +
                 texture(colorTexture, textureCoord + vec2(0.0, texel.y)).rgb +
                 texture(colorTexture, textureCoord - vec2(0.0, texel.y)).rgb;
    vec3 small = (2.0 * sharp + inner) / 6.0;
    vec3 outer = texture(colorTexture, textureCoord + texel * vec2(3.0, 0.0)).rgb +
                 texture(colorTexture, textureCoord + texel * vec2(-3.0, 0.0)).rgb +
                 texture(colorTexture, textureCoord + texel * vec2(0.0, 3.0)).rgb +
                 texture(colorTexture, textureCoord + texel * vec2(0.0, -3.0)).rgb +
                 texture(colorTexture, textureCoord + texel * vec2(2.0, 2.0)).rgb +
                 texture(colorTexture, textureCoord + texel * vec2(-2.0, 2.0)).rgb +
                 texture(colorTexture, textureCoord + texel * vec2(2.0, -2.0)).rgb +
                 texture(colorTexture, textureCoord + texel * vec2(-2.0, -2.0)).rgb;
    vec3 wide = (2.0 * sharp + 1.5 * inner + outer) / 16.0;
    return amount < 0.5 ? mix(sharp, small, amount * 2.0) : mix(small, wide, amount * 2.0 - 1.0);
}

// The font is white on black, so any channel's brightness is the glyph's
// coverage. The filtered edge is steepened: large text keeps clean edges
// and small text keeps its strokes.
float glyphCoverage(vec2 at) {
    vec3 texel = texture(colorTexture, at).rgb;
    return smoothstep(0.2, 0.7, max(max(texel.r, texel.g), texel.b));
}

// Text in its colour over a one-texel drop shadow in the background colour,
// which keeps it readable on a bright scene; the rest of the quad stays
// clear. The fade lowers the alpha of both.
vec4 text() {
    vec2 texel = 1.0 / vec2(textureSize(colorTexture, 0));
    float glyph = glyphCoverage(textureCoord);
    float shadow = 0.8 * glyphCoverage(textureCoord - texel) * (1.0 - glyph);
    float alpha = glyph + shadow;
    if (alpha <= 0.0) discard;
    vec3 rgb = (vertexColor * glyph + backcolor.rgb * shadow) / alpha;
    return vec4(rgb * transp.rgb, alpha * transp.a);
}

void main() {
    if (use_dof == 1) {
        // Slot 0's colours are never set, so they do not touch the picture.
        fragColor = vec4(depthOfField() * vertexColor, 1.0);
    } else if (use_dof == 2) {
        fragColor = vec4(texture(colorTexture, textureCoord).rgb * vertexColor, 1.0);
    } else if (use_dof == 99) {
        fragColor = vec4(vertexColor, 1.0);
    } else {
        fragColor = text();
    }
}
