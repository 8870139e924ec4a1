#pragma once
// The sampling of the level's drawn surface textures, switched by two options.

// Puts the bilinear-filtering and mipmapping options into effect on the
// colour texture of every drawn world face (never on lightmaps, the font or pictures).
void applyTextureSampling();
