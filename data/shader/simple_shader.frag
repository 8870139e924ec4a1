#version 130
// outData1 is the lit scene colour, faded into the haze with distance;
// outData2 carries the linear eye depth (0 at the eye, 1 at the far plane)
// as a coarse and a fine part for the depth-of-field composition.
//
// Every mode and part named here (SCENE_, SURFACE_, SKY_, PART_) is defined
// before each build from the code's own tables (gfx/scene_modes.h).
//
// Built as it stands, the program draws every part of the scene, chosen by
// render_level. The renderer also builds it once per part with PART defined
// (render/scene_programs.cpp): the level's solid and cut-out faces, the sky,
// the models and the item cube, the level's faces drawn over the scene (seen
// through, and glows), the level's solid faces that show a second picture in
// their light. A software renderer runs every branch of a shader for every
// fragment, so a program that holds one part only spares each level fragment
// the sky's and the models' code.

#ifndef PART
#define PART PART_ALL
#endif

in vec3 worldNormal;
in vec3 vertexColor;
in vec2 surfaceCoord;
in vec2 lightmapCoord;
in float eyeDepth;
in vec3 lightDirection;
in vec3 skyRay;

uniform vec4 light_color;
uniform vec4 ambient_color;
uniform int lightmaps_enabled;
uniform int render_level;
uniform sampler2D colorTexture;
uniform sampler2D lightmapTexture;
uniform vec4 item_color;
// How a level face covers what lies behind it: a SURFACE_ mode.
uniform int surface_mode;
// 1 on the default level; a larger map seen farther scales its distances
// down by it, so its haze starts and ends at the same fractions of its far
// plane. Multiplying by 1 changes no bit of the default level's picture.
uniform float haze_scale;
// How the sky is drawn: SKY_NIGHT the game's own night sky, SKY_LAYER the
// sky faces' own picture as a layer arched over the eye (sky_layer: its scale
// in xy, how far it has scrolled in zw), SKY_BOX the map's sky box (a cube
// map in the file's frame, on unit 2).
uniform int sky_kind;
uniform vec4 sky_layer;
uniform samplerCube skyBoxTexture;
// The picture added over the layer (unit 3; black where there is none) and
// its own scale and scroll.
uniform vec4 sky_glow_layer;
uniform sampler2D skyGlowTexture;

#if PART == PART_ALL || PART == PART_SECOND_PICTURE
// The second picture of SURFACE_ADDED_IN_LIGHT and SURFACE_UNDER_PICTURE
// (unit 4), at its own coordinates,
// and its colour's scale against the picture's.
in vec2 secondCoord;
uniform sampler2D secondTexture;
uniform float second_brightness;
#endif

#if PART == PART_ALL || PART == PART_SEEN_THROUGH
// SURFACE_FOGGED's fog volume: its colour, 1 over the distance at which it hides
// everything, the plane one looks into it through (the depth inside the fog
// of a point p is dot(xyz, p) + w; a fog without one has (0, 0, 0, 1)) and
// the eye's depth inside it (below 0 outside).
uniform vec3 fog_color;
uniform float fog_reach;
uniform vec4 fog_surface;
uniform float fog_eye_depth;

// How much of the fog lies between the eye and this fragment, 0..1, as the
// map's engine reckons it: the square root of the fog travelled through
// over the distance that hides everything; with the eye outside, only the
// part of the way below the fog's surface counts.
float fogAmount() {
    float depth = fog_eye_depth + dot(fog_surface.xyz, skyRay);
    float inside;
    if (fog_eye_depth < 0.0) inside = depth < 1.0 ? 0.0 : depth / (depth - fog_eye_depth);
    else inside = depth < 0.0 ? 0.0 : 1.0;
    return sqrt(clamp(eyeDepth * fog_reach * inside, 0.0, 1.0));
}
#endif

out vec4 outData1;
out vec4 outData2;

// Stored lightmaps are kept at half their light so bright spots do not clip;
// this brings them back up (chosen by eye on our level and real maps).
const float lightmapOverbright = 2.0;
// The clear colour of the scene pass; it, the haze's end and the far plane
// are the code's own (gfx/window.h), defined before every build.
const vec3 hazeColor = HAZE_COLOR;
// The haze starts here and hides everything just before the far plane.
const float hazeStart = 600.0;
const float hazeEnd = HAZE_END;
const float farPlane = FAR_PLANE;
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
vec3 levelColour(vec3 surface) {
    vec3 baked = vec3(1.0);
    if (lightmaps_enabled == 1) baked = lightmapOverbright * texture2D(lightmapTexture, lightmapCoord).rgb;
    vec3 colour = surface * vertexColor * baked;
    vec3 tint = (ambient_color.rgb + light_color.rgb) * lightScale;
    float ice = max(tint.b - tint.r, 0.0);
    return colour * tint + luminance(colour) * ice * vec3(0.25, 0.45, 0.0);
}

// A dark sky that lightens into the haze at the horizon, with stars: each
// cell of a grid laid over the cube around the eye holds at most one, at a
// spot and brightness of its own.
float cellHash(vec3 p) { return fract(sin(dot(p, vec3(127.1, 311.7, 74.7))) * 43758.5453); }

vec3 skyColour(vec3 ray) {
    vec3 d = normalize(ray);
    vec3 colour = mix(hazeColor, vec3(0.012, 0.016, 0.045), smoothstep(0.0, 0.5, d.y));
    vec3 a = abs(d);
    vec2 uv;
    float side;
    if (a.x >= a.y && a.x >= a.z) {
        uv = d.yz / a.x;
        side = sign(d.x);
    } else if (a.y >= a.z) {
        uv = d.xz / a.y;
        side = 2.0 + sign(d.y);
    } else {
        uv = d.xy / a.z;
        side = 4.0 + sign(d.z);
    }
    vec2 grid = uv * 40.0;
    vec2 cell = floor(grid);
    float h = cellHash(vec3(cell, side));
    if (h > 0.9) {
        vec2 spot = 0.25 + 0.5 * vec2(cellHash(vec3(cell, side + 10.0)), cellHash(vec3(cell, side + 20.0)));
        float glow = smoothstep(0.2, 0.0, length(grid - cell - spot));
        colour += vec3(0.85, 0.9, 1.0) * glow * (0.35 + 6.5 * (h - 0.9));
    }
    return colour;
}

// Linear depth for the composition, coarse and fine.
vec4 storedDepth() {
    float d = clamp(eyeDepth / farPlane, 0.0, 1.0);
    return vec4(floor(d * 255.0) / 255.0, fract(d * 255.0), 1.0, 1.0);
}

// A layer over the eye: the picture laid on a plane above it, arched down
// to the horizon so that it does not stretch without end there, the same
// below the horizon as above.
vec2 layerCoord(vec3 ray, vec4 layer) {
    vec3 d = normalize(ray);
    vec2 across = vec2(d.x, -d.z) / (abs(d.y) + 0.2);
    return 0.5 * across * layer.xy + layer.zw;
}

// Beyond everything: no haze, and the far plane's depth. The sky's own
// program is built for the level's kind (SKY_KIND), so it holds that kind's
// code alone; the whole program asks the uniform.
void drawSky() {
#ifdef SKY_KIND
    const int skyKind = SKY_KIND;
#else
    int skyKind = sky_kind;
#endif
    vec3 colour;
    if (skyKind == SKY_BOX) colour = textureCube(skyBoxTexture, vec3(skyRay.x, -skyRay.z, skyRay.y)).rgb;
    else if (skyKind == SKY_LAYER)
        colour = texture2D(colorTexture, layerCoord(skyRay, sky_layer)).rgb +
                 texture2D(skyGlowTexture, layerCoord(skyRay, sky_glow_layer)).rgb;
    else colour = skyColour(skyRay);
    outData1 = vec4(colour, 1.0);
    outData2 = vec4(1.0, 0.0, 1.0, 1.0);
}

// How far into the haze this fragment lies, 0 clear .. 1 gone.
float hazeAmount() {
    float far = clamp((eyeDepth * haze_scale - hazeStart) / (hazeEnd - hazeStart), 0.0, 1.0);
    return far * far * far;
}

// The second picture of SURFACE_ADDED_IN_LIGHT and SURFACE_UNDER_PICTURE
// with the face's own.
vec3 withSecondPicture(vec4 surface) {
#if PART == PART_ALL || PART == PART_SECOND_PICTURE
    vec3 second = second_brightness * texture2D(secondTexture, secondCoord).rgb;
    return surface_mode == SURFACE_UNDER_PICTURE ? mix(second, surface.rgb, surface.a) : surface.rgb + second;
#else
    return surface.rgb;
#endif
}

void drawLevelFace() {
    vec4 surface = texture2D(colorTexture, surfaceCoord);
#if PART == PART_SECOND_PICTURE
    surface.rgb = withSecondPicture(surface);
#elif PART == PART_ALL
    if (surface_mode == SURFACE_ADDED_IN_LIGHT || surface_mode == SURFACE_UNDER_PICTURE)
        surface.rgb = withSecondPicture(surface);
#endif
    vec3 colour = levelColour(surface.rgb);
    float hazed = hazeAmount();
#if PART == PART_ALL || PART == PART_SEEN_THROUGH
    // What is added or multiplied fades to what changes nothing, so that it
    // vanishes into the haze behind it as a solid face would.
    if (surface_mode == SURFACE_ADD || surface_mode == SURFACE_BRIGHTEN) {
        outData1 = vec4(colour * (1.0 - hazed), 1.0);
    } else if (surface_mode == SURFACE_MULTIPLY) {
        outData1 = vec4(mix(colour, vec3(1.0), hazed), 1.0);
    } else if (surface_mode == SURFACE_GLOW) {
        // A glow added over a face already drawn: its picture in its own light.
        outData1 = vec4(surface.rgb * (1.0 - hazed), 1.0);
    } else if (surface_mode == SURFACE_FOGGED) {
        // Mixed over the face already drawn; hazed as the face is.
        outData1 = vec4(mix(fog_color, hazeColor, hazed), fogAmount());
    } else if (surface_mode == SURFACE_LIQUID) {
        // Multiplies what lies below: brightened by the picture, in the
        // surface's light.
        outData1 = vec4(mix(levelColour(vec3(1.0) + surface.rgb), vec3(1.0), hazed), 1.0);
    } else
#endif
    {
        // Cut-out faces are cut by the alpha test on this alpha, which only
        // they switch on: a discard here would cost every face its early
        // depth test.
        outData1 = vec4(mix(colour, hazeColor, hazed),
                        surface_mode == SURFACE_CUT_OUT || surface_mode == SURFACE_BLEND ? surface.a : 1.0);
    }
    outData2 = storedDepth();
}

void drawModel() {
    vec3 colour;
    if (render_level == SCENE_ITEM_CUBE) {
        // The cube glows a little in its own colour besides being lit.
        colour = vertexColor * item_color.rgb * (0.35 + 0.65 * modelLighting());
    } else {
        colour = vertexColor * modelLighting();
    }
    outData1 = vec4(mix(colour, hazeColor, hazeAmount()), 1.0);
    outData2 = storedDepth();
}

void main() {
#if PART == PART_LEVEL_FACES
    drawLevelFace();
#elif PART == PART_SKY
    drawSky();
#elif PART == PART_MODELS
    drawModel();
#elif PART == PART_SEEN_THROUGH || PART == PART_SECOND_PICTURE
    drawLevelFace();
#else
    if (render_level == SCENE_SKY) drawSky();
    else if (render_level == SCENE_LEVEL) drawLevelFace();
    else drawModel();
#endif
}
