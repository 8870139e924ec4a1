#pragma once
// A header the process-wide check must refuse: one mutable variable among
// constants and functions it has to let pass.

#include <cstdint>

constexpr int32_t slotTotal = 5;
inline const float reach = 100.0f;
extern const char* const names[2];
inline float halfOf(float value) { return value * 0.5f; }
inline int32_t counter = 0;
