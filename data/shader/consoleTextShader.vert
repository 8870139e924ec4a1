#version 130
// Console text program: text (use_dof 0), depth-of-field composition (1),
// full-screen pictures (2) and radar dots (99). Vertices come in eye space.

in vec4 vertex;
in vec3 color;
in vec2 texture;

uniform mat4 perspective;

out vec3 vertexColor;
out vec2 textureCoord;

void main() {
    vertexColor = color;
    textureCoord = texture;
    // The quads lie exactly on the near plane; pull them a hair inside so
    // they are not clipped away.
    vec4 eye = vertex;
    eye.xyz *= 1.0001;
    gl_Position = perspective * eye;
}
