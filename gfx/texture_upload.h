#pragma once
// Texture uploads from pictures held in memory as tightly packed rows.

#include <cstdint>

// Level 0 of the bound 2D texture from packed rows of unsigned bytes, `format`
// GL_RGB or GL_RGBA for both the texture and the data. A picture's rows have
// no padding, which the default 4-byte alignment would read past for RGB
// widths that are not a multiple of 4; the alignment is put back afterwards.
void uploadPackedLevel(uint32_t format, int width, int height, const void* pixels);

// One RGB level with linear filters on the bound 2D texture: complete without
// mipmaps, so it samples as a plain picture (the font, the title and win pictures).
void uploadPlainRgbPicture(int width, int height, const void* pixels);
