#pragma once
// The console font, its glyph table and the text shader program.

// Builds textProgram, loads the font picture and fills the glyph table;
// ends the process with exit code 2 when the font or the program fails.
void prepareConsole();
