#pragma once
// Attribute arrays straight from client memory, for the passes that draw
// small constant or per-slot arrays with the text program.

#include <cstdint>

// Enables the attribute's array and points it at `data` (floats, not
// normalised, tightly packed); an attribute the linker dropped (location -1)
// is left alone.
void pointAttribute(int32_t location, int32_t size, const float* data);

// Turns the attribute's array off again, if the program has the attribute.
void releaseAttribute(int32_t location);
