#pragma once
// The console font, its glyph table and the text shader program.

#include <cstdint>

// The font picture as a GL texture (RGB, one level); 0 until the console is prepared.
inline uint32_t fontTexture = 0;

// Builds textProgram, loads the font picture and fills the glyph table.
// Returns 0, or the exit code 2 when the font or the program fails.
int prepareConsole();
