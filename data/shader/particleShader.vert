#version 130
// Bomb cloud. During the 5 s fuse the rings are drawn in to a ball that spins
// and pulses, faster and hotter as the blast nears; in the 1.5 s blast every
// point flies out along its own velocity into a round fireball that grows
// to about the blast's reach, cools from yellow-white to dark red and fades.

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
// The rings' layers lie between y = 2.5 and 10.
const float middle = 6.25;
const float halfHeight = 4.5;

void main() {
    vec3 p = vertex.xyz;
    // A direction of even length spread from the point's velocity (0..1 each).
    vec3 spread = velocity.xyz * 2.0 - 1.0;
    float speed = length(spread) / 1.7320508;
    vec3 outward = spread / max(length(spread), 0.0001);
    vec4 eye;
    if (zeit < fuse) {
        // Each layer's circles shrink with their height off the middle: a ball.
        float off = (p.y - middle) / halfHeight;
        float round = sqrt(max(1.0 - off * off, 0.0)) * 0.8 + 0.2;
        float angle = zeit * (1.0 + zeit);
        float c = cos(angle);
        float s = sin(angle);
        float beat = sin(zeit * (4.0 + 2.5 * zeit));
        float pulse = 1.0 + 0.2 * beat;
        vec3 ring = vec3((c * p.x - s * p.z) * round, p.y - middle, (s * p.x + c * p.z) * round);
        p = ring * pulse + outward * speed * (0.8 + 0.6 * beat) + vec3(0.0, middle, 0.0);
        float heat = zeit / fuse;
        float glow = 0.6 + 0.4 * beat;
        particleColor = (vec3(0.45, 0.10 + 0.22 * heat, 0.03) + vec3(0.1, 0.04, 0.0) * heat) * glow;
        eye = view * model * vec4(p, 1.0);
        gl_PointSize = clamp(180.0 / max(-eye.z, 1.0), 1.0, 3.0);
    } else {
        float t = clamp(zeit_v - fuse, 0.0, blast);
        float age = t / blast;
        // Fast at first, slowing down; the hot gas rises a little.
        float reach = 1.0 - (1.0 - age) * (1.0 - age);
        p = p + (p - vec3(0.0, middle, 0.0)) * 2.0 * reach + outward * speed * reach * 75.0 +
            vec3(0.0, 20.0 * age * age, 0.0);
        float fade = 1.0 - age;
        particleColor = vec3(0.55, 0.42 * fade + 0.05, 0.22 * fade * fade) * fade;
        eye = view * model * vec4(p, 1.0);
        // Points grow with the ball so it stays a ball and not a spray of dots.
        gl_PointSize = clamp((300.0 + 900.0 * reach) / max(-eye.z, 1.0), 1.0, 8.0);
    }
    gl_Position = perspective * eye;
}
