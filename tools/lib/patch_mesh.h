#pragma once
// Curved surfaces of a level as triangle meshes. The format stores a curved
// surface (face type 2) as a grid of control points, w x h with w and h odd:
// bi-quadratic Bezier patches of 3 x 3 points sharing their edge rows. The
// game draws and collides with polygons and meshes only (types 1 and 3), so
// the map installer subdivides each patch into a mesh face once, the way the
// format's own engines do at load time, and writes it into the installed
// level.
//
// Each patch is cut into as many steps along each direction as its most
// curved row or column needs to stay within the tolerance of the true
// surface (a power of two, at most 16 per 3 x 3 part), the same count for
// every row, so a patch has no cracks inside, and neighbours of equal
// curvature meet on the same points. Texture and lightmap coordinates,
// normals and colours are interpolated like the positions.

#include "assets/level.h"

// What the subdivision did.
struct PatchTessellation {
    int patches = 0;    // turned into meshes
    int refused = 0;    // left as they were: a grid the file does not hold whole
    int triangles = 0;  // made in all
};

// Steps along a quadratic curve so that it stays within `tolerance` units
// of its chords: a power of two from 1 to 16.
int curveSteps(const float p0[3], const float p1[3], const float p2[3], float tolerance);

// Turns every patch face of the level into a mesh face (type 3) whose
// vertices and mesh vertices are appended to the level's arrays; the face
// keeps its texture, lightmap and everything else. Refuses grids that are
// not odd-sized, do not match their vertex count or lie outside the vertex
// array, and stops making triangles beyond a bound no real map comes near.
PatchTessellation tessellatePatches(Level& level, float tolerance = 1.0f);
