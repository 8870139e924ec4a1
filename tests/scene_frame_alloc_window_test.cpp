// renderScene allocates nothing per frame: this test binary counts every
// operator new while 100 full frames are drawn (with enemies, a bomb, the
// freeze and wireframe on, so every draw path runs).

#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/frame_present.h"
#include "game/game_state.h"
#include "gfx/clock.h"
#include "gfx/options.h"
#include "render/scene.h"
#include "support/scene_world.h"

namespace {
std::atomic<long> allocations{0};
// While set, the first few counted allocations print where they come from.
std::atomic<int> tracesLeft{0};

// Prints the calling stack of one allocation to stderr, without allocating.
void traceAllocation() {
    if (tracesLeft.load() <= 0) return;
    tracesLeft.fetch_sub(1);
    void* frames[24];
    const int depth = backtrace(frames, 24);
    backtrace_symbols_fd(frames, depth, 2);
    write(2, "----\n", 5);
}
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    traceAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    traceAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }  // NOLINT

namespace {

// Draws and presents `frames` frames, as the game's loop does.
void showFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        renderFrame(sceneOwner());
        presentFrame(sceneOwner().window);
    }
}

// Counts the allocations of `frames` calls of renderScene, after a few frames
// that let the driver build its shader variants for this state (its JIT
// allocates on first use and then keeps the variants).
long allocationsOver(int frames) {
    showFrames(10);
    const long before = allocations.load();
    tracesLeft = 3;
    showFrames(frames);
    tracesLeft = 0;
    return allocations.load() - before;
}

}  // namespace

TEST(SceneFrameAllocWindowTest, HundredFramesAllocateNothing) {
    void* warm[2];
    backtrace(warm, 2);  // loads the unwinder before anything is counted
    ASSERT_TRUE(startSceneWorld()) << sceneWorldLog();
    resetSceneWorld();
    options.vsync = false;
    EXPECT_EQ(allocationsOver(100), 0);

    bombs[0] = Bomb{true, int32_t(player.x + 100), int32_t(player.y), int32_t(player.z), 0.0, false,
                    float(clockNow())};
    game.freezeActive = true;
    options.wireframe = true;
    options.useVertexBufferObjects = false;
    options.frustumCulling = false;
    EXPECT_EQ(allocationsOver(100), 0);
}
