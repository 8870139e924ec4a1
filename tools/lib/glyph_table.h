#pragma once
// Our own bitmap font, drawn by hand on an 8 x 8 grid and kept at twice that
// size, 16 x 16, so that the diacritic marks can be finer than the letters:
// the console font and the big letters of the title and win pictures are
// both made from it.
//
// Layout on the 8 x 8 drawing grid: row 0 is the top. Capitals and digits
// stand on rows 0..6, small letters on rows 2..6, descenders reach row 7.
// Accented letters of Latin-1 are composed from their base letter and a mark
// drawn at full resolution in the three top pixel rows.
// The HUD counters begin with "%" and "&", so those two codes hold icons:
// "%" is a bomb, "&" an enemy's skull.

#include <cstdint>

constexpr int glyphGridSize = 16;

// One glyph: 16 rows from top to bottom, bit 15 of a row is its leftmost column.
struct GlyphBitmap {
    uint16_t rows[glyphGridSize] = {};
};

// The glyph of a Latin-1 character code; codes without a shape are blank.
GlyphBitmap glyphBitmap(uint8_t code);

// Whether the pixel at (column, row) of a glyph is set; outside the grid it is not.
bool glyphPixel(const GlyphBitmap& glyph, int column, int row);
