#pragma once
// The six planes of the view frustum.

// Rebuilds the planes from projectionMatrix and viewMatrix.
void updateFrustum();
