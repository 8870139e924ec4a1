#version 130
// Scene program: character models (render_level SCENE_MODEL), level faces
// (SCENE_LEVEL), item cube (SCENE_ITEM_CUBE), the sky's faces (SCENE_SKY);
// these names and PART's are defined before each build (gfx/scene_modes.h).

#ifndef PART
#define PART PART_ALL
#endif

in vec4 vertex;
in vec4 normal;
in vec3 color;
in vec2 texture;
in vec2 lightmap;

uniform mat4 perspective;
uniform mat4 view;
uniform mat4 model;
uniform vec3 light_position;
// How a level face's picture moves this frame (assets/level_look.h's
// SurfaceMove): the rows of a 2x3 transform of its coordinates, and a
// turbulence (amplitude, phase, waves a unit). The identity and no
// turbulence leave the coordinates exactly as they are.
uniform vec3 surface_move_s;
uniform vec3 surface_move_t;
uniform vec3 surface_turb;
#if PART == PART_ALL || PART == PART_SECOND_PICTURE
// The second picture's coordinates (simple_shader.frag's SURFACE_ADDED_IN_LIGHT
// and SURFACE_UNDER_PICTURE): moved by its own transform, or, reflecting, from the direction the
// eye's ray leaves the face.
uniform vec3 second_move_s;
uniform vec3 second_move_t;
uniform int second_reflects;
out vec2 secondCoord;
#endif

out vec3 worldNormal;
out vec3 vertexColor;
out vec2 surfaceCoord;
out vec2 lightmapCoord;
out float eyeDepth;
// From the eye to the vertex in the world's axes: the sky is looked up by
// this direction alone, so it stays put however far the player walks.
out vec3 skyRay;
// The direction to the light, per corner: the light stands far from every
// triangle it lights (models, the cube) compared with the triangle's size,
// so the corners' directions are nearly parallel and their blend stays a
// unit vector; the fragments are spared a normalisation each.
out vec3 lightDirection;

void main() {
    vec4 world = model * vec4(vertex.xyz, 1.0);
    vec4 eye = view * world;
    lightDirection = normalize(light_position - world.xyz);
    // The normals carry 1 as their fourth component; only the direction counts.
    worldNormal = mat3(model) * normal.xyz;
    vertexColor = color;
    vec3 st = vec3(texture, 1.0);
    surfaceCoord = vec2(dot(surface_move_s, st), dot(surface_move_t, st)) +
                   surface_turb.x * sin(surface_turb.y + (world.x + world.z) * surface_turb.z);
    lightmapCoord = lightmap;
    skyRay = transpose(mat3(view)) * eye.xyz;
#if PART == PART_ALL || PART == PART_SECOND_PICTURE
    if (second_reflects == 1) {
        vec3 toEye = -normalize(skyRay);
        vec3 n = normalize(worldNormal);
        vec3 r = 2.0 * dot(n, toEye) * n - toEye;
        // As the map's engine looks it up, in the file's frame (x, -z, y).
        secondCoord = vec2(0.5 - 0.5 * r.z, 0.5 - 0.5 * r.y);
    } else {
        secondCoord = vec2(dot(second_move_s, st), dot(second_move_t, st));
    }
#endif
    // Linear depth along the view axis, the same measure the far plane clips by.
    eyeDepth = -eye.z;
    gl_Position = perspective * eye;
}
