#version 130

in vec3 vertexColor;
in vec2 textureCoord;

uniform vec4 backcolor;
uniform vec4 transp;
uniform int use_dof;  // a TEXT_MODE_ value (hud/console.h), defined before the build
uniform sampler2D colorTexture;

out vec4 fragColor;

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
// the one read of the texel under the pixel. The depth-of-field composition
// has programs of its own (depthOfField.frag), which spares the text every
// read of the composition and the composition those of the text.
void main() {
    vec3 here = texture(colorTexture, textureCoord).rgb;
    if (use_dof == TEXT_MODE_PICTURE) {
        fragColor = vec4(here * vertexColor, 1.0);
    } else if (use_dof == TEXT_MODE_PLAIN_COLOUR) {
        fragColor = vec4(vertexColor, 1.0);
    } else {
        fragColor = text(here);
    }
}
