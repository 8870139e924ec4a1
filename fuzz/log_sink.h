#pragma once
// The fuzz targets' log goes to memory, not the terminal: printing would cost
// more than parsing. Each target includes this once and clears the sink per input.

#include <iostream>
#include <sstream>

inline std::ostringstream fuzzLogSink;

// libFuzzer calls this once before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::cout.rdbuf(fuzzLogSink.rdbuf());
    return 0;
}
