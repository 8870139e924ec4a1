#version 130
// Bomb cloud. During the 5 s fuse the rings circle the bomb and pulse, faster
// and hotter as the blast nears; in the 1.5 s blast every point flies out
// along its own velocity into a fireball about as wide as the blast's reach
// (100 units), cooling from white-yellow to dark red and fading out.

in vec4 vertex;
in vec4 velocity;

uniform mat4 perspective;
uniform mat4 view;
uniform mat4 model;
uniform float zeit;
uniform float zeit_v;

out vec3 particleColor;

const float fuse = 5.0;
const float blast = 1.5;

void main() {
    vec3 p = vertex.xyz;
    if (zeit < fuse) {
        // The spin and the pulse speed up towards the end of the fuse.
        float angle = zeit * (1.0 + zeit);
        float c = cos(angle);
        float s = sin(angle);
        float beat = sin(zeit * (4.0 + 2.5 * zeit));
        float pulse = 1.0 + 0.18 * beat;
        // Each point wobbles a little along its own velocity, so the rings shimmer.
        vec3 jitter = (velocity.xyz * 2.0 - 1.0) * (0.6 + 0.4 * beat);
        p = vec3(c * p.x - s * p.z, p.y, s * p.x + c * p.z) * pulse + jitter;
        float heat = zeit / fuse;
        float glow = 0.55 + 0.45 * beat;
        particleColor = vec3(0.55, 0.12 + 0.25 * heat, 0.04) * glow + vec3(0.1, 0.05, 0.0) * heat;
    } else {
        float t = clamp(zeit_v - fuse, 0.0, blast);
        float age = t / blast;
        vec3 direction = velocity.xyz * 2.0 - 1.0;
        // Fast at first, slowing down: the ball grows to about 100 units.
        float reach = 1.0 - (1.0 - age) * (1.0 - age);
        p = p * (1.0 + 3.0 * reach) + direction * reach * 80.0 + vec3(0.0, 25.0 * age * age, 0.0);
        float fade = 1.0 - age;
        particleColor = vec3(1.0, 0.75 * fade + 0.1, 0.45 * fade * fade) * fade * 0.8;
    }
    gl_Position = perspective * view * model * vec4(p, 1.0);
}
