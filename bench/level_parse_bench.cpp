// The level parse of the largest real map, next to the cost of merely reading
// the same bytes from memory (a sum and a copy of the buffer) as the baseline.
// The parse touches only the seven lumps the game uses, so it may well beat
// the baselines, which touch every byte.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "assets/level.h"
#include "tests/support/real_maps.h"

namespace {

// The bytes of the largest real map, read once.
const std::vector<uint8_t>& largestMap() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> largest;
        for (const std::string& path : realMapPaths()) {
            std::vector<uint8_t> b = readFileBytes(path);
            if (b.size() > largest.size()) largest.swap(b);
        }
        return largest;
    }();
    return bytes;
}

// Marks the run as skipped when no real map could be read.
bool skippedWithoutMaps(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) return false;
    state.SkipWithError("real maps missing (openarena-081-maps)");
    return true;
}

// Touches every byte once: what any parse must pay at least.
void readBytesBaseline(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = largestMap();
    if (skippedWithoutMaps(state, bytes)) return;
    for (auto _ : state) {
        uint64_t sum = std::accumulate(bytes.begin(), bytes.end(), uint64_t(0));
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Copies every byte once, the other cheap way of reading the buffer.
void copyBytesBaseline(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = largestMap();
    if (skippedWithoutMaps(state, bytes)) return;
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The whole parse, log included, with the log written to memory.
void parseLargestMap(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = largestMap();
    if (skippedWithoutMaps(state, bytes)) return;
    std::ostringstream sink;
    std::streambuf* previous = std::cout.rdbuf(sink.rdbuf());
    for (auto _ : state) {
        sink.str("");
        Level level;
        parseLevel(bytes.data(), bytes.size(), "maps\\largest.bsp", level);
        benchmark::DoNotOptimize(level.numFaces);
    }
    std::cout.rdbuf(previous);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

}  // namespace

BENCHMARK(readBytesBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(copyBytesBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(parseLargestMap)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
