#pragma once
// A header the process-wide check must refuse: a mutable variable and a
// mutable pointer to a function, among constants and functions it has to
// let pass.

#include <cstdint>

constexpr int32_t slotTotal = 5;
inline const float reach = 100.0f;
extern const char* const names[2];
inline float halfOf(float value) { return value * 0.5f; }
inline int32_t counter = 0;
inline void (*const fixedHook)(int32_t) = nullptr;
inline void (*onEvent)(int32_t) = nullptr;
