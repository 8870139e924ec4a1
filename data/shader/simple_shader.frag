#version 130
// outData1 is the lit scene colour, faded into the haze with distance;
// outData2 carries the linear eye depth (0 at the eye, 1 at the far plane)
// as a coarse and a fine part for the depth-of-field composition.

in vec3 worldNormal;
in vec3 vertexColor;
in vec2 surfaceCoord;
in vec2 lightmapCoord;
in float eyeDepth;
in vec3 lightDirection;

uniform vec4 light_color;
uniform vec4 ambient_color;
uniform int lightmaps_enabled;
uniform int render_level;
uniform sampler2D colorTexture;
uniform sampler2D lightmapTexture;
uniform vec4 item_color;

out vec4 outData1;
out vec4 outData2;

// Stored lightmaps are kept at half their light so bright spots do not clip;
// this brings them back up (chosen by eye on our level and real maps).
const float lightmapOverbright = 2.0;
// The clear colour of the scene pass (render/scene.h hazeColor).
const vec3 hazeColor = vec3(0.06, 0.07, 0.09);
// The haze starts here and hides everything just before the far plane (1500).
const float hazeStart = 600.0;
const float hazeEnd = 1450.0;
const float farPlane = 1500.0;
// The normal light and ambient add up to 0.6; this scales them to 1.
const float lightScale = 1.0 / 0.6;

// Brightness as the eye weighs the three channels.
float luminance(vec3 c) { return dot(c, vec3(0.30, 0.59, 0.11)); }

// Models and the cube: ambient plus a half-lambert term, so their backs are
// not black; the light colours scaled so the normal light leaves the models
// near their own colours.
vec3 modelLighting() {
    vec3 n = normalize(worldNormal);
    float diffuse = 0.5 + 0.5 * dot(n, lightDirection);
    return (ambient_color.rgb + light_color.rgb * diffuse) * lightScale;
}

// The level is lit by its lightmap; the light colours only tint it, so the
// freeze's blue light turns it icy blue while the normal light changes nothing.
vec3 levelColour() {
    vec3 surface = texture2D(colorTexture, surfaceCoord).rgb;
    vec3 baked = vec3(1.0);
    if (lightmaps_enabled == 1) baked = lightmapOverbright * texture2D(lightmapTexture, lightmapCoord).rgb;
    vec3 colour = surface * vertexColor * baked;
    vec3 tint = (ambient_color.rgb + light_color.rgb) * lightScale;
    float ice = max(tint.b - tint.r, 0.0);
    return colour * tint + luminance(colour) * ice * vec3(0.25, 0.45, 0.0);
}

void main() {
    vec3 colour;
    if (render_level == 1) {
        colour = levelColour();
    } else if (render_level == 3) {
        // The cube glows a little in its own colour besides being lit.
        colour = vertexColor * item_color.rgb * (0.35 + 0.65 * modelLighting());
    } else {
        colour = vertexColor * modelLighting();
    }

    float far = clamp((eyeDepth - hazeStart) / (hazeEnd - hazeStart), 0.0, 1.0);
    colour = mix(colour, hazeColor, far * far * far);
    outData1 = vec4(colour, 1.0);

    float d = clamp(eyeDepth / farPlane, 0.0, 1.0);
    outData2 = vec4(floor(d * 255.0) / 255.0, fract(d * 255.0), 1.0, 1.0);
}
