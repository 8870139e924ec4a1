#version 130

in vec3 vertexColor;
in vec2 textureCoord;

uniform vec4 backcolor;
uniform vec4 transp;
uniform int use_dof;
uniform sampler2D colorTexture;
uniform sampler2D depthTexture;

out vec4 fragColor;

// Linear eye depth written by the scene program (0 eye .. 1 far plane).
float sceneDepth(vec2 at) {
    vec4 stored = texture2D(depthTexture, at);
    return stored.r + stored.g / 255.0;
}

void main() {
    if (use_dof == 1) {
        // Sharp near the player, blurred with distance: a 3x3 box whose
        // spread grows with depth.
        float depth = sceneDepth(textureCoord);
        float spread = clamp((depth - 0.15) * 6.0, 0.0, 2.5);
        vec2 texel = vec2(1.0 / 1024.0, 1.0 / 768.0) * spread;
        vec3 sum = vec3(0.0);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                sum += texture2D(colorTexture, textureCoord + vec2(dx, dy) * texel).rgb;
        fragColor = vec4(sum / 9.0 * vertexColor, 1.0);
    } else if (use_dof == 2) {
        fragColor = vec4(texture2D(colorTexture, textureCoord).rgb * vertexColor, 1.0);
    } else if (use_dof == 99) {
        fragColor = vec4(vertexColor, 1.0) * transp;
    } else {
        // Text: the glyph's brightness is its coverage; the background is
        // left transparent and the fade rides on the alpha.
        float coverage = max(max(texture2D(colorTexture, textureCoord).r,
                                 texture2D(colorTexture, textureCoord).g),
                             texture2D(colorTexture, textureCoord).b);
        vec3 rgb = mix(backcolor.rgb, vertexColor, coverage);
        fragColor = vec4(rgb * transp.rgb, coverage * transp.a);
    }
}
