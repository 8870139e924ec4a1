#pragma once
// A map's sky box, six pictures NAME_rt, _bk, _lf, _ft, _up and _dn, made
// into one cube map the sky program samples along the eye's ray. The map
// format's box stands in the file's frame (z up): rt faces +x, bk +y, lf -x
// and ft -y, each seen upright from inside; up and dn continue the rt
// picture above and below it (their bottom and top rows meet its top and
// bottom rows). A photographed box bears this out: the clouds of one side
// run on into the next across every vertical seam, turning right from rt to
// ft, lf and bk. The cube map's faces follow OpenGL's own convention; each of
// its texels is taken from the picture and place the box shows along that
// texel's ray. GL-free.

#include <glm/glm.hpp>

// Indices into skyBoxSides (assets/level_look.h).
enum class SkySide : int { rt = 0, bk = 1, lf = 2, ft = 3, up = 4, dn = 5 };

// A point of one of the six pictures: u from its left (0) to its right
// edge (1), v from its top row (0) to its bottom row (1).
struct SkyBoxPoint {
    SkySide side = SkySide::rt;
    float u = 0.5f;
    float v = 0.5f;
};

// The picture point the box shows along `fileRay` (the file's frame; need
// not be of unit length, must not be zero).
SkyBoxPoint skyBoxPointAlong(const glm::vec3& fileRay);

// The ray of texel coordinates (s, t) in 0..1 of cube map face `face`
// (0..5: +x, -x, +y, -y, +z, -z, as OpenGL orders them), in the frame the
// sky program samples the cube map in: the file's.
glm::vec3 cubeFaceRay(int face, float s, float t);
