// The graphics start-up run inside the test on a private X server: the window
// it opens, the GL state it fixes, when it reads the clock, and what shutdown
// releases.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "assets/level.h"
#include "gfx/clock.h"
#include "game/camera.h"
#include "game/world.h"
#include "gfx/matrices.h"
#include "gfx/shader.h"
#include "gfx/window.h"
#include "render/level_gpu.h"
#include "render/scene_programs.h"
#include "render/scene_state.h"
#include "support/in_process_window_fixture.h"
#include "support/log_text.h"

namespace {

double fakeTime = 0.0;

// Every reading is one second after the one before.
double steppingClock() { return fakeTime += 1.0; }

class GraphicsStartWindowTest : public InProcessWindowTest {
protected:
    // The window, then the scene program as the renderer builds it first,
    // from the shader sources in the working directory.
    void SetUp() override {
        InProcessWindowTest::SetUp();
        if (HasFatalFailure()) return;
        fakeTime = 100.0;
        setClockSource(steppingClock);
        log = captureOutput([this] {
            exitCode = initGraphics(window);
            if (exitCode == 0) exitCode = buildSceneProgram(sceneProgram);
        });
    }

    std::string log;
    int exitCode = -1;
};

}  // namespace

TEST_F(GraphicsStartWindowTest, OpensTheFullScreenWindowAndFixesTheState) {
    ASSERT_NE(window.handle, nullptr);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(glfwGetCurrentContext(), window.handle);
    EXPECT_NE(glfwGetWindowMonitor(window.handle), nullptr) << "not full screen";
    int width = 0, height = 0;
    glfwGetWindowSize(window.handle, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(glfwGetWindowAttrib(window.handle, GLFW_RESIZABLE), GLFW_FALSE);
    EXPECT_EQ(glfwGetInputMode(window.handle, GLFW_CURSOR), GLFW_CURSOR_DISABLED);

    GLint depthBits = 0, stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);

    GLint linked = GL_FALSE;
    glGetProgramiv(sceneProgram.program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_EQ(projectionMatrix[2][3], -1.0f);
    EXPECT_EQ(SceneCamera{}.figureView[3][2], -75.0f);

    // The only clock reading is initGraphics' last step; the scene program reads none.
    EXPECT_EQ(window.readyTime, 101.0);
    EXPECT_EQ(fakeTime, 101.0);
    EXPECT_EQ(log.rfind("Shader-program linked successfully.\n\n"),
              log.size() - std::string("Shader-program linked successfully.\n\n").size());
}

#ifdef __GLIBC__
// The software renderer frees its bins of drawing commands every frame; what
// is freed at the top of the heap must stay for the next frame rather than
// go back to the kernel and be faulted in again.
TEST_F(GraphicsStartWindowTest, FreedMemoryStaysWithTheProcessForTheNextFrame) {
    ASSERT_EQ(exitCode, 0);
    constexpr size_t blockSize = 64 * 1024;  // the size of the renderer's blocks
    constexpr size_t blockCount = 256;        // 16 MiB
    std::vector<void*> blocks(blockCount);
    for (void*& block : blocks) {
        block = std::malloc(blockSize);
        ASSERT_NE(block, nullptr);
        static_cast<char*>(block)[0] = 1;
    }
    for (size_t i = blockCount; i-- > 0;) std::free(blocks[i]);
    EXPECT_GE(mallinfo2().keepcost, blockSize * blockCount);
}
#endif

TEST_F(GraphicsStartWindowTest, ShutdownReleasesTheSceneProgramAndTheLevelPictures) {
    ASSERT_NE(window.handle, nullptr);
    // The pictures' images are let go at the upload (level_upload_window_test);
    // their textures, lightmaps and buffers go with the level's GPU record.
    LevelGpu gpu;
    std::vector<GLuint> textures;
    for (int i = 0; i < 4; ++i) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        textures.push_back(texture);
    }
    gpu.textures.textureIds = {textures[0], textures[1], textures[2]};
    gpu.textures.lightmapIds = {textures[3]};
    glGenBuffers(1, &gpu.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLuint vertexBuffer = gpu.vertexBuffer;
    glBindTexture(GL_TEXTURE_2D, 0);
    const ShaderProgram scene = sceneProgram;
    ASSERT_TRUE(glIsProgram(scene.program));

    releaseShaderProgram(sceneProgram);
    releaseLevelGpu(gpu);

    EXPECT_FALSE(glIsProgram(scene.program));
    EXPECT_FALSE(glIsShader(scene.vertexShader));
    EXPECT_FALSE(glIsShader(scene.fragmentShader));
    for (size_t i = 0; i < textures.size(); ++i) EXPECT_FALSE(glIsTexture(textures[i])) << i;
    EXPECT_FALSE(glIsBuffer(vertexBuffer));
    EXPECT_TRUE(gpu.textures.textureIds.empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    shutdownGraphics(window);
    EXPECT_EQ(window.handle, nullptr);
}
