#pragma once
// Installed pictures the right way up. The game uploads a picture's rows in
// the order its file holds them, and the level's texture coordinates take the
// first row as the picture's top, as a JPEG stores it; a TGA stored
// bottom-up (the TGA default, and every one of the map packs' own) would
// come out upside down. The installer turns such a TGA into a top-down one
// with the same pixels: a plain TGA keeps its size, a run-length one is
// written out plain. Reads only the bytes it is given; anything it does not
// understand whole is left as it is.

#include <cstdint>
#include <string>

// The largest picture, in bytes of pixels, a run-length TGA is unpacked to.
constexpr uint64_t largestUprightPixelBytes = 64ull << 20;

enum class TgaTurn { leftAsItWas, rowsReversed, unpackedTopDown };

// Rewrites `bytes` (a whole .tga file) to store its rows top-down. Types 2
// and 3 (plain true-colour, grey) and 10 and 11 (their run-length forms),
// 8, 16, 24 or 32 bits a pixel, without a colour map; a file already
// top-down, of another kind, cut short or unpacking beyond
// largestUprightPixelBytes is left as it is.
TgaTurn uprightTga(std::string& bytes);
