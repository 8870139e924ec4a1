#version 130
// outData1 is the lit scene colour; outData2 carries the linear eye depth
// (0 at the eye, 1 at the far plane) for the depth-of-field composition.

in vec3 worldPosition;
in vec3 worldNormal;
in vec3 vertexColor;
in vec2 surfaceCoord;
in vec2 lightmapCoord;
in float eyeDepth;

uniform vec3 light_position;
uniform vec4 light_color;
uniform vec4 ambient_color;
uniform int lightmaps_enabled;
uniform int render_level;
uniform sampler2D colorTexture;
uniform sampler2D lightmapTexture;
uniform vec4 item_color;

out vec4 outData1;
out vec4 outData2;

void main() {
    vec3 n = normalize(worldNormal);
    vec3 toLight = normalize(light_position - worldPosition);
    float diffuse = max(dot(n, toLight), 0.0);
    // Ambient plus a soft half-lambert term, doubled so the default light
    // (0.5 grey) leaves surfaces near their own colour.
    vec3 lighting = 2.0 * (ambient_color.rgb + light_color.rgb * (0.5 + 0.5 * diffuse));

    vec3 colour;
    if (render_level == 1) {
        // The level carries its light in the lightmap (or, without it, in the
        // vertex colours, 1.0 = 128); the light colours only tint it, so the
        // freeze colour turns it blue.
        vec3 surface = texture2D(colorTexture, surfaceCoord).rgb;
        vec3 baked = lightmaps_enabled == 1 ? 2.0 * texture2D(lightmapTexture, lightmapCoord).rgb
                                            : vertexColor;
        vec3 tint = (ambient_color.rgb + light_color.rgb) / 0.6;
        colour = surface * baked * tint;
    } else if (render_level == 3) {
        colour = vertexColor * item_color.rgb * lighting;
    } else {
        colour = vertexColor * lighting;
    }

    float depth = clamp(eyeDepth / 1500.0, 0.0, 1.0);
    outData1 = vec4(colour, 1.0);
    outData2 = vec4(depth, fract(depth * 255.0), 0.0, 1.0);
}
