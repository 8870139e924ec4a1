#pragma once
// Texture coordinates of the console font's 16 x 16 cells, one per byte value.

struct Glyph {
    float left = 0.0f;   // u at the quad's left edge
    float right = 0.0f;  // u at the right edge
    float lower = 0.0f;  // v at the lower edge
    float upper = 0.0f;  // v at the upper edge
};

// All zero until the console is prepared.
inline Glyph glyphs[256];

// Fills `glyphs` for a font picture of width x height pixels and prints the
// 256 "Zeichen" lines of the start-up log. Needs no GL.
void buildGlyphTable(int width, int height);
