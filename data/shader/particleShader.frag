#version 130
// Points are added onto the scene, so the dense core of the cloud glows.

in vec3 particleColor;

out vec4 fragColor;

void main() {
    fragColor = vec4(particleColor, 1.0);
}
