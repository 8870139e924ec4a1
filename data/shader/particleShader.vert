#version 130
// Bomb cloud: during the 5 s fuse the rings circle the bomb and pulse;
// in the 1.5 s blast every point flies out along its own velocity.

in vec4 vertex;
in vec4 velocity;

uniform mat4 perspective;
uniform mat4 view;
uniform mat4 model;
uniform float zeit;
uniform float zeit_v;

out vec3 particleColor;

void main() {
    vec3 p = vertex.xyz;
    if (zeit < 5.0) {
        float angle = zeit * (1.0 + zeit);
        float c = cos(angle);
        float s = sin(angle);
        float pulse = 1.0 + 0.15 * sin(zeit * 12.0);
        p = vec3(c * p.x - s * p.z, p.y, s * p.x + c * p.z) * pulse;
        float glow = 0.5 + 0.5 * sin(zeit * zeit * 3.0);
        particleColor = vec3(1.0, 0.3 + 0.4 * glow, 0.1);
    } else {
        float t = zeit_v - 5.0;
        vec3 direction = velocity.xyz * 2.0 - 1.0;
        p = p * (1.0 + 4.0 * t) + direction * t * 90.0;
        float heat = clamp(1.0 - t / 1.5, 0.0, 1.0);
        particleColor = vec3(1.0, 0.9 * heat, 0.2 * heat * heat);
    }
    gl_Position = perspective * view * model * vec4(p, 1.0);
}
