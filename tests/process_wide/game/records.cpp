// A source file the process-wide check must refuse: mutable variables at file
// scope, in an anonymous namespace too, among constants, types and functions
// it has to let pass.
#include <cstdint>

namespace {
constexpr int32_t limit = 3;
const char* const label = "x";
struct Tally {
    int32_t count = 0;
};
int32_t hidden = 0;
}  // namespace

Tally tally;
static const float scale = 2.0f;
int32_t doubled(int32_t value) { return value * 2; }
int32_t (*hook)(int32_t) = doubled;
