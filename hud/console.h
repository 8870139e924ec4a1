#pragma once
// The console font, its glyph table and the text shader program.

#include <cstdint>
#include <string>

#include "gfx/shader.h"

// What the text program draws (its uniform use_dof): glyphs in their colour
// over their shadow, a picture times the vertex colour, or the vertex colour
// alone (the radar's dots). One row each: the code's name, the shaders', the number.
#define QX_TEXT_MODES(row)                        \
    row(glyphs, TEXT_MODE_GLYPHS, 0)              \
    row(picture, TEXT_MODE_PICTURE, 2)            \
    row(plainColour, TEXT_MODE_PLAIN_COLOUR, 99)
enum class TextMode : int32_t { QX_TEXT_MODES(QX_ENUM_MEMBER) };
inline constexpr ShaderConstant textModeConstants[] = {QX_TEXT_MODES(QX_SHADER_CONSTANT)};

// The modes as the program's sources name them (TEXT_MODE_GLYPHS, ...), as
// #define lines put in before its build.
std::string textModeDefines();

// What draws every text, the radar, the pictures and the composition onto
// the window. The renderer holds it.
struct Console {
    ShaderProgram textProgram;
    // The font picture as a GL texture (RGB, one level); 0 until the console is prepared.
    uint32_t fontTexture = 0;
};

// Builds the console's textProgram, loads the font picture into its
// fontTexture and fills the glyph table. Returns 0, or the exit code 2 when
// the font or the program fails.
int prepareConsole(Console& console);

// Deletes the text program and the font texture and leaves the record empty.
void releaseConsole(Console& console);
