#pragma once

// The ten run-time switches, flipped only by the option keys of the input step.
struct Options {
    bool lightmaps = true;
    bool vsync = true;
    bool enemyMovement = true;
    bool showFrameRate = false;
    bool wireframe = false;
    bool bilinearFiltering = true;
    bool mipmapping = true;
    bool useVertexBufferObjects = true;
    bool frustumCulling = true;
    bool transparency = true;
};

// Constant-initialised, so it holds its start values before main runs.
inline Options options;
