#pragma once
// The content generators' fixed-seed random numbers (xorshift32): the same
// seed gives the same numbers on every run and machine, so the files they
// make are byte-reproducible.

#include <cstdint>

struct SeededRandom {
    uint32_t state;
};

// The next number in 0..1 (24 bits of it).
inline double nextUnit(SeededRandom& random) {
    random.state ^= random.state << 13;
    random.state ^= random.state >> 17;
    random.state ^= random.state << 5;
    return (random.state & 0xFFFFFF) / double(0x1000000);
}

// The next number in -1..1.
inline double nextSigned(SeededRandom& random) { return 2.0 * nextUnit(random) - 1.0; }
