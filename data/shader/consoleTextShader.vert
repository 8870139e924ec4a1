#version 130
// Console text program: text (use_dof TEXT_MODE_GLYPHS), full-screen
// pictures (TEXT_MODE_PICTURE) and radar dots (TEXT_MODE_PLAIN_COLOUR), the
// modes of hud/console.h defined before the build; the depth-of-field
// composition has programs of its own (depthOfField.vert). Vertices come in
// eye space on the near plane.

in vec4 vertex;
in vec3 color;
in vec2 texture;

uniform mat4 perspective;
uniform int use_dof;

out vec3 vertexColor;
out vec2 textureCoord;

void main() {
    vertexColor = color;
    textureCoord = texture;
    if (use_dof == TEXT_MODE_PICTURE) {
        // The screen quad's corners lie just outside the window sideways and
        // just inside it at the top and bottom; put them on the window's
        // corners instead, so the quad fills it exactly and each texel of the
        // off-screen picture lands on its own pixel.
        gl_Position = vec4(sign(vertex.xy), -0.9999, 1.0);
        return;
    }
    // Everything lies exactly on the near plane; moving the point a hair
    // along its own eye ray keeps it from being clipped there without
    // moving it on screen.
    vec4 eye = vertex;
    eye.xyz *= 1.0001;
    gl_Position = perspective * eye;
    // The radar's dots are 5 pixels wide even where the point size is left
    // to the program.
    gl_PointSize = 5.0;
}
