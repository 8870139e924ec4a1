#pragma once
// The six planes of the view frustum and the test that skips enemies and
// bombs wholly outside the view.

// Plane i: planeX[i]*x + planeY[i]*y + planeZ[i]*z + planeD[i] > 0 on the
// inner side. Order: left, right, bottom, top, near, far.
struct Frustum {
    float planeX[6] = {};
    float planeY[6] = {};
    float planeZ[6] = {};
    float planeD[6] = {};
};

inline Frustum frustum;

// Rebuilds the planes from projectionMatrix and viewMatrix.
void updateFrustum();

// False when the sphere lies wholly outside one plane; always true with culling off.
bool isVisible(float x, float y, float z, float radius);
