#pragma once
// The console font, its glyph table and the text shader program.

// Builds textProgram, loads the font picture and fills the glyph table.
// Returns 0, or the exit code 2 when the font or the program fails.
int prepareConsole();
